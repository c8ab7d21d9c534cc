// The viewer's dance side: picked files copied into the motion folder, motions played on the
// current character and the first-person figure with their music, and the stop that ends both.
#include <gtest/gtest.h>

#include <filesystem>

#include "../motion/PlayerTestSupport.h"
#include "AudioWriter.h"
#include "ModelFixtures.h"
#include "VmdWriter.h"
#include "ViewerRig.h"
#include "character/FilePicker.h"
#include "engine/Application.h"
#include "engine/File.h"
#include "engine/Time.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/Texture2D.h"
#include "model/PMXModelLoader.h"
#include "shell/MD5Util.h"

namespace fs = std::filesystem;
using namespace viewer_test;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Keeps the calls as words in one list, so that tests can compare their order as well as their
// number.
struct RecordingPerspective : PerspectScriptBase {
    std::vector<std::string> calls;
    void SwitchToPerspFirstMode() override { calls.push_back("first"); }
    void SwitchToPerspFixMode() override { calls.push_back("fix"); }
    void EnableSwitchButton(bool enable) override { calls.push_back(enable ? "enable" : "disable"); }
};

// Collects the paths the viewer reports, with motions and music kept apart.
struct RecordingDetail : DanceDetailPanelBase {
    std::vector<std::string> motions, musics;
    void updateNpcDanceModelPath(const std::string& p) override { motions.push_back(p); }
    void updateDanceMusicPath(const std::string& p) override { musics.push_back(p); }
};

// The viewer rig with a play-button image, a music source, a first-person figure and a current
// character, both hand-built humanoids standing away from the origin.
struct DanceRig : ViewerRig {
    player_test::HandBuiltModel npc, first;
    engine::Image* playImage = nullptr;
    engine::AudioSource* music = nullptr;
    RecordingPerspective* perspective = nullptr;
    RecordingDetail* detail = nullptr;

    DanceRig() {
        {
            // This scope closes with the inner block, before the character is made and before the
            // first frame runs. The viewer's fields and the first-person figure are therefore in
            // place by then.
            engine::BuildScope scope;
            first = player_test::MakeHumanoid();
            first.root->name = "FirstPerson";
            // Both figures get a position and a turn of their own away from the origin; otherwise
            // the duet's move there and back could not be told from standing still.
            first.root->transform()->SetPositionAndRotation({0.5f, 0, 1.5f}, Quaternion::Euler(0, 180, 0));
            npcs->firstPerson = first.root;
            templateNpc->transform()->SetPositionAndRotation({-0.3f, 0, 0.7f}, Quaternion::Euler(0, 90, 0));
            playImage = Widget<engine::Image>(viewer->gameObject(), "PlayMotion");
            music = viewer->gameObject()->AddComponent<engine::AudioSource>();
            viewer->m_playMotion = playImage;
            viewer->motionAudioSource = music;
            perspective = Widget<RecordingPerspective>(viewer->gameObject(), "Perspect");
            detail = Widget<RecordingDetail>(viewer->gameObject(), "Detail");
            viewer->perspectScript = perspective;
            viewer->_danceDetailPanel = detail;
        }
        npc = player_test::MakeHumanoid();
        npc.root->transform()->SetPositionAndRotation({-0.3f, 0, 0.7f}, Quaternion::Euler(0, 90, 0));
        // The current character is a global, so each rig points it at its own model.
        GlobalNPCScript::chattingNPC = npc.root;
        // The picker's queue is shared by the whole process. It is emptied here and again in the
        // destructor, so that unused answers do not reach the next test.
        FilePicker::Clear();
        app.Step(1.0 / 60);
    }
    ~DanceRig() { FilePicker::Clear(); }

    std::string Dir() const { return engine::Application::persistentDataPath() + "/in"; }
    // A motion that turns the left elbow over `frames` motion frames.
    std::string ShortMotion(const std::string& name, int frames) const {
        fs::create_directories(Dir());
        VmdWriter w;
        w.bones.push_back(VmdWriter::BoneKey("左ひじ", 0));
        // The quaternion is a 60 degree turn about z, as sin 30° is 0.5. The last key sets the
        // length: at the 30 frames a second of MMD motions, 15 frames last half a second.
        w.bones.push_back(VmdWriter::BoneKey("左ひじ", frames, {}, {0, 0, 0.5f, 0.8660254f}));
        return w.Save(Dir() + "/" + name);
    }
    std::string Tone(const std::string& name, double seconds) const {
        fs::create_directories(Dir());
        // The bytes follow the name: `.wav` or `.WAV` anywhere in it gives WAV data, and any other
        // spelling gives MP3 data.
        const auto bytes = name.find(".wav") != std::string::npos || name.find(".WAV") != std::string::npos
                               ? EncodeToneWav(seconds)
                               : EncodeToneMp3(seconds);
        engine::File::WriteAllBytes(Dir() + "/" + name, bytes);
        return Dir() + "/" + name;
    }
    bool Playing() const { return viewer->isMotionPlaying; }
    // Null when the button has no sprite. Tests compare the pointer with what Resources::Load
    // returns, so they need the same texture object, not an equal picture.
    std::shared_ptr<engine::Texture2D> Shown() const { return playImage->sprite ? playImage->sprite->texture() : nullptr; }
};

// Returns an empty string when there is no animator or no controller, so a comparison fails
// without a crash.
std::string ControllerName(GameObject* npc) {
    auto* animator = npc->GetComponent<engine::Animator>();
    return animator && animator->runtimeAnimatorController() ? animator->runtimeAnimatorController()->name : "";
}

}  // namespace

// The real dance and its music on the real model: each picked once into its own wrapper folder,
// the bones move and the music plays until the button stops both.
TEST(ViewerDance, RealPairOnRealModel) {
    PARLORA_REQUIRE_FIXTURE(modelFile, "models/school-uniform/School Uniform Miku.pmx");
    PARLORA_REQUIRE_FIXTURE(motionFile, "motions/wavefile/wavefile_v2.vmd");
    PARLORA_REQUIRE_FIXTURE(musicFile, "motions/wavefile/wavefile_short.mp3");
    DanceRig rig;
    // Loading a model is a coroutine, so a separate object hosts it; the test steps frames until
    // `finished` is set and then reads the result.
    auto* host = GameObject::Create("Host")->AddComponent<player_test::TaskHost<engine::Transform*>>();
    host->StartCoroutine(host->Run([modelFile] { return PMXModelLoader::LoadPMXModel(modelFile, nullptr); }));
    ASSERT_TRUE(rig.app.RunUntil([&] { return host->finished; }, 60));
    engine::Transform* model = host->result.value_or(nullptr);
    ASSERT_NE(model, nullptr);
    // Replaces the hand-built character the rig has just installed, so the picked motion gets its
    // player on the real model.
    GlobalNPCScript::chattingNPC = model->gameObject();

    const std::string md5 = MD5Util::GetFileMD5(motionFile);
    // The wrapper folder is named after the MD5 of the content and the file name, so the same file
    // leads to the same path at each pick.
    const std::string expected = GlobalNPCScript::GetMotionDir() + "/" + md5 + "-wavefile_v2.vmd/wavefile_v2.vmd";
    for (int pick = 0; pick < 2; ++pick) {
        FilePicker::Enqueue(std::vector<std::string>{motionFile});
        rig.viewer->OnOpenMotionClicked();
        ASSERT_TRUE(rig.app.RunUntil([&] { return rig.viewer->motionPath == expected; }, 5));
    }
    int folders = 0;
    // The comparison adds 1 for a folder that matches and 0 otherwise; two picks of one file must
    // leave a single folder.
    for (const auto& e : fs::directory_iterator(GlobalNPCScript::GetMotionDir())) folders += e.path().filename().string().ends_with("-wavefile_v2.vmd");
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(rig.detail->motions.back(), expected);
    FilePicker::Enqueue(std::vector<std::string>{musicFile});
    rig.viewer->OnOpenMotionMusicClicked();
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.viewer->musicPath.empty(); }, 5));
    EXPECT_EQ(rig.detail->musics.back(), rig.viewer->musicPath);
    EXPECT_TRUE(rig.viewer->musicPath.ends_with("-wavefile_short.mp3/wavefile_short.mp3"));

    // Picking the motion has already put a player on the model, before the button is pressed.
    auto* player = rig.viewer->vmdPlayer.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->gameObject(), model->gameObject());
    rig.viewer->MotionPlayOrStopAsync();
    // Waits for the dance flag, the player and the music together, since one being set does not
    // prove the others.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing() && player->IsPlaying && rig.music->isPlaying(); }, 30));
    EXPECT_EQ(rig.Shown(), engine::Resources::Load<engine::Texture2D>("Images/stop"));
    EXPECT_FALSE(rig.viewer->isDoubleDance);
    std::vector<std::pair<engine::Transform*, Quaternion>> before;
    // Casts the numbers 0 to 60 to bone names. Bones this model lacks come back null and are
    // skipped, and the rotations of the others are kept for comparison.
    for (int b = 0; b < 61; ++b)
        if (engine::Transform* t = player->humanBoneTransformDictionary.Get(static_cast<RendoVMDReader::BoneNames>(b)))
            before.push_back({t, t->rotation()});
    ASSERT_FALSE(before.empty());
    rig.app.RunFor(3.0);
    float moved = 0;
    for (const auto& [t, q] : before) moved = std::max(moved, player_test::AngleBetween(q, t->rotation()));
    // The largest turn among the bones is what counts, as some may hold still in these three
    // seconds.
    EXPECT_GT(moved, 5.0f);
    // Three seconds at 30 frames a second come to about 90 frames, so 30 leaves room for a slow
    // start.
    EXPECT_GT(player->FrameNumber, 30);

    // The same method as above: with a dance running it stops instead of starting.
    rig.viewer->MotionPlayOrStopAsync();
    rig.app.Step(1.0 / 60);
    EXPECT_FALSE(rig.Playing());
    EXPECT_FALSE(player->IsPlaying);
    EXPECT_FALSE(rig.music->isPlaying());
    // After the stop the animator is back on its default controller.
    EXPECT_EQ(ControllerName(model->gameObject()), "Act_Default");
    EXPECT_EQ(rig.Shown(), engine::Resources::Load<engine::Texture2D>("Images/play"));
}

// A short motion ends the dance by itself and cuts the longer music; the paths stay, so the button
// plays it again.
TEST(ViewerDance, ShortMotionEndsAndCutsTheMusic) {
    DanceRig rig;
    // The motion lasts half a second and the tone six, so it is clear which of the two ends the
    // dance.
    rig.viewer->LoadAndPlayMotion(rig.ShortMotion("short.vmd", 15), rig.Tone("long.wav", 6.0));
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing() && rig.music->isPlaying(); }, 10));
    const float started = engine::Time::time();
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.Playing(); }, 10));
    // Measured in engine time. Less than two seconds rules out that the dance waited for the six
    // second tone.
    EXPECT_LT(engine::Time::time() - started, 2.0f);
    EXPECT_FALSE(rig.music->isPlaying());
    EXPECT_FALSE(rig.viewer->motionPath.empty());
    rig.viewer->MotionPlayOrStopAsync();
    EXPECT_TRUE(rig.app.RunUntil([&] { return rig.Playing() && rig.music->isPlaying(); }, 10));
}

// Both figures dance at the origin with the perspective locked; the stop puts both back and
// unlocks it, once.
TEST(ViewerDance, DuetMovesBothFiguresAndBack) {
    DanceRig rig;
    // Loading the first-person motion does not start it. The call below starts both, and having a
    // motion for both figures is what makes the dance a duet.
    rig.viewer->LoadVMDMotionFirstPerson(rig.ShortMotion("first.vmd", 600));
    // 600 frames are 20 seconds, so neither motion ends by itself during the checks. The empty
    // music path means a dance without sound.
    rig.viewer->LoadAndPlayMotion(rig.ShortMotion("npc.vmd", 600), "");
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing(); }, 10));
    EXPECT_TRUE(rig.viewer->isDoubleDance);
    // The order matters: the switch button is locked before the view changes, and the stop below
    // unlocks it before going back to the fixed view.
    EXPECT_EQ(rig.perspective->calls, (std::vector<std::string>{"disable", "first"}));
    EXPECT_LT(rig.first.root->transform()->position().magnitude(), 1e-5f);
    EXPECT_LT(rig.npc.root->transform()->position().magnitude(), 1e-5f);
    // The dance flag alone does not show that the players run, so both are waited for before the
    // stop is tested.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.viewer->vmdPlayerFirstPerson->IsPlaying && rig.viewer->vmdPlayer->IsPlaying; }, 10));

    rig.viewer->MotionPlayOrStopAsync();
    rig.app.Step(1.0 / 60);
    EXPECT_FALSE(rig.Playing());
    EXPECT_FALSE(rig.viewer->isDoubleDance);
    EXPECT_FALSE(rig.viewer->vmdPlayerFirstPerson->IsPlaying);
    EXPECT_EQ(rig.perspective->calls, (std::vector<std::string>{"disable", "first", "enable", "fix"}));
    // The figures return to the places the rig gave them, and the character's turn of 90 degrees
    // comes back too.
    EXPECT_LT((rig.first.root->transform()->position() - Vector3(0.5f, 0, 1.5f)).magnitude(), 1e-5f);
    EXPECT_LT((rig.npc.root->transform()->position() - Vector3(-0.3f, 0, 0.7f)).magnitude(), 1e-5f);
    EXPECT_LT(player_test::AngleBetween(rig.npc.root->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
    // A second stop moves nobody.
    rig.npc.root->transform()->SetPosition({2, 0, 2});
    // With no dance running, the places remembered from the duet must not be applied again, or a
    // character that has since moved to (2, 0, 2) would jump back to (-0.3, 0, 0.7).
    rig.viewer->StopMotion();
    EXPECT_LT((rig.npc.root->transform()->position() - Vector3(2, 0, 2)).magnitude(), 1e-5f);
}

// A first-person motion alone dances without the duet form.
TEST(ViewerDance, FirstPersonAloneIsNoDuet) {
    DanceRig rig;
    rig.viewer->LoadVMDMotionFirstPerson(rig.ShortMotion("first.vmd", 600));
    rig.viewer->MotionPlayOrStopAsync();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing() && rig.viewer->vmdPlayerFirstPerson->IsPlaying; }, 10));
    EXPECT_FALSE(rig.viewer->isDoubleDance);
    // Without a duet the view is left alone: it is neither locked nor switched.
    EXPECT_TRUE(rig.perspective->calls.empty());
}

// Nothing loaded stays idle; a motion that cannot be read ends its dance; without a current
// character a load keeps the path and adds no player.
TEST(ViewerDance, NothingOrUnreadableStaysIdle) {
    DanceRig rig;
    // With no path loaded the button has nothing to start, and half a second of frames must not
    // change that.
    rig.viewer->MotionPlayOrStopAsync();
    rig.app.RunFor(0.5);
    EXPECT_FALSE(rig.Playing());

    rig.viewer->LoadAndPlayMotion(rig.Dir() + "/missing.vmd", "");
    rig.app.RunFor(1.0);
    EXPECT_FALSE(rig.Playing());
    // The button image must show play again as well, not just the flag be cleared.
    EXPECT_EQ(rig.Shown(), engine::Resources::Load<engine::Texture2D>("Images/play"));

    GlobalNPCScript::chattingNPC = nullptr;
    // Counted before the load, so that the comparison shows whether a player was added to the
    // character who is no longer current.
    const auto players = rig.npc.root->GetComponents<RendoVMDPlayer>().size();
    rig.viewer->LoadVMDMotion("kept.vmd");
    EXPECT_EQ(rig.viewer->motionPath, "kept.vmd");
    EXPECT_EQ(rig.npc.root->GetComponents<RendoVMDPlayer>().size(), players);
}

// A new load replaces the figure's player: the old motion's end no longer stops the new dance.
TEST(ViewerDance, NewLoadStopsThePreviousPlayer) {
    DanceRig rig;
    // 20 frames are about two thirds of a second, while the 900 of the second motion are 30
    // seconds.
    rig.viewer->LoadAndPlayMotion(rig.ShortMotion("short.vmd", 20), "");
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing() && rig.viewer->vmdPlayer->IsPlaying; }, 10));
    // Kept for its address alone; it is compared below and not dereferenced after the new load.
    RendoVMDPlayer* old = rig.viewer->vmdPlayer.get();
    rig.viewer->StopMotion();
    rig.viewer->LoadAndPlayMotion(rig.ShortMotion("long.vmd", 900), "");
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing(); }, 10));
    EXPECT_NE(rig.viewer->vmdPlayer.get(), old);
    // Two seconds go well past the point where the first motion would have ended, so a leftover
    // end signal would have stopped the new dance by now.
    rig.app.RunFor(2.0);
    EXPECT_TRUE(rig.Playing());
    // The previous player component is gone from the character and not merely idle.
    EXPECT_EQ(rig.npc.root->GetComponents<RendoVMDPlayer>().size(), 1u);
    // The button during a dance only stops; so does a load-and-play without a stop first.
    rig.viewer->LoadAndPlayMotion(rig.viewer->motionPath, "");
    rig.app.Step(1.0 / 60);
    EXPECT_FALSE(rig.Playing());
}

// Music ending in ".mp3" in any case decodes as MPEG, anything else as WAV; unreadable music is
// logged and the dance goes on.
TEST(ViewerDance, MusicTypeByExtension) {
    // The last case holds MP3 bytes under a `.wav` name: the extension picks the WAV decoder,
    // which cannot read them, so there is no music.
    struct Case {
        const char* name;
        bool mp3Bytes;
        bool plays;
    } cases[] = {{"a.Mp3", true, true}, {"b.MP3", true, true}, {"c.wav", false, true}, {"d.wav", true, false}};
    for (const auto& c : cases) {
        // A new rig for each case, so that music and toasts from one do not carry over to the
        // next.
        DanceRig rig;
        engine::LogCapture log;
        fs::create_directories(rig.Dir());
        engine::File::WriteAllBytes(rig.Dir() + "/" + c.name, c.mp3Bytes ? EncodeToneMp3(3.0) : EncodeToneWav(3.0));
        rig.viewer->LoadAndPlayMotion(rig.ShortMotion("m.vmd", 300), rig.Dir() + "/" + c.name);
        // The dance has to start in all four cases, the one with unreadable music included.
        ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing(); }, 10)) << c.name;
        EXPECT_EQ(rig.music->isPlaying(), c.plays) << c.name;
        EXPECT_EQ(log.Contains("dance music could not be read"), !c.plays) << c.name;
    }
}

// The pickers' refusals, and an upper-case ".VMD" accepted.
TEST(ViewerDance, PickerRefusals) {
    DanceRig rig;
    const std::string motion = rig.ShortMotion("UP.VMD", 10);
    // A missing answer and an empty selection are refused alike. Neither `x.txt` nor `none.vmd` is
    // created, yet they give different toasts: the extension is judged before the file is looked
    // for.
    struct Case {
        FilePicker::Answer answer;
        bool music;
        std::string toast;
    } cases[] = {
        {std::nullopt, false, "选择本地动作文件失败"},
        {std::vector<std::string>{}, false, "选择本地动作文件失败"},
        {std::vector<std::string>{rig.Dir() + "/x.txt"}, false, "只支持加载后缀为vmd的动作文件"},
        {std::vector<std::string>{rig.Dir() + "/none.vmd"}, false, "加载文件不存在"},
        {std::nullopt, true, "选择本地音频文件失败"},
        {std::vector<std::string>{rig.Dir() + "/x.ogg"}, true, "只支持加载后缀为wav的音频文件"},
    };
    for (const auto& c : cases) {
        FilePicker::Enqueue(c.answer);
        if (c.music) rig.viewer->OnOpenMotionMusicClicked();
        else rig.viewer->OnOpenMotionClicked();
        EXPECT_TRUE(rig.app.RunUntil([&] { return rig.ToastCount(c.toast) > 0; }, 2)) << c.toast;
    }
    // Nothing from the six refused picks may have been stored as a path.
    EXPECT_TRUE(rig.viewer->motionPath.empty());
    EXPECT_TRUE(rig.viewer->musicPath.empty());
    // The last two cases used the music picker, so its title is the latest; the motion picker
    // opened below has another one.
    EXPECT_EQ(FilePicker::Shown().back().title, "Load Files and Folders");
    FilePicker::Enqueue(std::vector<std::string>{motion});
    rig.viewer->OnOpenMotionClicked();
    // The extension is compared without regard to case, but the copy and its folder keep the
    // spelling of the picked file.
    EXPECT_TRUE(rig.app.RunUntil([&] { return rig.viewer->motionPath.ends_with("-UP.VMD/UP.VMD"); }, 2));
    EXPECT_EQ(FilePicker::Shown().back().title, "LoadDance");
}
