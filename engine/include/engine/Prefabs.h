#pragma once
// Object templates by name: a builder registered under a resource-like name makes a fresh
// instance of the template in the active scene (where a packaged game would keep a prefab asset).

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

class Prefabs {
public:
    // Makes the template's root object (and its children and components) in the active scene.
    using Builder = std::function<GameObject*()>;

    // Replaces any builder of the same name.
    static void Register(const std::string& name, Builder builder);
    static void Unregister(const std::string& name);
    static bool Has(const std::string& name);
    // A new instance placed at `position` and `rotation`, its Awake/OnEnable run once it is
    // whole; null when no builder has the name or the builder made nothing.
    static GameObject* Instantiate(const std::string& name, const Vector3& position,
                                   const Quaternion& rotation = Quaternion::identity);
};

}  // namespace engine
