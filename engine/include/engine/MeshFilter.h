#pragma once
// Holds the mesh a MeshRenderer on the same object draws.
#include <memory>

#include "engine/Component.h"
#include "engine/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
    const std::shared_ptr<Mesh>& mesh() const { return sharedMesh; }
    void SetMesh(std::shared_ptr<Mesh> m) { sharedMesh = std::move(m); }
};

}  // namespace engine
