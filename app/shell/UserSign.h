#pragma once
// The daily sign-in button: the server answers whether it earned points.

#include "engine/Button.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

class UserSign : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> signButton;

    static constexpr int kTimeoutSeconds = 15;

    void Start() override;
    engine::Routine RequestSign();
};
