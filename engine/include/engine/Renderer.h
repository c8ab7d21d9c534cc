#pragma once
// Base of the components that draw: an enabled flag and the materials, one per sub-mesh.
// Cameras draw them (engine/Camera.h). The materials are shared (there are no per-renderer copies), so
// materials() and sharedMaterials() are the same list.
#include <memory>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Material.h"

namespace engine {

class Renderer : public Behaviour {
public:
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { materials_ = std::move(materials); }
    // The first material (null without any); setting it replaces the first entry.
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    std::shared_ptr<Material> material() const { return sharedMaterial(); }
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

}  // namespace engine
