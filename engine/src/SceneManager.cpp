/*
 * Scenes are built by registered callbacks and held in one process-wide state, which the methods
 * here share. LoadScene and UnloadSceneAsync act at once only outside a frame and without a
 * player; otherwise they queue an Op that RunDeferred later hands to LoadNow or UnloadNow. The
 * Immediate variants skip that queue. Scenes are owned by unique_ptr, so the raw pointers handed
 * out and kept in active stay valid while the list grows, until the scene is unloaded.
 */
#include "engine/SceneManager.h"

#include <map>
#include <memory>
#include <vector>

#include "World.h"

namespace engine {
namespace {

struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::vector<std::unique_ptr<Scene>> scenes;  // loaded scenes, in load order
    // Kept apart from scenes, so a Single load, sceneCount and the name lookups leave it alone;
    // only UnloadAll destroys it.
    std::unique_ptr<Scene> dontDestroy;
    Scene* active = nullptr;
    struct Op {
        bool load;
        std::string name;
        // Read for loads only; unload entries carry Additive as a filler.
        LoadSceneMode mode;
    };
    std::vector<Op> deferred;
};

// Built on first use, so builders can be registered from static initialisers in other source
// files.
SceneState& state() {
    static SceneState s;
    return s;
}

std::string ShortName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An exact path wins; otherwise the first key in map order with that short name is taken, so
// "Main" picks "A/Main" over "B/Main". On a miss, path is left untouched.
const SceneManager::Builder* FindBuilder(const std::string& nameOrPath, std::string* path) {
    auto& s = state();
    if (auto it = s.builders.find(nameOrPath); it != s.builders.end()) {
        *path = it->first;
        return &it->second;
    }
    for (auto& [key, builder] : s.builders)
        if (ShortName(key) == nameOrPath) {
            *path = key;
            return &builder;
        }
    return nullptr;
}

}  // namespace

void SceneManager::RegisterBuilder(const std::string& path, Builder builder) {
    state().builders[path] = std::move(builder);
}

bool SceneManager::HasBuilder(const std::string& nameOrPath) {
    std::string path;
    return FindBuilder(nameOrPath, &path) != nullptr;
}

void SceneManager::LoadSceneImmediate(const std::string& nameOrPath, LoadSceneMode mode) { LoadNow(nameOrPath, mode); }
void SceneManager::UnloadSceneImmediate(const std::string& nameOrPath) { UnloadNow(nameOrPath); }

void SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
    if (detail::world().inFrame || detail::world().player) {
        state().deferred.push_back({true, nameOrPath, mode});
        return;
    }
    LoadNow(nameOrPath, mode);
}

void SceneManager::UnloadSceneAsync(const std::string& nameOrPath) {
    if (detail::world().inFrame || detail::world().player) {
        state().deferred.push_back({false, nameOrPath, LoadSceneMode::Additive});
        return;
    }
    UnloadNow(nameOrPath);
}

void SceneManager::RunDeferred() {
    auto& s = state();
    // Loads and unloads queued while a batch runs are picked up by the next pass, so the queue is
    // empty on return. Moving the batch out first keeps those additions from invalidating the
    // loop.
    while (!s.deferred.empty()) {
        auto ops = std::move(s.deferred);
        s.deferred.clear();
        for (auto& op : ops) {
            if (op.load)
                LoadNow(op.name, op.mode);
            else
                UnloadNow(op.name);
        }
    }
}

void SceneManager::LoadNow(const std::string& nameOrPath, LoadSceneMode mode) {
    auto& s = state();
    std::string path;
    const Builder* found = FindBuilder(nameOrPath, &path);
    if (!found) {
        Debug::LogError("Scene '" + nameOrPath +
                        "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    // Copied, so that registering the same path again during teardown or the build can't replace
    // the callable while it is in use.
    Builder builder = *found;
    if (mode == LoadSceneMode::Single) {
        // The old scenes leave the shared list before they are destroyed, so code run by
        // DestroyAll no longer finds them there.
        auto old = std::move(s.scenes);
        s.scenes.clear();
        s.active = nullptr;
        for (auto& scene : old) scene->DestroyAll();
        old.clear();
    }
    s.scenes.push_back(std::make_unique<Scene>(path));
    Scene* scene = s.scenes.back().get();
    // Listed and made active before the builder runs, so a Single build already sees its own scene
    // through GetActiveScene.
    if (mode == LoadSceneMode::Single || !s.active) s.active = scene;
    BuildScope build;
    detail::SafeCall([&] { builder(*scene); });
}

void SceneManager::UnloadNow(const std::string& nameOrPath) {
    auto& s = state();
    for (auto it = s.scenes.begin(); it != s.scenes.end(); ++it) {
        Scene* scene = it->get();
        if (scene->path() != nameOrPath && scene->name() != nameOrPath) continue;
        // Ownership moves to a local first, which keeps scene valid after the erase and until
        // DestroyAll has finished. The erase invalidates the iterator, so the loop must end here;
        // of two scenes with the same name only the earlier loaded one goes.
        std::unique_ptr<Scene> owned = std::move(*it);
        s.scenes.erase(it);
        if (s.active == scene) s.active = s.scenes.empty() ? nullptr : s.scenes.front().get();
        owned->DestroyAll();
        return;
    }
    Debug::LogWarning("Scene to unload is invalid: " + nameOrPath);
}

// Never returns null: with nothing loaded it creates an empty "Untitled" scene, otherwise it falls
// back to the first loaded one.
Scene* SceneManager::GetActiveScene() {
    auto& s = state();
    if (!s.active) {
        if (s.scenes.empty()) s.scenes.push_back(std::make_unique<Scene>("Untitled"));
        s.active = s.scenes.front().get();
    }
    return s.active;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    for (auto& sc : state().scenes)
        if (sc.get() == scene) {
            state().active = scene;
            return true;
        }
    return false;
}

Scene* SceneManager::GetSceneByName(const std::string& nameOrPath) {
    for (auto& sc : state().scenes)
        if (sc->path() == nameOrPath || sc->name() == nameOrPath) return sc.get();
    return nullptr;
}

int SceneManager::sceneCount() { return static_cast<int>(state().scenes.size()); }

Scene* SceneManager::GetSceneAt(int index) {
    auto& s = state();
    if (index >= 0 && index < static_cast<int>(s.scenes.size())) return s.scenes[index].get();
    return nullptr;
}

// The persistent scene comes last and only if it exists, so the result can be one longer than
// sceneCount.
std::vector<Scene*> SceneManager::AllScenes() {
    auto& s = state();
    std::vector<Scene*> out;
    for (auto& sc : s.scenes) out.push_back(sc.get());
    if (s.dontDestroy) out.push_back(s.dontDestroy.get());
    return out;
}

Scene* SceneManager::DontDestroyOnLoadScene() {
    auto& s = state();
    if (!s.dontDestroy) s.dontDestroy = std::make_unique<Scene>("DontDestroyOnLoad");
    return s.dontDestroy.get();
}

void SceneManager::UnloadAll() {
    auto& s = state();
    s.deferred.clear();
    auto scenes = std::move(s.scenes);
    s.scenes.clear();
    s.active = nullptr;
    for (auto& scene : scenes) scene->DestroyAll();
    scenes.clear();
    if (auto keep = std::move(s.dontDestroy)) keep->DestroyAll();
}

}  // namespace engine
