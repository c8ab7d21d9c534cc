// The expression and part panels on the current character's model: sliders that set blend-shape
// weights, toggles that hide and give back parts, on a rendered frame of the real model.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModelFixtures.h"
#include "ViewerRig.h"
#include "character/NpcEditPanels.h"
#include "engine/Debug.h"
#include "engine/Graphics.h"
#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/Shader.h"
#include "engine/Slider.h"
#include "engine/Texture2D.h"
#include "engine/Toggle.h"

namespace fs = std::filesystem;
using engine::GameObject;
using namespace viewer_test;

namespace {

// Builds the smallest object trees on which both panels can run. The child names matter, because
// the accessors below find widgets by them. Both panels are left inactive, so a test sets up the
// character first and then builds the list by activating the panel or calling its refresh method.
// The pointers are plain views of scene objects, and nothing here frees them.
struct Panels {
    NpcEmoPanelScript* emo = nullptr;
    GameObject* emoContent = nullptr;
    GameObject* emoItem = nullptr;
    NPCMaterialList* parts = nullptr;
    GameObject* partContent = nullptr;
    GameObject* partItem = nullptr;

    explicit Panels(TestApp& app) {
        engine::BuildScope scope;
        GameObject* emoPanel = GameObject::Create("NpcEmoPanel");
        emoContent = GameObject::Create("Content", emoPanel->transform());
        // The template sits inside the content it is the template for, which is why Entries has to
        // leave it out.
        emoItem = GameObject::Create("Item", emoContent->transform());
        Widget<engine::Text>(emoItem, "Name");
        GameObject* value = GameObject::Create("ValueContent", emoItem->transform());
        auto* slider = Widget<engine::Slider>(value, "ValueSlider");
        // The range starts below zero so that a test can drag to -0.5 and see what weight a
        // negative value becomes.
        slider->minValue = -1.0f;
        slider->maxValue = 100.0f;
        Widget<engine::Text>(value, "ValueText");
        emo = emoPanel->AddComponent<NpcEmoPanelScript>();
        emo->itemPrefab = emoItem;
        emo->layoutGroup = emoContent;
        emoPanel->SetActive(false);

        GameObject* partPanel = GameObject::Create("NPCMaterialList");
        partContent = GameObject::Create("Content", partPanel->transform());
        partItem = GameObject::Create("Item", partContent->transform());
        Widget<engine::Toggle>(partItem, "Toggle");
        Widget<engine::Text>(partItem, "Label");
        parts = partPanel->AddComponent<NPCMaterialList>();
        parts->itemPrefab = partItem;
        parts->layoutGroup = partContent;
        partPanel->SetActive(false);
        (void)app;
    }

    // Returns the direct children of the content in sibling order, without the template, which is
    // recognised by its pointer. Inactive children are counted too. The tests rely on the order:
    // entry i stands for blend shape i in one panel and for material i in the other.
    std::vector<GameObject*> Entries(GameObject* content, GameObject* item) const {
        std::vector<GameObject*> entries;
        for (int i = 0; i < content->transform()->childCount(); ++i) {
            GameObject* child = content->transform()->GetChild(i)->gameObject();
            if (child != item) entries.push_back(child);
        }
        return entries;
    }
    // Only for entries of the expression panel: the path must exist, since the result of Find is
    // used at once.
    engine::Slider* SliderOf(GameObject* entry) const {
        return entry->transform()->Find("ValueContent/ValueSlider")->gameObject()->GetComponent<engine::Slider>();
    }
    std::string ValueTextOf(GameObject* entry) const {
        return entry->transform()->Find("ValueContent/ValueText")->gameObject()->GetComponent<engine::Text>()->text;
    }
    // Searches by component instead of by path, so it does not depend on where the toggle sits in
    // the part entry.
    engine::Toggle* ToggleOf(GameObject* entry) const { return entry->GetComponentInChildren<engine::Toggle>(); }
};

// A character whose "Root" carries a renderer with a mesh of two shapes.
GameObject* TwinShapeCharacter() {
    GameObject* npc = GameObject::Create("Twins");
    GameObject* root = GameObject::Create("Root", npc->transform());
    auto mesh = std::make_shared<engine::Mesh>();
    const std::vector<engine::Vector3> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<int> triangle{0, 1, 2};
    // One offset serves both shapes. Each shape applies it to a different single vertex, 0 or 1,
    // so the two remain distinct.
    const std::vector<engine::Vector3> delta{{0, 0, 1}};
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangle, 0);
    // The order of these calls fixes the indices the test uses: 笑い is shape 0 and 怒り is shape 1.
    mesh->AddBlendShapeFrame("笑い", 100.0f, std::vector<int>{0}, delta);
    mesh->AddBlendShapeFrame("怒り", 100.0f, std::vector<int>{1}, delta);
    auto* renderer = root->AddComponent<engine::SkinnedMeshRenderer>();
    renderer->SetSharedMesh(mesh);
    return npc;
}

// Draws one frame and returns its pixels. The camera must already have this target as its
// targetTexture, because Render draws there while the pixels are read from the target passed in.
// ReadPixels takes the active render texture, so the target is made active just for the read and
// then released, leaving later drawing unaffected.
std::vector<engine::Color32> Frame(engine::Camera* camera, const std::shared_ptr<engine::RenderTexture>& target) {
    camera->Render();
    engine::Texture2D frame(target->width(), target->height(), engine::TextureFormat::RGBA32, false);
    engine::RenderTexture::SetActive(target.get());
    frame.ReadPixels(engine::Rect(0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())), 0, 0);
    engine::RenderTexture::SetActive(nullptr);
    return frame.GetPixels32();
}

}  // namespace

TEST(EditPanels, SlidersSetWholeWeightsOfTheirOwnShapeAndBuildingChangesNone) {
    ViewerRig rig;
    Panels panels(rig.app);
    GameObject* twins = TwinShapeCharacter();
    GlobalNPCScript::chattingNPC = twins;
    auto* renderer = twins->transform()->Find("Root")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    // Set before the panel opens, and not a whole number on purpose. If building an entry fired
    // the slider's change handler, the weight would be cut to 12 and the checks below would
    // notice.
    renderer->SetBlendShapeWeight(1, 12.5f);

    panels.emo->gameObject()->SetActive(true);
    auto entries = panels.Entries(panels.emoContent, panels.emoItem);
    // Stops the test here on a wrong count, as the entries are indexed from now on.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(panels.emoItem->activeSelf());
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 12.5f);
    EXPECT_EQ(panels.SliderOf(entries[1])->value(), 12.5f);
    EXPECT_EQ(panels.ValueTextOf(entries[1]), "12.5");

    // The entry number doubles as the shape index. The values separate cutting off the fraction
    // from other ways to get a whole number: 99.99 gives 99, where rounding would give 100, and
    // -0.5 gives 0, where rounding down would give -1. The text must read "0", with no minus sign.
    struct Case {
        int entry;
        float drag, weight;
        std::string text;
    } cases[] = {{1, 37.8f, 37.0f, "37"}, {0, -0.5f, 0.0f, "0"}, {0, 99.99f, 99.0f, "99"}};
    for (const auto& c : cases) {
        panels.SliderOf(entries[c.entry])->Drag(c.drag);
        EXPECT_EQ(renderer->GetBlendShapeWeight(c.entry), c.weight);
        EXPECT_EQ(panels.ValueTextOf(entries[c.entry]), c.text);
    }
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 37.0f);  // each entry keeps to its own shape

    // No current character, or one without "Root": an empty list.
    for (GameObject* npc : {static_cast<GameObject*>(nullptr), GameObject::Create("VrmLike")}) {
        GlobalNPCScript::chattingNPC = npc;
        // The panel is still open, so the list is refreshed directly. On the first pass the two
        // entries of the former character also have to go.
        panels.emo->RefreshListView();
        // The children are counted after a frame, so that a removal completed during that frame is
        // already done.
        rig.app.Step(0.02);
        EXPECT_TRUE(panels.Entries(panels.emoContent, panels.emoItem).empty());
    }
}

TEST(EditPanels, PartPanelRefusesWithoutACharacterARootOrARenderer) {
    ViewerRig rig;
    Panels panels(rig.app);
    engine::LogCapture log;
    // Has a "Root" but nothing that draws, so it gets past the check for the root and is refused
    // at the renderer.
    GameObject* noRenderer = GameObject::Create("NoRenderer");
    GameObject::Create("Root", noRenderer->transform());
    struct Case {
        GameObject* npc;
        // An empty string means that the refusal must add no toast.
        std::string toast;
    } cases[] = {{nullptr, "角色未选取"}, {GameObject::Create("VrmLike"), "当前角色未检索到组件"}, {noRenderer, ""}};
    for (const auto& c : cases) {
        GlobalNPCScript::chattingNPC = c.npc;
        // Toasts of earlier rows stay in the list, so a row that expects none has to compare the
        // count and not the last text.
        const std::size_t toasts = rig.toasts().size();
        panels.parts->RefreshMaterialList();
        if (c.toast.empty()) EXPECT_EQ(rig.toasts().size(), toasts);
        else EXPECT_EQ(rig.toasts().back(), c.toast);
        EXPECT_FALSE(panels.partItem->activeSelf());
        EXPECT_TRUE(panels.Entries(panels.partContent, panels.partItem).empty());
    }
    // Counted over all three rows together, so the message may appear just once in the whole run.
    EXPECT_EQ(log.Count("请确保 skinnedMeshRenderer、contentParent 和 toggleItemPrefab 已设置！"), 1);

    // Needs neither a panel nor a character. The checks pin what makes a part vanish: the alpha is
    // 0, so it adds no colour, and depth writing is off, so it does not cover what lies behind it.
    auto material = NPCMaterialList::MakeTransparentMaterial();
    ASSERT_NE(material->shader(), nullptr);
    EXPECT_EQ(material->shader()->name, "Standard/Lit");
    EXPECT_EQ(material->renderQueue(), 3000);
    EXPECT_EQ(material->GetFloat("_Surface"), 1.0f);
    EXPECT_EQ(material->GetFloat("_ZWrite"), 0.0f);
    EXPECT_TRUE(material->IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(material->IsKeywordEnabled("_ALPHATEST_ON"));
    EXPECT_EQ(material->GetColor("_Color").a, 0.0f);
}

TEST(EditPanels, OnTheRealModelAHiddenPartLeavesTheFrameAndComesBackAlsoAfterReopening) {
    PARLORA_REQUIRE_FIXTURE(fixture, "models/school-uniform/School Uniform Miku.pmx");
    ViewerRig rig;
    Panels panels(rig.app);
    rig.viewer->CopyLoadLocalPMX(fixture);
    ASSERT_TRUE(rig.WaitForNewCurrent(nullptr, 60));
    auto* renderer = CurrentCharacterRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->SetEnabled(true);
    // A copy, not a reference, so it still holds the first materials after the toggles have
    // replaced some on the renderer.
    const auto originals = renderer->materials();

    // The expression panel lists every shape of the real mesh; a slider at 37.8 sets 37.
    panels.emo->gameObject()->SetActive(true);
    auto shapes = panels.Entries(panels.emoContent, panels.emoItem);
    ASSERT_EQ(static_cast<int>(shapes.size()), renderer->sharedMesh()->blendShapeCount());
    // The index found by name also picks the entry, since the entries follow the order of the
    // shapes.
    const int smile = renderer->sharedMesh()->GetBlendShapeIndex("笑い");
    ASSERT_GE(smile, 0);
    panels.SliderOf(shapes[smile])->Drag(37.8f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(smile), 37.0f);
    // Puts the face back to neutral before any frame is drawn.
    renderer->SetBlendShapeWeight(smile, 0.0f);

    panels.parts->gameObject()->SetActive(true);
    rig.app.Step(0.02);
    auto entries = panels.Entries(panels.partContent, panels.partItem);
    // One entry for each material slot. The same index also selects the submesh in GetTriangles
    // below.
    ASSERT_EQ(entries.size(), originals.size());
    EXPECT_EQ(entries[0]->GetComponentInChildren<engine::Text>()->text, originals[0]->name);
    // The part with the most triangles.
    int largest = 0;
    // The largest part is the one most likely to cover pixels in a small frame. The strict
    // comparison keeps the first of equal parts.
    for (int i = 1; i < static_cast<int>(originals.size()); ++i)
        if (renderer->sharedMesh()->GetTriangles(i).size() > renderer->sharedMesh()->GetTriangles(largest).size()) largest = i;

    // Without graphics the material checks still run and just the frame comparisons are left out.
    const bool render = engine::Graphics::IsAvailable();
    auto target = std::make_shared<engine::RenderTexture>(96, 160, 24);
    engine::Camera* camera = rig.camera->GetComponent<engine::Camera>();
    camera->targetTexture = target;
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = engine::Color(0.1f, 0.2f, 0.3f, 1.0f);
    // The camera stands 4.5 units along +z and is turned half round to look back at the origin,
    // where the model is placed next.
    camera->transform()->SetPositionAndRotation({0.0f, 0.9f, 4.5f}, engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    GameObject* npc = GlobalNPCScript::chattingNPC.get();
    npc->transform()->SetPositionAndRotation({0, 0, 0}, engine::Quaternion::identity);
    const auto before = render ? Frame(camera, target) : std::vector<engine::Color32>{};

    panels.ToggleOf(entries[largest])->Click();
    // Hiding swaps the material in the slot for the panel's shared transparent one. The number of
    // slots stays the same, so the indices of the other parts do not shift.
    EXPECT_EQ(renderer->materials()[largest], panels.parts->transparentMat);
    for (int i = 0; i < static_cast<int>(originals.size()); ++i)
        if (i != largest) EXPECT_EQ(renderer->materials()[i], originals[i]);
    if (render) EXPECT_NE(Frame(camera, target), before);

    // Reopened: the hidden part shows its toggle off and its own name, and still comes back.
    panels.parts->gameObject()->SetActive(false);
    panels.parts->gameObject()->SetActive(true);
    rig.app.Step(0.02);
    // The list is built anew on opening, so the entries are collected again instead of using the
    // earlier pointers.
    entries = panels.Entries(panels.partContent, panels.partItem);
    ASSERT_EQ(entries.size(), originals.size());
    EXPECT_FALSE(panels.ToggleOf(entries[largest])->isOn());
    // The renderer now holds the transparent material in this slot, so the name has to come from
    // the remembered original.
    EXPECT_EQ(entries[largest]->GetComponentInChildren<engine::Text>()->text, originals[largest]->name);
    panels.ToggleOf(entries[largest])->Click();
    EXPECT_EQ(renderer->materials(), originals);
    if (render) EXPECT_EQ(Frame(camera, target), before);

    // Every part hidden: only the background is left; each toggle gives back exactly its part.
    for (auto* entry : entries) panels.ToggleOf(entry)->Click();
    if (render) {
        const auto empty = Frame(camera, target);
        // An assertion, so a wrong frame stops at its first bad pixel instead of reporting up to
        // 96 × 160 = 15360 of them.
        for (const auto& px : empty) ASSERT_EQ(px, before[0]);  // the corner shows the background
    }
    for (auto* entry : entries) panels.ToggleOf(entry)->Click();
    EXPECT_EQ(renderer->materials(), originals);
    if (render) EXPECT_EQ(Frame(camera, target), before);
    // Comes last so that the material checks have already run. A failure among them still makes
    // the test fail, not skip.
    if (!render) GTEST_SKIP() << "frames not compared: " << engine::Graphics::unavailableReason();
}
