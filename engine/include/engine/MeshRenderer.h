#pragma once
// Draws the mesh of the MeshFilter on the same object, sub-mesh i with material i, in the
// object's space.
#include "engine/MeshFilter.h"
#include "engine/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {};

}  // namespace engine
