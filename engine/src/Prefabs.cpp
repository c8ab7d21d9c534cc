/*
 * Maps names to builder functions and makes objects by running them. The table is a function-local
 * static without a lock, created on first use, so registering from another static initializer
 * works.
 */
#include "engine/Prefabs.h"

#include <map>

#include "engine/Scene.h"
#include "engine/Transform.h"

namespace engine {

namespace {
std::map<std::string, Prefabs::Builder>& Builders() {
    static std::map<std::string, Prefabs::Builder> builders;
    return builders;
}
}  // namespace

// Registering a name again replaces its builder.
void Prefabs::Register(const std::string& name, Builder builder) { Builders()[name] = std::move(builder); }

void Prefabs::Unregister(const std::string& name) { Builders().erase(name); }

bool Prefabs::Has(const std::string& name) { return Builders().contains(name); }

GameObject* Prefabs::Instantiate(const std::string& name, const Vector3& position, const Quaternion& rotation) {
    auto it = Builders().find(name);
    // A name registered with an empty function counts as unknown.
    if (it == Builders().end() || !it->second) return nullptr;
    Builder builder = it->second;  // the builder may register others
    GameObject* root = nullptr;
    {
        BuildScope scope;  // Awake/OnEnable once the whole template is made
        root = builder();
        // Placed inside the scope, so Awake and OnEnable already see the final position.
        if (root) root->transform()->SetPositionAndRotation(position, rotation);
    }
    return root;
}

}  // namespace engine
