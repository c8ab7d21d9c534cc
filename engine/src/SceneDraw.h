#pragma once
// Drawing the renderers of the loaded scenes for one camera (internal).
#include "RenderDevice.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector3.h"

namespace engine::render {

struct View {
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 position;
    Vector3 forward;
    int cullingMask = -1;
};

// Draws into the bound framebuffer: opaque queues first, then transparent ones back to front.
void DrawRenderers(Device& device, const View& view);

}  // namespace engine::render
