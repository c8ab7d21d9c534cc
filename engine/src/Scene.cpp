/*
 * Owns a scene's game objects in one flat container and leaves the hierarchy to their transforms.
 * Queries walk that container and skip destroyed objects, so the roots are worked out anew on each
 * call. Tearing the scene down destroys the roots first, then drops whatever remains.
 */
#include "engine/Scene.h"

#include "World.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

Scene::Scene(std::string path) : path_(std::move(path)) {
    const auto slash = path_.rfind('/');
    // "Levels/Forest" is named "Forest"; a path with no slash is the name itself.
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> owned(new GameObject());
    GameObject* go = owned.get();
    go->name = std::move(name);
    // Adopted before the Transform is attached, so the object already has its scene by then.
    Adopt(std::move(owned));
    go->Attach(std::make_unique<Transform>());
    if (IsAlive(parent)) go->transform()->SetParent(parent, false);
    return go;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    GameObject* raw = go.get();
    objects_.push_back(std::move(go));
    raw->scene_ = this;
    raw->sceneSlot_ = std::prev(objects_.end());
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (const auto& go : objects_)
        if (!go->transform()->parent() && IsAlive(go.get())) out.push_back(go.get());
    return out;
}

int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (const auto& go : objects_)
        if (IsAlive(go.get())) out.push_back(go.get());
    return out;
}

GameObject* Scene::FindObject(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (GameObject* root : GetRootGameObjects()) {
        if (root->name != first) continue;
        if (slash == std::string::npos) return root;
        // "House/Door/Knob" looks for "Door/Knob" below a root named "House"; if it is not there,
        // the next root of that name is tried.
        if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

void Scene::DestroyAll() {
    loaded_ = false;
    for (GameObject* root : GetRootGameObjects()) Object::DestroyImmediate(root);
    // Anything created by OnDestroy callbacks goes too, without further callbacks.
    objects_.clear();
}

}  // namespace engine
