/*
 * Builds two lists from the renderer of the current character, one entry per blend shape and one
 * per material. Both activate the template, clear the old entries, clone the template for each
 * index and hide it again. The listener of an entry carries its index, which addresses the shape
 * or the material slot directly on the renderer. The material list also remembers the renderer's
 * materials, since a hidden slot no longer holds its own.
 */
#include "character/NpcEditPanels.h"

#include <cstdio>
#include <cstdlib>

#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/Object.h"
#include "engine/Shader.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"

using engine::GameObject;

// Tries one to nine significant digits and stops at the first text that reads back as the same
// float. For 12.5 the texts 1e+01 and 12 fail and 12.5 is returned. Nine digits are enough for any
// finite float; NaN equals nothing, so it simply runs to the last try.
std::string DefaultDecimalText(float value) {
    char buffer[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

// The flags tell a caller which step failed: null with both flags true means that Root exists but
// has no skinned mesh renderer.
engine::SkinnedMeshRenderer* CurrentCharacterRenderer(bool* hasCharacter, bool* hasRoot) {
    GameObject* npc = GlobalNPCScript::chattingNPC.get();
    if (hasCharacter) *hasCharacter = npc != nullptr;
    engine::Transform* root = npc ? npc->transform()->Find("Root") : nullptr;
    if (hasRoot) *hasRoot = root != nullptr;
    return root ? root->gameObject()->GetComponent<engine::SkinnedMeshRenderer>() : nullptr;
}

namespace {

template <class T>
T* PartOf(GameObject* entry, const std::string& path) {
    engine::Transform* t = entry->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

void ClearEntries(GameObject* layoutGroup, GameObject* keep) {
    // Goes backwards because detaching a child shifts the ones after it, not those still to visit.
    // Detaching first takes the entry out of the group at once, whenever Destroy takes effect.
    for (int i = layoutGroup->transform()->childCount() - 1; i >= 0; --i) {
        GameObject* child = layoutGroup->transform()->GetChild(i)->gameObject();
        if (child == keep) continue;
        child->transform()->SetParent(nullptr);
        engine::Object::Destroy(child);
    }
}

std::string WithoutInstance(std::string name) {
    const std::string mark = "(Instance)";
    // Repeats until no mark is left, as a name can carry several: "Hair(Instance)(Instance)"
    // becomes "Hair".
    for (std::size_t at; (at = name.find(mark)) != std::string::npos;) name.erase(at, mark.size());
    return name;
}

}  // namespace

// ---- expression panel ----

void NpcEmoPanelScript::RefreshData() { _skinnedMeshRenderer = CurrentCharacterRenderer(); }

void NpcEmoPanelScript::RefreshListView() {
    RefreshData();
    if (!itemPrefab || !layoutGroup) return;
    // Entries are cloned from the active template so that they are visible themselves; it is
    // hidden again at the end, also when there is no mesh.
    itemPrefab->SetActive(true);
    ClearEntries(layoutGroup.get(), itemPrefab.get());
    std::shared_ptr<engine::Mesh> mesh = _skinnedMeshRenderer ? _skinnedMeshRenderer->sharedMesh() : nullptr;
    if (mesh) {
        engine::Ref<engine::SkinnedMeshRenderer> renderer = _skinnedMeshRenderer;
        for (int index = 0; index < mesh->blendShapeCount(); ++index) {
            GameObject* entry = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
            const std::string name = mesh->GetBlendShapeName(index);
            if (auto* text = PartOf<engine::Text>(entry, "Name")) text->text = name;
            auto* slider = PartOf<engine::Slider>(entry, "ValueContent/ValueSlider");
            // A shape without a name keeps its entry, but its slider moves nothing.
            if (!slider || name.empty()) continue;
            // Each entry drives its own shape, also when two shapes share a name.
            engine::Ref<engine::Text> valueText = PartOf<engine::Text>(entry, "ValueContent/ValueText");
            const float weight = renderer->GetBlendShapeWeight(index);
            // Set without notifying and before the listener is added, so opening the panel changes
            // no weight. A weight of 37.6 stays exact until the user moves the slider; from then
            // on whole numbers are written, 37.6 becoming 37.
            slider->SetValueWithoutNotify(weight);
            if (valueText) valueText->text = DefaultDecimalText(weight);
            slider->onValueChanged.AddListener([renderer, index, valueText](float value) {
                const int whole = static_cast<int>(value);
                if (renderer) renderer->SetBlendShapeWeight(index, static_cast<float>(whole));
                if (valueText) valueText->text = std::to_string(whole);
            });
        }
    }
    itemPrefab->SetActive(false);
}

// ---- part panel ----

std::shared_ptr<engine::Material> NPCMaterialList::MakeTransparentMaterial() {
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Standard/Lit"));
    material->name = "TransparentMat";
    material->SetFloat("_Surface", 1.0f);
    material->SetInt("_SrcBlend", 5);
    material->SetInt("_DstBlend", 10);
    // Without depth writing the invisible part does not cover what lies behind it.
    material->SetInt("_ZWrite", 0);
    material->DisableKeyword("_ALPHATEST_ON");
    material->EnableKeyword("_ALPHABLEND_ON");
    material->SetRenderQueue(3000);
    material->SetColor("_Color", engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    return material;
}

void NPCMaterialList::Start() {
    if (!transparentMat) transparentMat = MakeTransparentMaterial();
}

void NPCMaterialList::RefreshMaterialList() {
    if (itemPrefab) itemPrefab->SetActive(true);
    if (layoutGroup) ClearEntries(layoutGroup.get(), itemPrefab.get());
    bool hasCharacter = false, hasRoot = false;
    skinnedMeshRenderer = CurrentCharacterRenderer(&hasCharacter, &hasRoot);
    // Without a list the template is hidden again, so it never shows as an entry.
    auto stop = [this] {
        if (itemPrefab) itemPrefab->SetActive(false);
    };
    if (!hasCharacter) {
        engine::Toast::Show("角色未选取");
        return stop();
    }
    if (!hasRoot) {
        engine::Toast::Show("当前角色未检索到组件");
        return stop();
    }
    if (!skinnedMeshRenderer || !layoutGroup || !itemPrefab) {
        engine::Debug::LogError("请确保 skinnedMeshRenderer、contentParent 和 toggleItemPrefab 已设置！");
        return stop();
    }
    // OnEnable runs before Start, so the first listing can come before the material is made there.
    if (!transparentMat) transparentMat = MakeTransparentMaterial();
    const auto& materials = skinnedMeshRenderer->materials();
    // The originals are taken again only for another renderer or another number of slots.
    // Otherwise, reopening the panel with a part hidden would store the transparent material as
    // that part's original.
    if (originalsOf_ != skinnedMeshRenderer || originalMaterials.size() != materials.size()) {
        originalMaterials = materials;
        originalsOf_ = skinnedMeshRenderer;
    }
    engine::Ref<NPCMaterialList> self(this);
    for (int index = 0; index < static_cast<int>(materials.size()); ++index) {
        GameObject* entry = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
        if (auto* text = entry->GetComponentInChildren<engine::Text>(true)) {
            // Named after the original, because a hidden slot currently holds the transparent
            // material and would show that name.
            const auto& original = originalMaterials[index];
            text->text = original ? WithoutInstance(original->name) : std::string();
        }
        if (auto* toggle = entry->GetComponentInChildren<engine::Toggle>(true)) {
            // Compares pointers: a slot is hidden when it holds this very transparentMat object.
            // Replacing that object while parts are hidden would show their toggles as on.
            toggle->SetIsOnWithoutNotify(materials[index] != transparentMat);
            toggle->onValueChanged.AddListener([self, index](bool isOn) {
                if (self) self->ToggleMaterialVisibility(index, isOn);
            });
        }
    }
    itemPrefab->SetActive(false);
}

void NPCMaterialList::ToggleMaterialVisibility(int index, bool isVisible) {
    if (!skinnedMeshRenderer) return;
    // Works on a copy of the list and hands it back whole, which leaves the other slots as they
    // are.
    auto materials = skinnedMeshRenderer->materials();
    if (index < 0 || index >= static_cast<int>(materials.size())) return;
    if (isVisible) {
        if (index < static_cast<int>(originalMaterials.size())) materials[index] = originalMaterials[index];
    } else {
        materials[index] = transparentMat;
    }
    skinnedMeshRenderer->SetMaterials(std::move(materials));
}
