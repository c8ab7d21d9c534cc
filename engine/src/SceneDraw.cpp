#include "SceneDraw.h"

namespace engine::render {

void DrawRenderers(Device&, const View&) {}

}  // namespace engine::render
