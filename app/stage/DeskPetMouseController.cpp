#include "stage/DeskPetMouseController.h"

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Physics.h"

namespace {

engine::Vector3 Pointer() {
    if (engine::Input::touchCount() > 0) {
        auto p = engine::Input::GetTouch(0).position;
        return {p.x, p.y, 0.0f};
    }
    return engine::Input::mousePosition();
}

}  // namespace

bool DeskPetMouseController::IsDeskPetObjectHit() const { return GetDeskPetHitObject() != nullptr; }

bool DeskPetMouseController::IsDeskPetObjectHit(const engine::Vector3& position) const {
    return GetDeskPetHitObject(position) != nullptr;
}

engine::GameObject* DeskPetMouseController::GetDeskPetHitObject() const { return GetDeskPetHitObject(Pointer()); }

engine::GameObject* DeskPetMouseController::GetDeskPetHitObject(const engine::Vector3& position) const {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(position), hit)) return nullptr;
    engine::GameObject* object = hit.collider->gameObject();
    return object->CompareTag("NPC") ? object : nullptr;
}
