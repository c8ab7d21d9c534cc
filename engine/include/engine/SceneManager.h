#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

// Scenes are made by builders registered under their path ("Scenes/LoginScene"). Loading and
// unloading asked for inside a frame happen at the end of that frame; outside a frame, at once.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void RegisterBuilder(const std::string& path, Builder builder);
    static bool HasBuilder(const std::string& nameOrPath);

    static void LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    static void UnloadSceneAsync(const std::string& nameOrPath);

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
