#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

// Scenes are made by builders registered under their path ("Scenes/LoginScene"). While a Player
// exists, loading and unloading happen at the end of the current frame (or of the next one when
// asked between frames), never inside the caller's callback; with no Player, at once.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void RegisterBuilder(const std::string& path, Builder builder);
    static bool HasBuilder(const std::string& nameOrPath);

    static void LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    static void UnloadSceneAsync(const std::string& nameOrPath);
    // At once, whatever runs: for tests and program start-up, never from a component's callback.
    static void LoadSceneImmediate(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    static void UnloadSceneImmediate(const std::string& nameOrPath);

    // The active scene; an empty "Untitled" scene is made when none is loaded.
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(const std::string& nameOrPath);
    static int sceneCount();
    static Scene* GetSceneAt(int index);

    // Loaded scenes and the scene of objects kept across loads.
    static std::vector<Scene*> AllScenes();

    // Called by the engine.
    static void RunDeferred();
    static void UnloadAll();
    static Scene* DontDestroyOnLoadScene();

private:
    static void LoadNow(const std::string& nameOrPath, LoadSceneMode mode);
    static void UnloadNow(const std::string& nameOrPath);
};

}  // namespace engine
