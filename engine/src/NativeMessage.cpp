/*
 * Passes a named message to the components of a named object. Send hands the work to Player::Post,
 * and Deliver looks the object up only when that work runs.
 */
#include "engine/NativeMessage.h"

#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace engine {

bool NativeMessage::Send(const std::string& objectName, const std::string& method, const std::string& argument) {
    // Captured by value, since the caller's strings may be gone by then.
    return Player::Post([objectName, method, argument] { Deliver(objectName, method, argument); });
}

void NativeMessage::Deliver(const std::string& objectName, const std::string& method, const std::string& argument) {
    GameObject* target = GameObject::Find(objectName);
    if (!target) {
        Debug::LogWarning("SendMessage: object " + objectName + " not found!");
        return;
    }
    // Collected first because a handler may change the component list; the Ref test below skips
    // receivers destroyed meanwhile.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components())
        if (IsAlive(c.get()) && dynamic_cast<MessageReceiver*>(c.get())) receivers.emplace_back(c.get());
    bool handled = false;
    // The call stands left of ||, so each receiver is reached even after one has handled it.
    for (auto& c : receivers)
        if (c) handled = dynamic_cast<MessageReceiver*>(c.get())->ReceiveMessage(method, argument) || handled;
    if (!handled) Debug::LogWarning("SendMessage " + method + " has no receiver!");
}

}  // namespace engine
