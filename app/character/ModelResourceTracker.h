#pragma once
// Records the mesh, materials and textures of one loaded model so that they can be released with
// it.
#include <memory>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Texture2D.h"

class ModelResourceTracker : public engine::MonoBehaviour {
public:
    std::vector<std::shared_ptr<engine::Material>> Materials;
    std::vector<std::shared_ptr<engine::Texture2D>> Textures;
    std::shared_ptr<engine::Mesh> Mesh;

    // Destroys every material, then every texture, then the mesh; empties the lists.
    virtual void ReleaseAll() {
        for (auto& m : Materials)
            if (m) engine::Object::Destroy(m.get());
        for (auto& t : Textures)
            if (t) engine::Object::Destroy(t.get());
        if (Mesh) engine::Object::Destroy(Mesh.get());
        Materials.clear();
        Textures.clear();
        Mesh.reset();
    }
};
