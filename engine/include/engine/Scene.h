#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// A loaded scene: it owns its game objects.
class Scene {
public:
    explicit Scene(std::string path);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The last path segment ("LoginScene") and the name it was loaded by ("Scenes/LoginScene").
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool isLoaded() const { return loaded_; }

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;
    // An object (active or not) by path from a root, "Canvas/LoginPanel".
    GameObject* FindObject(const std::string& path) const;

    // Every object of the scene in creation order (roots and children).
    std::vector<GameObject*> AllObjects() const;

private:
    void Adopt(std::unique_ptr<GameObject> go);
    void DestroyAll();

    std::string path_;
    std::string name_;
    bool loaded_ = true;
    std::list<std::unique_ptr<GameObject>> objects_;
    friend class GameObject;
    friend class SceneManager;
};

// While one lives, new objects and components get no Awake/OnEnable; when the outermost scope
// ends they get them, in creation order, after the code inside has set their fields, the way a
// scene or prefab loads in the original engine. Scene builders run inside one.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace engine
