#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/MonoBehaviour.h"

namespace engine {

enum class EventTriggerType { PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3 };

// Pointer events of a UI object, each entry running its callback. Tests press and release
// through PointerDown() and PointerUp(), as a finger would; the pointer leaving and entering the
// object while it is pressed raise PointerExit and PointerEnter.
class EventTrigger : public MonoBehaviour {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerDown;
        Event<> callback;
    };
    std::vector<Entry> triggers;

    void PointerDown() { Raise(EventTriggerType::PointerDown); }
    void PointerUp() { Raise(EventTriggerType::PointerUp); }
    void PointerEnter() { Raise(EventTriggerType::PointerEnter); }
    void PointerExit() { Raise(EventTriggerType::PointerExit); }

private:
    void Raise(EventTriggerType type) {
        if (!isActiveAndEnabled()) return;
        auto entries = triggers;  // callbacks may change the list
        for (auto& e : entries)
            if (e.eventID == type) e.callback.Invoke();
    }
};

}  // namespace engine
