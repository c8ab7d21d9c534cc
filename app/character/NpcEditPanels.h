#pragma once
// Two editing panels on the current character's PMX model (its renderer sits on the child
// "Root"): the expression panel sets each blend shape's weight with a slider, the part panel hides
// or shows each material's part by swapping in an invisible material. Both rebuild their lists
// whenever they are opened; nothing is stored.
#include <memory>
#include <string>
#include <vector>

#include "character/DecimalText.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/SkinnedMeshRenderer.h"

// The skinned mesh renderer on the current character's child "Root", or null.
engine::SkinnedMeshRenderer* CurrentCharacterRenderer(bool* hasCharacter = nullptr, bool* hasRoot = nullptr);

class NpcEmoPanelScript : public engine::MonoBehaviour {
public:
    // Entry template: text "Name", slider "ValueContent/ValueSlider", text "ValueContent/ValueText".
    engine::Ref<engine::GameObject> itemPrefab;
    engine::Ref<engine::GameObject> layoutGroup;
    engine::Ref<engine::SkinnedMeshRenderer> _skinnedMeshRenderer;

    void OnEnable() override { RefreshListView(); }
    void RefreshData();
    void RefreshListView();
};

class NPCMaterialList : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> layoutGroup;
    engine::Ref<engine::GameObject> itemPrefab;  // a toggle and a text among its children
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    // The renderer's own materials, index by index, as they were when this renderer was first
    // listed: a hidden part can always be given back its material.
    std::vector<std::shared_ptr<engine::Material>> originalMaterials;
    std::shared_ptr<engine::Material> transparentMat;

    void Start() override;
    void OnEnable() override { RefreshMaterialList(); }
    void RefreshMaterialList();
    void ToggleMaterialVisibility(int index, bool isVisible);

    // The invisible material: the engine's lit shader, transparent, queue 3000, white with alpha 0.
    static std::shared_ptr<engine::Material> MakeTransparentMaterial();

private:
    engine::Ref<engine::SkinnedMeshRenderer> originalsOf_;
};
