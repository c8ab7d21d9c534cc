#pragma once
// The pointer on the character: outside desk-pet mode the double-tap "pat"; in desk-pet mode the
// operating system's cursor and buttons drive grabbing, clicks and the portrait chat canvas.
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector3.h"

class DeskPetMouseController : public engine::MonoBehaviour {
public:
    // A ray from the main camera through the pointer (or `position`) hits a collider tagged "NPC".
    bool IsDeskPetObjectHit() const;
    bool IsDeskPetObjectHit(const engine::Vector3& position) const;
    engine::GameObject* GetDeskPetHitObject() const;
    engine::GameObject* GetDeskPetHitObject(const engine::Vector3& position) const;
};
