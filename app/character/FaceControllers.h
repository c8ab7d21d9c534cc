#pragma once

namespace engine {
class GameObject;
}

// Gives a built PMX character model its mouth and blink controllers, chosen by the names of the
// blend shapes of its "Root" mesh: the mouth opens the first of "ワ", "ワ1" or "あ" (in index
// order), the blink closes "ウィンク" and "ウィンク右" (those the mesh has). A controller whose
// shape is missing stays disabled; a model without "Root" or its mesh gets none.
namespace FaceControllers {
void SetUp(engine::GameObject* model);
}
