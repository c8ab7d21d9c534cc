#pragma once
// Rects, anchors and looks of the scenes' widgets, as a phone app shows them: every panel stays
// readable and can be tapped from 720x1280 (portrait) to 1280x720 (landscape). The builders make
// the objects and wire them; these passes, run at the end of each builder, place them and give
// them their graphics.
#include "engine/GameObject.h"

namespace SceneLayout {

// "Canvas/LoginPanel" and its widgets.
void Login(engine::GameObject* canvas);
// The main scene's canvas: the chat panel at the bottom, the loading view over everything.
void Sample(engine::GameObject* canvas);

}  // namespace SceneLayout
