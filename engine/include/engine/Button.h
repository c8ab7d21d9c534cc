#pragma once

#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Event<> onClick;

    // A tap on the button: runs onClick when the button can be operated.
    void Click();
};

}  // namespace engine
