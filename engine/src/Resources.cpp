/*
 * Loads assets by type and root-relative path and keeps them in one process-wide cache. A request
 * is reduced to a relative path, looked up under its type, and on a miss tried as a file with the
 * extensions of that type's loader until one gives an asset. The cache shares ownership with
 * callers, so an asset outlives its last caller until UnloadUnusedAssets runs or the root changes.
 * One recursive mutex guards root, loaders and cache, and loaders run while it is held.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "engine/AnimationClip.h"
#include "engine/File.h"
#include "engine/ImageConversion.h"
#include "engine/Object.h"
#include "engine/Path.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "engine/SourceDir.h"

namespace engine {

namespace {

struct LoaderEntry {
    std::vector<std::string> extensions;
    std::function<Resources::Erased(const std::string&)> load;
};

// One cached asset: the cache's own hold, and the object's life when it is an engine object.
struct Entry {
    std::shared_ptr<void> asset;
    // Weak, so the cache can tell a destroyed object from a live one without holding its life
    // record.
    std::weak_ptr<detail::Life> life;
    bool isObject = false;
};

std::shared_ptr<Texture2D> LoadTextureFile(const std::string& file) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = File::ReadAllBytes(file);
    } catch (const std::exception&) {
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(2, 2);
    if (!ImageConversion::LoadImage(*texture, bytes)) return nullptr;
    texture->name = Path::GetFileNameWithoutExtension(file);
    return texture;
}

std::string& Root();

// A shader is named by its file's path below "<root>/Shaders/", without the extension.
std::shared_ptr<Shader> LoadShaderFile(const std::string& file) {
    // Drops the 7 characters of ".shader". With root "/r", "/r/Shaders/UI/Glow.shader" becomes
    // "/r/Shaders/UI/Glow" and then "UI/Glow"; a file outside that folder keeps its whole path as
    // its name.
    std::string name = file.substr(0, file.size() - 7);
    const std::string prefix = Root() + "/Shaders/";
    if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
    try {
        return Shader::Parse(name, File::ReadAllText(file));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<RuntimeAnimatorController> LoadControllerFile(const std::string& file) {
    try {
        auto controller = RuntimeAnimatorController::Parse(File::ReadAllText(file));
        if (controller && controller->name.empty()) controller->name = Path::GetFileNameWithoutExtension(file);
        return controller;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<AnimationClip> LoadClipFile(const std::string& file) {
    try {
        auto clip = AnimationClip::Parse(File::ReadAllText(file));
        if (clip && clip->name.empty()) clip->name = Path::GetFileNameWithoutExtension(file);
        return clip;
    } catch (const std::exception&) {
        return nullptr;
    }
}

struct Registry {
    // Recursive, because a loader runs with the mutex held and may itself load another asset on
    // the same thread.
    std::recursive_mutex mutex;
    std::string root = PARLORA_SOURCE_DIR "/resources";
    std::map<std::type_index, LoaderEntry> loaders;
    // Keyed by type as well as path, so a Texture2D and a Shader can share one path. The path has
    // no extension.
    std::map<std::pair<std::type_index, std::string>, Entry> cache;

    // The lambdas reach the registry only when a load runs. Calling registry() from this
    // constructor would re-enter the static's own initialisation.
    Registry() {
        loaders.emplace(std::type_index(typeid(Texture2D)),
                        LoaderEntry{{".png", ".jpg", ".jpeg", ".bmp", ".tga"},
                                    [](const std::string& f) { return Resources::Erase(LoadTextureFile(f)); }});
        loaders.emplace(std::type_index(typeid(Shader)),
                        LoaderEntry{{".shader"}, [](const std::string& f) { return Resources::Erase(LoadShaderFile(f)); }});
        loaders.emplace(std::type_index(typeid(RuntimeAnimatorController)),
                        LoaderEntry{{".controller"},
                                    [](const std::string& f) { return Resources::Erase(LoadControllerFile(f)); }});
        loaders.emplace(std::type_index(typeid(AnimationClip)),
                        LoaderEntry{{".anim"}, [](const std::string& f) { return Resources::Erase(LoadClipFile(f)); }});
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

std::string& Root() { return registry().root; }

// Forward slashes, no empty or "." segments; empty when the path could leave the root.
std::string SafeRelative(const std::string& path) {
    // For example "UI\.\icon" gives "UI/icon" and "a//b/" gives "a/b", while "a/../b" gives an
    // empty string: a ".." segment is refused even where it would stay inside.
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || p[0] == '/' || p.find(':') != std::string::npos) return {};
    std::string out, segment;
    auto flush = [&]() -> bool {
        if (segment == "..") return false;
        if (!segment.empty() && segment != ".") out += (out.empty() ? "" : "/") + segment;
        segment.clear();
        return true;
    };
    for (char c : p) {
        if (c == '/') {
            if (!flush()) return {};
        } else {
            segment += c;
        }
    }
    if (!flush()) return {};
    return out;
}

// An engine object can be destroyed while the cache still holds its memory, so its life flag
// decides. Other assets live as long as they are held.
bool Alive(const Entry& e) {
    if (!e.asset) return false;
    if (!e.isObject) return true;
    auto life = e.life.lock();
    return life && life->alive;
}

}  // namespace

void Resources::SetRoot(const std::string& folder) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.root = folder;
    // Cached paths are relative to the old root and would now name other files. Assets that
    // callers hold stay valid.
    r.cache.clear();
}

std::string Resources::root() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.root;
}

void Resources::RegisterErased(std::type_index type, std::vector<std::string> extensions, ErasedLoader loader) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.loaders[type] = LoaderEntry{std::move(extensions), std::move(loader)};
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, const std::string& path) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const std::string rel = SafeRelative(path);
    if (rel.empty()) return nullptr;
    auto key = std::make_pair(type, rel);
    if (auto it = r.cache.find(key); it != r.cache.end()) {
        if (Alive(it->second)) return it->second.asset;
        r.cache.erase(it);
    }
    auto loader = r.loaders.find(type);
    if (loader == r.loaders.end()) return nullptr;
    Erased loaded;
    for (const auto& ext : loader->second.extensions) {
        const std::string file = r.root + "/" + rel + ext;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // A file that fails to load does not end the search: after a broken icon.png, icon.jpg is
        // still tried.
        loaded = loader->second.load(file);
        if (loaded.asset) break;
    }
    // Failures are not cached, so a later call looks at the disk again.
    if (!loaded.asset) return nullptr;
    Entry entry{loaded.asset, loaded.life, loaded.life != nullptr};
    r.cache[key] = std::move(entry);
    return loaded.asset;
}

// Gathers names under the lock, then loads them one by one through LoadErased, so cached assets
// are reused and failures are left out. Subfolders are not searched.
std::vector<std::shared_ptr<void>> Resources::LoadAllErased(std::type_index type, const std::string& path) {
    std::vector<std::shared_ptr<void>> out;
    std::vector<std::string> stems;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        const std::string rel = SafeRelative(path);
        if (rel.empty()) return out;
        auto loader = r.loaders.find(type);
        if (loader == r.loaders.end()) return out;
        std::error_code ec;
        const std::filesystem::path folder = r.root + "/" + rel;
        if (!std::filesystem::is_directory(folder, ec)) return out;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_regular_file(ec)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string ext = file.extension().string();
            const auto& exts = loader->second.extensions;
            if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
            // icon.jpg and icon.png share one stem and give one asset, the one LoadErased picks by
            // extension order.
            const std::string stem = rel + "/" + file.stem().string();
            if (std::find(stems.begin(), stems.end(), stem) == stems.end()) stems.push_back(stem);
        }
    }
    for (const auto& stem : stems)
        if (auto asset = LoadErased(type, stem)) out.push_back(std::move(asset));
    return out;
}

std::size_t Resources::UnloadUnusedAssets() {
    auto& r = registry();
    std::size_t released = 0;
    {
        std::lock_guard lock(r.mutex);
        bool changed = true;
        // Freeing one asset can drop the last outside hold on another. If A holds B, B has a count
        // of 2; once A is freed it falls to 1, and this pass or the next takes B.
        while (changed) {
            changed = false;
            for (auto it = r.cache.begin(); it != r.cache.end();) {
                // A count of 1 is the cache's own hold. Destroyed objects go too, even while
                // others still hold them.
                if (it->second.asset.use_count() == 1 || !Alive(it->second)) {
                    // Moved out so that the entry is gone before the asset's destructor can run.
                    std::shared_ptr<void> asset = std::move(it->second.asset);
                    it = r.cache.erase(it);
                    ++released;
                    asset.reset();  // frees it, and with it what it held
                    changed = true;
                } else {
                    ++it;
                }
            }
        }
    }
    return released;
}

std::size_t Resources::cachedCount() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.cache.size();
}

}  // namespace engine
