/*
 * Gives each object an identity, a life record plus an instance id, and ends it either at once or
 * through the world's pendingDestroy list.
 */
#include "engine/Object.h"

#include "World.h"
#include "engine/Component.h"
#include "engine/SceneManager.h"

namespace engine {
namespace {
int nextInstanceId = 1;
}

Object::Object() : life_(std::make_shared<detail::Life>()), instanceId_(nextInstanceId++) {}

// A copy is a new object: it shares neither the life record nor the id of its source.
Object::Object(const Object&) : life_(std::make_shared<detail::Life>()), instanceId_(nextInstanceId++) {}

Object::~Object() { life_->alive = false; }

void Object::Destroy(Object* obj, float t) {
    if (!IsAlive(obj) || obj->destroyRequested_) return;
    obj->destroyRequested_ = true;
    auto& w = detail::world();
    // A negative delay counts as zero. At time 12 with t = 2.5 the entry falls due at 14.5.
    w.pendingDestroy.push_back({Ref<Object>(obj), w.timeState.time + (t > 0 ? t : 0.0)});
}

// Works even if Destroy was already requested, as only liveness is checked.
void Object::DestroyImmediate(Object* obj) {
    if (!IsAlive(obj)) return;
    obj->destroyRequested_ = true;
    obj->DestroyNow();
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (!IsAlive(obj)) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (!go) return;
    if (go->transform()->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    Scene* keep = SceneManager::DontDestroyOnLoadScene();
    if (go->scene() != keep) go->MoveToScene(keep);
}

}  // namespace engine
