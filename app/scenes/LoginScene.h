#pragma once
// The login scene: the phone-number sign-in panel.

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shell/LoginScript.h"

namespace LoginScene {

struct Parts {
    engine::GameObject* canvas = nullptr;
    LoginScript* login = nullptr;  // on "Canvas/LoginPanel"
};

Parts Build(engine::Scene& scene);

// One area each.
void BuildCamera(engine::Scene& scene, Parts& parts);
void BuildLoginPanel(engine::Scene& scene, Parts& parts);

}  // namespace LoginScene
