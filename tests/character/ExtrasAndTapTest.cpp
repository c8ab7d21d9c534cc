// Extra characters beside the current one, taps that swap them in, and the character switcher.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModelFixtures.h"
#include "ViewerRig.h"
#include "character/ExNpcAdd.h"
#include "character/GlobalNPCController.h"
#include "character/NPCClick.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "shell/FileOperaUtil.h"
#include "engine/File.h"
#include "shell/GlobalConstants.h"
#include "shell/ScreenUtil.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector3;
using namespace viewer_test;

namespace {

// Stands in for the detail panel and counts refreshes, so the tap test can demand exactly one.
struct RecordingDetailPanel : NPCDetailPanel {
    int refreshed = 0;
    void refreshPanel() override { ++refreshed; }
    void OnEnable() override {}  // counts only the manager's calls
};

Npc Record(int id, const std::string& name, const std::string& modelpath = "0") {
    Npc n;
    n.npcId = id;
    n.name = name;
    n.modelpath = modelpath;
    return n;
}

// Sets up a current character with the bar and the tap handler around it. Slot 1 is the left extra
// and slot 2 the right one, and the same numbers are the keys of exChatingNpcDictionary.
struct Extras : ::testing::Test {
    ViewerRig rig;
    GameObject* current = nullptr;
    ExNpcAdd* bar = nullptr;
    NPCClick* click = nullptr;
    RecordingDetailPanel* detail = nullptr;
    GameObject* chatPanel = nullptr;
    GameObject* chatPanelPortrait = nullptr;

    void SetUp() override {
        current = engine::Object::Instantiate(rig.templateNpc);
        // The clone is activated explicitly, so it does not depend on whether the template is
        // active.
        current->SetActive(true);
        GlobalNPCScript::updateNPCProperty(current, Record(1, "中"));
        GlobalNPCScript::chattingNPC = current;
        engine::BuildScope scope;
        bar = engine::GameObject::Create("ExNpcAdd")->AddComponent<ExNpcAdd>();
        bar->_selectDialog = rig.dialog;
        bar->_globalNpcScript = rig.npcs;
        bar->_chatSample = rig.hub;
        bar->leftAvatarBg = Widget<engine::Image>(bar->gameObject(), "LeftAvatar");
        bar->rightAvatarBg = Widget<engine::Image>(bar->gameObject(), "RightAvatar");
        bar->leftRemoveButton = Widget<engine::Button>(bar->gameObject(), "LeftRemove");
        bar->syncLocalButton = Widget<engine::Button>(bar->gameObject(), "Sync");
        bar->npcFunPanel = engine::GameObject::Create("NpcFunPanel");
        bar->npcFunPanel->SetActive(false);
        chatPanel = engine::GameObject::Create("ChatPanel");
        chatPanelPortrait = engine::GameObject::Create("ChatPanelPortrait");
        // Both chat panels start closed, because a tap is ignored while the panel of the current
        // orientation is open.
        chatPanel->SetActive(false);
        chatPanelPortrait->SetActive(false);
        click = engine::GameObject::Create("NPCClick")->AddComponent<NPCClick>();
        click->chatPanel = chatPanel;
        click->chatPanelPortrait = chatPanelPortrait;
        click->chatSample = rig.hub;
        click->_globalNPCScript = rig.npcs;
        detail = engine::GameObject::Create("Detail")->AddComponent<RecordingDetailPanel>();
        rig.npcs->npcDetailPanel = detail;
    }
    // The mode hook and the input state are static and would leak into the next test. Clearing
    // them here also covers a test that stops halfway.
    void TearDown() override {
        NPCClick::isDeskPetMode = nullptr;
        engine::Input::Reset();
    }

    // Loads a record into a slot and waits for the callback. The slot is not an argument of
    // LoadExNpc but is taken from exNpcIndex, so that has to be set before the call. Returns null
    // when the callback brings no object or does not come in time.
    GameObject* Fill(int slot, const Npc& npc) {
        GameObject* placed = nullptr;
        bool called = false;
        GlobalNPCScript::exNpcIndex = slot;
        GameObject* offScreen = engine::Object::Instantiate(rig.templateNpc);
        rig.npcs->LoadExNpc(npc, offScreen, [&](GameObject* obj) {
            called = true;
            placed = obj;
        });
        EXPECT_TRUE(rig.app.RunUntil([&] { return called; }, 30));
        return placed;
    }

    void TapOn(GameObject* target) {
        auto* camera = engine::Camera::main();
        // Aims 0.8 above the object's position, so that the tap meets the body and not the ground
        // at its feet.
        Vector3 p = camera->WorldToScreenPoint(target->transform()->position() + Vector3{0, 0.8f, 0});
        engine::Input::MoveMouse({p.x, p.y, 0});
        engine::Input::PressMouseButton(0);
        // Press and release each get their own frame, so code that polls the input sees both
        // changes.
        rig.app.Step(1.0 / 60);
        engine::Input::ReleaseMouseButton(0);
        rig.app.Step(1.0 / 60);
    }
};

}  // namespace

TEST_F(Extras, SlotsFillStandBesideTheCurrentCharacterAndNameTheGroup) {
    GameObject* left = Fill(1, Record(2, "左"));
    GameObject* right = Fill(2, Record(3, "右"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_EX_NPC_LEFT), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_EX_NPC_RIGHT), 3);
    // The names read left slot, current character, right slot.
    EXPECT_EQ(rig.npcs->RefreshChatNpcNamesText(), "左，中，右");

    // The relocate button places both at ±0.8 × the current character's right, facing the camera.
    bar->Relocate();
    rig.app.Step(0.02);  // the dialog starts
    rig.dialog->confirmButton->Click();
    // A character facing the camera has its own right on the viewer's left, so the left slot gets
    // the plus sign and the right slot the minus.
    const Vector3 r = current->transform()->right();
    EXPECT_EQ(left->transform()->position(), current->transform()->position() + r * 0.8f);
    EXPECT_EQ(right->transform()->position(), current->transform()->position() - r * 0.8f);
    for (GameObject* extra : {left, right}) {
        Vector3 toCamera = engine::Camera::main()->transform()->position() - extra->transform()->position();
        // Height is ignored: the extras turn towards the camera but do not tilt up to it.
        toCamera.y = 0;
        // A dot product above 0.999 allows an error of about 2.5 degrees.
        EXPECT_GT(Vector3::Dot(extra->transform()->forward(), toCamera.normalized()), 0.999f);
    }

    // The current character, or one already in a slot, is refused and its object destroyed.
    for (const Npc& again : {Record(1, "中"), Record(2, "左")}) {
        GameObject* offScreen = engine::Object::Instantiate(rig.templateNpc);
        engine::Ref<GameObject> ref(offScreen);
        // Both refused records aim at slot 2. The second one already stands in slot 1, so the
        // check for duplicates must look beyond the slot asked for.
        GlobalNPCScript::exNpcIndex = 2;
        rig.npcs->LoadExNpc(again, offScreen, nullptr);
        rig.app.Step(0.02);
        EXPECT_EQ(engine::Toast::Last(), "当前角色已在对话中");
        EXPECT_FALSE(ref);
    }
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary[2].get(), right);

    // Removal: the leave line, the key and the slot go; an empty slot sends nothing.
    engine::Ref<GameObject> rightRef(right);
    // The reference is taken first, because the plain pointer may not be used once the object is
    // gone.
    bar->RemoveSlot(2);
    rig.app.Step(0.02);
    EXPECT_EQ(rig.hub->sent, std::vector<std::string>{"（右离开场景）"});
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GlobalConstants::KEY_EX_NPC_RIGHT));
    EXPECT_FALSE(rightRef);
    EXPECT_EQ(rig.names->text, "左，中");
    bar->RemoveSlot(2);
    // Still one message, the one from the first removal.
    EXPECT_EQ(rig.hub->sent.size(), 1u);

    // A turn in progress keeps the bar closed.
    rig.hub->chatting = true;
    bar->AddNpc(2);
    EXPECT_EQ(engine::Toast::Last(), "请在当前说话结束后再使用...");
    EXPECT_FALSE(bar->npcFunPanel->activeSelf());
}

TEST_F(Extras, AServerModelLandsInTheSlotAskedForEvenWhenTheBarMovedOn) {
    PARLORA_REQUIRE_FIXTURE(vrm, "models/vrm/expressions_overrides.vrm");
    // The file is stored under the hash of its own bytes, and the record's path ends in the same
    // name, so the load can find it in the model directory.
    const std::string md5 = FileOperaUtil::CalculateMd5(engine::File::ReadAllBytes(vrm));
    fs::copy_file(vrm, ModelDir() + "/" + md5 + ".vrm");
    // The slot that counts is the one set when the load starts. The index is changed after the
    // call but before the wait, while the load may still be running.
    GlobalNPCScript::exNpcIndex = 1;
    bool called = false;
    GameObject* placed = nullptr;
    rig.npcs->LoadExNpc(Record(5, "远", "/u/" + md5 + ".vrm"), engine::Object::Instantiate(rig.templateNpc),
                        [&](GameObject* obj) {
                            called = true;
                            placed = obj;
                        });
    GlobalNPCScript::exNpcIndex = 2;  // the bar moved to the other slot meanwhile
    ASSERT_TRUE(rig.app.RunUntil([&] { return called; }, 30));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary[1].get(), placed);
    // Uses count because the index operator would itself create an entry for slot 2.
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary.count(2), 0u);
    EXPECT_EQ(placed->GetComponent<NPCProperty>()->name, "远");
    EXPECT_EQ(placed->tag, "NPC");
}

TEST_F(Extras, TappingTheLeftExtraMakesItCurrentAndPutsTheFormerInItsSlot) {
    GameObject* left = Fill(1, Record(2, "左"));
    GameObject* right = Fill(2, Record(3, "右"));
    // Places the extras directly, without the dialog, so that the three characters stand apart and
    // a tap meets just one.
    for (int slot : {1, 2}) rig.npcs->RelocationExNpc(GlobalNPCScript::exChatingNpcDictionary[slot].get(), slot);

    // Desk-pet mode: nothing.
    NPCClick::isDeskPetMode = [] { return true; };
    TapOn(left);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), current);
    NPCClick::isDeskPetMode = nullptr;

    TapOn(left);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), left);
    // A swap: the former character takes the slot the tapped one leaves, and the right slot is
    // untouched.
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary[1].get(), current);
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary[2].get(), right);
    // The group is named by position, so the exchange turns "左，中，右" into "中，左，右".
    EXPECT_EQ(rig.names->text, "中，左，右");
    EXPECT_EQ(rig.hub->updates.back(), left);
    // Exactly one refresh, so the earlier tap in desk-pet mode did not cause one either.
    EXPECT_EQ(detail->refreshed, 1);
    // The orientation depends on the screen the test runs on, so both outcomes are accepted as
    // long as just the matching panel opens.
    const bool landscape = ScreenUtil::IsLandscape();
    EXPECT_EQ(chatPanel->activeSelf(), landscape);
    EXPECT_EQ(chatPanelPortrait->activeSelf(), !landscape);
    // Nothing moved.
    EXPECT_EQ(left->transform()->position(), current->transform()->position() + current->transform()->right() * 0.8f);

    // With the panel of the orientation open, a tap does nothing.
    TapOn(current);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), left);
}

TEST(NPCSwitcher, AClickShowsOneObjectOfTheSetAndTellsTheHub) {
    ViewerRig rig;
    auto* switcher = engine::GameObject::Create("Switcher")->AddComponent<GlobalNPCController>();
    switcher->chatSample = rig.hub;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(engine::GameObject::Create("N" + std::to_string(i)));
        switcher->gameObjects.push_back(objects.back());
    }
    for (int click = 0; click < 20; ++click) {
        switcher->OnClick();
        int shown = 0;
        for (int i = 0; i < 3; ++i) shown += objects[i]->activeSelf();
        // All three objects start out active, so the count is 1 only after a first switch has
        // happened. Draws that change nothing before then are passed over.
        if (!rig.hub->updates.empty()) {
            EXPECT_EQ(shown, 1);
            EXPECT_TRUE(objects[switcher->npcIndex]->activeSelf());
            EXPECT_EQ(rig.hub->updates.back(), objects[switcher->npcIndex]);
        }
    }
    // One object: every draw is index 0, so nothing changes.
    auto* single = engine::GameObject::Create("Single")->AddComponent<GlobalNPCController>();
    single->gameObjects.push_back(objects[0]);
    // A hub of its own, since the one in the rig may already hold updates from the clicks above.
    single->chatSample = std::make_shared<RecordingHub>();
    single->OnClick();
    EXPECT_TRUE(static_cast<RecordingHub&>(*single->chatSample).updates.empty());
}
