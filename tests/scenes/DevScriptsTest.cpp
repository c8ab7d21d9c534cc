/*
 * Drives the development scripts one at a time, without the main scene. Every test creates its own
 * TestApp and builds a small object tree inside a BuildScope, where components are added and their
 * public fields wired before the scope closes. Frames are then run with Step, RunFor or RunUntil,
 * and the results are read from the objects, the written files or the captured log. Input is
 * simulated by changing mouse or key state and then stepping, since the scripts react during a
 * frame. Results that take an unknown time, such as conversion or model loading, are awaited with
 * a limit.
 */
#include "scenes/dev/DevScripts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ModelFixtures.h"
#include "TestApp.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/AudioClip.h"
#include "engine/Collider.h"
#include "engine/Cursor.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Input.h"
#include "engine/Prefabs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

using engine::GameObject;
namespace fs = std::filesystem;

namespace {

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. The dot is the cosine of half the angle between the two, so 0.9999 lets rotations up to
// about 1.6 degrees apart count as equal.
bool Near(const engine::Quaternion& a, const engine::Quaternion& b) {
    return std::abs(engine::Quaternion::Dot(a, b)) > 0.9999f;
}

// Builds a path in the persistent data folder, where the audio script puts its WAV copy and its
// MP3.
std::string Data(const std::string& name) { return engine::Application::persistentDataPath() + "/" + name; }

}  // namespace

TEST(DevAudioTest, TheResourcesWavIsConvertedWithTheTypedPresetAndPlayed) {
    ASSERT_TRUE(fs::exists(engine::Resources::root() + "/testWav.wav")) << "run scripts/make_test_wav.py";
    TestApp app;
    ::Test* test = nullptr;
    engine::InputField* input = nullptr;
    engine::Button* button = nullptr;
    {
        engine::BuildScope scope;
        auto* go = GameObject::Create("Test");
        input = GameObject::Create("Input", go->transform())->AddComponent<engine::InputField>();
        button = GameObject::Create("Button", go->transform())->AddComponent<engine::Button>();
        // The leading :: is needed: inside a TEST body plain Test would find the base class
        // testing::Test, not the script.
        test = go->AddComponent<::Test>();
        test->input = input;
        test->button = button;
    }
    // Nothing has been clicked yet, so the script must put the WAV into the data folder on its
    // own. The test waits for it because the clicks below convert it.
    ASSERT_TRUE(app.RunUntil([&] { return fs::exists(Data("testWav.wav")); }, 5.0));
    app.Step(0.02);
    // The decoded WAV is the reference for the length and sample rate of the MP3s.
    auto wav = engine::AudioClip::Decode(engine::File::ReadAllBytes(Data("testWav.wav")), engine::AudioType::WAV);
    ASSERT_TRUE(wav);

    // Empty: 128 kbit/s; then a typed preset.
    for (const std::string& typed : {std::string(), std::string("16")}) {
        SCOPED_TRACE(typed);
        input->SetText(typed);
        button->Click();
        engine::AudioSource* source = nullptr;
        ASSERT_TRUE(app.RunUntil([&] {
            // The test never adds an AudioSource; the script does. It is therefore looked up anew
            // in each frame and may still be null.
            source = test->GetComponent<engine::AudioSource>();
            return source && source->isPlaying();
        }, 5.0));
        auto mp3 = engine::AudioClip::DecodeMp3(engine::File::ReadAllBytes(Data("testMp3.mp3")));
        ASSERT_TRUE(mp3);
        // MP3 stores sound in whole frames and encoders add padding, so the length can't match
        // exactly. At 44.1 kHz a frame of 1152 samples lasts about 26 ms, which makes 0.06 s a
        // little over two frames.
        EXPECT_NEAR(mp3->length(), wav->length(), 0.06f);
        EXPECT_EQ(mp3->frequency(), wav->frequency());
        EXPECT_NEAR(source->clip->length(), wav->length(), 0.06f);
        // Without stopping, the next pass could take the old sound for its own and end its wait at
        // once. Dropping the clip also gives the failing presets below an empty source to start
        // from.
        source->Stop();
        source->clip.reset();
    }

    // A preset that is no number or out of range fails, leaves no MP3 and plays nothing.
    for (const std::string& typed : {std::string("fast"), std::string("5"), std::string("16k")}) {
        // The text "16k" begins with a valid preset, so reading just the leading digits is not
        // enough: the whole text must be a number.
        SCOPED_TRACE(typed);
        engine::LogCapture log;
        input->SetText(typed);
        button->Click();
        // There is no event to wait for when nothing should happen, so a short fixed time is run
        // instead.
        app.RunFor(0.2);
        // The last good pass left testMp3.mp3 behind, so a failed conversion must also get rid of
        // the older file.
        EXPECT_FALSE(fs::exists(Data("testMp3.mp3")));
        EXPECT_FALSE(test->GetComponent<engine::AudioSource>()->clip);
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    }
    // Called directly, without the button: a missing source returns false and must not leave an
    // output file.
    EXPECT_FALSE(::Test::WaveToMP3(Data("missing.wav"), Data("out.mp3"), 128));
    EXPECT_FALSE(fs::exists(Data("out.mp3")));
}

TEST(DevSampleTest, TheSamplePmxStandsAtTheOriginTurnedAround) {
    PARLORA_REQUIRE_FIXTURE(pmx, "models/school-uniform/School Uniform Miku.pmx");
    TestApp app;
    SampleScript* sample = nullptr;
    {
        engine::BuildScope scope;
        sample = GameObject::Create("Sample")->AddComponent<SampleScript>();
    }
    // The test sets no path; the script's own default has to be the fixture's path.
    EXPECT_EQ(sample->samplePath, pmx);
    ASSERT_TRUE(app.RunUntil([&] { return static_cast<bool>(sample->model); }, 120.0));
    EXPECT_EQ(sample->model->position(), engine::Vector3(0, 0, 0));
    // Half a turn about the vertical axis. Near is used because the sign of the quaternion may
    // differ and rounding is expected.
    EXPECT_TRUE(Near(sample->model->rotation(), engine::Quaternion::Euler({0, 180, 0})));
    EXPECT_NE(sample->model->gameObject()->GetComponentInChildren<engine::Animator>(), nullptr);
}

TEST(DevSpawnerTest, ARegisteredTemplateIsPlacedAndTaggedAndAMissingOneIsLogged) {
    TestApp app;
    int built = 0;
    // The builder captures a local counter by reference, so the registration must not outlive this
    // test; it is removed at the end.
    engine::Prefabs::Register("test", [&] {
        ++built;
        auto* go = GameObject::Create("Villager");
        GameObject::Create("Hat", go->transform());
        return go;
    });
    engine::LogCapture log;
    LoadCharacter *found = nullptr, *missing = nullptr;
    {
        engine::BuildScope scope;
        // characterPath is left at its default here. As "test" is the template registered above,
        // the build count of 1 shows that the default names it.
        found = GameObject::Create("Spawner")->AddComponent<LoadCharacter>();
        missing = GameObject::Create("Spawner2")->AddComponent<LoadCharacter>();
        missing->characterPath = "nobody";
    }
    app.Step(0.02);
    ASSERT_TRUE(found->player);
    EXPECT_EQ(built, 1);
    // The builder sets neither tag nor position, so both come from the spawner.
    EXPECT_EQ(found->player->tag, "NPC");
    EXPECT_EQ(found->player->transform()->position(), engine::Vector3(333, 33, 309));
    EXPECT_TRUE(Near(found->player->transform()->rotation(), engine::Quaternion::identity));
    EXPECT_NE(found->player->transform()->Find("Hat"), nullptr);
    EXPECT_FALSE(missing->player);
    EXPECT_EQ(log.Count("无法加载人物模型文件：nobody"), 1);
    engine::Prefabs::Unregister("test");
}

TEST(DevJointDragTest, TheHeldButtonTurnsTheJointByTheMovedPixels) {
    TestApp app;
    JointDrag* drag = nullptr;
    GameObject* joint = nullptr;
    {
        engine::BuildScope scope;
        joint = GameObject::Create("Joint");
        drag = GameObject::Create("Drag")->AddComponent<JointDrag>();
        drag->selectedJoint = joint->transform();
    }
    // The pointer is placed a frame before the press, so the drag is measured from (100, 100).
    engine::Input::MoveMouse({100, 100, 0});
    app.Step(0.02);
    engine::Input::PressMouseButton(0);
    app.Step(0.02);
    EXPECT_TRUE(drag->isDragging);
    engine::Input::MoveMouse({110, 120, 0});  // 10 px right, 20 px up
    app.Step(0.02);
    // The script turns 0.2 degrees per pixel: 20 px up give 4 degrees about X, 10 px right give 2
    // degrees about Y.
    const auto expected = engine::Quaternion::AngleAxis(4.0f, {1, 0, 0}) * engine::Quaternion::AngleAxis(2.0f, {0, 1, 0});
    EXPECT_TRUE(Near(joint->transform()->localRotation(), expected));
    engine::Input::ReleaseMouseButton(0);
    app.Step(0.02);
    EXPECT_FALSE(drag->isDragging);
    EXPECT_FALSE(drag->selectedJoint);
    // Releasing dropped the joint. If it were still held, this move of 90 by 80 px would turn it
    // by 18 and 16 degrees, far outside the tolerance of Near.
    engine::Input::MoveMouse({200, 200, 0});
    app.Step(0.02);
    EXPECT_TRUE(Near(joint->transform()->localRotation(), expected));
}

TEST(DevPrototypeTest, TheTriggerShowsTheCharacterFOpensTheChatReturnRefocusesEscapeLocksTheCursor) {
    TestApp app;
    Player* player = nullptr;
    NPCCollider* npc = nullptr;
    NPCText* caption = nullptr;
    GameObject *npcPanel = nullptr, *chatPanel = nullptr;
    engine::Text* name = nullptr;
    engine::InputField* chatText = nullptr;
    GameObject* mio = nullptr;
    GameObject* post = nullptr;
    {
        engine::BuildScope scope;
        auto* playerGo = GameObject::Create("Player");
        playerGo->tag = "Player";
        playerGo->AddComponent<engine::CapsuleCollider>();
        player = playerGo->AddComponent<Player>();
        // Starts well away from both triggers, so that entering them is a step of its own.
        playerGo->transform()->SetPosition({20, 0, 0});

        mio = GameObject::Create("Mio");
        mio->tag = "NPC";
        auto* zone = mio->AddComponent<engine::BoxCollider>();
        zone->isTrigger = true;
        // Centred on the origin, the zone reaches 1.5 to each side, so the later position x = 0.5
        // lies inside and x = 20 outside.
        zone->size = {3, 3, 3};
        post = GameObject::Create("Signpost");  // a trigger of an object that is no character
        post->AddComponent<engine::BoxCollider>()->isTrigger = true;
        post->transform()->SetPosition({-10, 0, 0});

        auto* ui = GameObject::Create("UI");
        npcPanel = GameObject::Create("NpcPanel", ui->transform());
        chatPanel = GameObject::Create("ChatPanel", ui->transform());
        auto* nameGo = GameObject::Create("Name", chatPanel->transform());
        name = nameGo->AddComponent<engine::Text>();
        chatText = GameObject::Create("ChatText", chatPanel->transform())->AddComponent<engine::InputField>();
        npc = ui->AddComponent<NPCCollider>();
        npc->npcPanel = npcPanel;
        npc->chatPanel = chatPanel;
        npc->chatPanelNameText = nameGo;
        npc->chatText = chatText;
        caption = GameObject::Create("Caption", ui->transform())->AddComponent<NPCText>();
        caption->gameObject()->AddComponent<engine::Text>();
    }
    app.Step(0.05);
    // The test wires the panels but not the player; the script has to find it by itself.
    EXPECT_EQ(npc->player.get(), player);
    EXPECT_FALSE(chatPanel->activeSelf());
    EXPECT_FALSE(npcPanel->activeSelf());

    player->transform()->SetPosition({-10, 0, 0});
    app.Step(0.05);
    // The player now stands in the signpost's trigger, which lacks the NPC tag and must be
    // ignored.
    EXPECT_FALSE(player->isInTrigger);

    engine::LogCapture log;
    player->transform()->SetPosition({0.5f, 0, 0});
    app.Step(0.05);
    // A further frame lets the panel and the caption follow the contact found in the frame before.
    app.Step(0.02);
    ASSERT_TRUE(player->isInTrigger);
    EXPECT_EQ(player->triggerNPCObject.get(), mio);
    EXPECT_EQ(log.CountContaining("Mio"), 1);
    EXPECT_TRUE(npcPanel->activeSelf());
    EXPECT_EQ(name->text, "Mio");
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text, "Mio");

    engine::Input::PressKey(engine::KeyCode::F);
    app.Step(0.02);
    engine::Input::ReleaseKey(engine::KeyCode::F);
    EXPECT_TRUE(chatPanel->activeSelf());
    EXPECT_FALSE(npcPanel->activeSelf());
    EXPECT_TRUE(player->isChatting);
    EXPECT_TRUE(chatText->isFocused());
    // Focus is taken away first, otherwise the Return check below would pass without the key doing
    // anything.
    chatText->DeactivateInputField();
    app.Step(0.02);
    EXPECT_FALSE(npcPanel->activeSelf());  // not while the chat is open
    engine::Input::PressKey(engine::KeyCode::Return);
    app.Step(0.02);
    engine::Input::ReleaseKey(engine::KeyCode::Return);
    EXPECT_TRUE(chatText->isFocused());

    engine::Input::PressKey(engine::KeyCode::Escape);
    app.Step(0.02);
    engine::Input::ReleaseKey(engine::KeyCode::Escape);
    app.Step(0.02);
    // The player has not moved out of the zone; Escape alone ends the encounter and clears the
    // flag.
    EXPECT_FALSE(player->isInTrigger);
    EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::visible);
    EXPECT_FALSE(chatPanel->activeSelf());
    EXPECT_FALSE(npcPanel->activeSelf());
    EXPECT_FALSE(player->isChatting);

    // Leaving clears the character; coming back finds it again.
    player->transform()->SetPosition({20, 0, 0});
    app.Step(0.05);
    EXPECT_FALSE(player->triggerNPCObject);
    // Going out and in again produces a fresh entry, which must bring the flag and the panel back
    // after Escape cleared them.
    player->transform()->SetPosition({0, 0, 0});
    app.Step(0.05);
    app.Step(0.02);
    EXPECT_TRUE(player->isInTrigger);
    EXPECT_TRUE(npcPanel->activeSelf());
}
