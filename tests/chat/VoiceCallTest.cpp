#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CallRig.h"
#include "engine/Debug.h"
#include "engine/Permission.h"
#include "engine/Screen.h"
#include "engine/Toast.h"

namespace fs = std::filesystem;

TEST(VoiceCall, EachUtteranceOfARealVoiceIsHeardUploadedAndAnsweredWithListeningPaused) {
    auto voice = AudioFixture("audio/voice0000.mp3");
    if (!voice) GTEST_SKIP() << "set PARLORA_FIXTURES to the shared fixtures folder";
    CallRig rig;
    rig.Answer("你好", "嗯");
    auto clip = DecodeFile(*voice);
    ASSERT_TRUE(clip);
    std::vector<float> heard;
    for (int i = 0; i < clip->samples(); ++i) heard.push_back(clip->data()[static_cast<std::size_t>(i * clip->channels())]);
    const std::vector<float> once = heard;
    heard.resize(heard.size() + static_cast<std::size_t>(2 * clip->frequency()), 0.0f);
    heard.insert(heard.end(), once.begin(), once.end());
    heard.resize(heard.size() + static_cast<std::size_t>(2 * clip->frequency()), 0.0f);
    rig.Microphone()->SetInput(heard, clip->frequency());

    EXPECT_TRUE(VadPlugin::rendoBridge);  // connected at start-up, not yet listening
    EXPECT_FALSE(rig.Plugin().listening());
    rig.phone->_phoneBtn->Click();
    EXPECT_EQ(rig.dialog->messageText->text, "是否接通竖屏通话？");
    rig.Confirm();
    EXPECT_TRUE(VadPlugin::isVading);
    EXPECT_TRUE(rig.Plugin().listening());
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::Portrait);
    EXPECT_FALSE(rig.chatCanvas->activeSelf());
    EXPECT_TRUE(rig.portraitCanvas->activeSelf());
    EXPECT_TRUE(rig.PortraitChild("TalkPanel")->activeSelf());
    EXPECT_FALSE(rig.PortraitChild("ChatPanel")->activeSelf());

    int listeningShown = 0;
    bool unpausedTurn = false;
    std::string last;
    const double total = heard.size() / static_cast<double>(clip->frequency()) + 1.0;
    for (double t = 0; t < total; t += 1.0 / 60) {
        rig.app.Step(1.0 / 60);
        if (rig.talkMessage->text == "正在听..." && last != "正在听...") ++listeningShown;
        last = rig.talkMessage->text;
        if (rig.hub->isChatting && !rig.Plugin().paused()) unpausedTurn = true;
    }
    EXPECT_EQ(listeningShown, 2);
    EXPECT_FALSE(unpausedTurn);
    ASSERT_EQ(rig.server.Count(kSttPath), 2);
    for (const auto& upload : rig.server.Requests(kSttPath)) {
        EXPECT_EQ(upload.Part("format")->data, "wav");
        auto wav = engine::AudioClip::DecodeWav(std::vector<std::uint8_t>(upload.Part("file")->data.begin(), upload.Part("file")->data.end()));
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->frequency(), 16000);
        EXPECT_NEAR(wav->length(), clip->length() + 0.8f, 0.4f);
    }
    EXPECT_EQ(rig.server.Count(kTextPath), 2);
    EXPECT_FALSE(rig.hub->isChatting);
    EXPECT_TRUE(fs::is_empty(rig.Plugin().RecordingFolder()));  // every recording deleted after upload

    // Hang-up: listening ends, the screen sleeps again and turns back.
    rig.talk->_hangupBtn->Click();
    EXPECT_EQ(rig.dialog->messageText->text, "是否挂断通话？");
    rig.Confirm();
    EXPECT_FALSE(VadPlugin::isVading);
    EXPECT_FALSE(rig.Plugin().listening());
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::SleepTimeout::SystemSetting);
    EXPECT_TRUE(rig.chatCanvas->activeSelf());
    EXPECT_FALSE(rig.portraitCanvas->activeSelf());
    EXPECT_FALSE(rig.PortraitChild("TalkPanel")->activeSelf());
    EXPECT_TRUE(rig.PortraitChild("ChatPanel")->activeSelf());
}

TEST(VoiceCall, ARefusedMicrophoneToastsUntilGrantedThenTheDialogOpensByItself) {
    CallRig rig;
    rig.Microphone()->SetInput(std::vector<float>(16000, 0.0f), 16000);
    auto& permissions = rig.Permissions();
    permissions.granted.clear();
    permissions.refused.insert(engine::Permission::Microphone);
    rig.phone->_phoneBtn->Click();
    EXPECT_EQ(permissions.requested, std::vector<std::string>{engine::Permission::Microphone});
    rig.app.RunFor(0.1);
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    rig.phone->_phoneBtn->Click();
    EXPECT_EQ(engine::Toast::Last(), "未允许麦克风权限，该功能无法使用，请前往系统设置打开");
    EXPECT_EQ(permissions.requested.size(), 1u);  // not asked again
    permissions.Grant(engine::Permission::Microphone);
    rig.app.Step(0.02);
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_FALSE(rig.phone->isPermissionRequested);

    // Already granted: one click shows the dialog, asking nothing.
    rig.dialog->Hide();
    rig.phone->_phoneBtn->Click();
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(permissions.requested.size(), 1u);
}

TEST(VoiceCall, ACallDuringATurnPausesAtOnceAndNoCallOpensWithoutPluginOrMicrophone) {
    CallRig rig;
    rig.Answer("", "好的");
    // No microphone: the call does not open.
    rig.phone->_phoneBtn->Click();
    rig.Confirm();
    EXPECT_EQ(engine::Toast::Last(), "语音通话不可用：未找到麦克风");
    EXPECT_FALSE(VadPlugin::isVading);

    rig.Microphone()->SetInput(std::vector<float>(16000, 0.0f), 16000);
    rig.input->Type("你好");
    rig.send->Click();
    ASSERT_TRUE(rig.hub->isChatting);
    rig.phone->_phoneBtn->Click();
    rig.Confirm();
    EXPECT_TRUE(VadPlugin::isVading);
    EXPECT_TRUE(rig.Plugin().paused());
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.hub->isChatting; }));
    EXPECT_FALSE(rig.Plugin().paused());
    VadPlugin::StopRecord();
    rig.rotate->SetLandscape();

    // No plugin: Init finds no bridge, and the call does not open.
    auto missing = std::make_shared<engine::IVoiceActivity::Listener>();
    missing->available = false;
    engine::Services::Set<engine::IVoiceActivity>(missing);
    VadPlugin::Init();
    EXPECT_FALSE(VadPlugin::rendoBridge);
    rig.phone->_phoneBtn->Click();
    rig.Confirm();
    EXPECT_EQ(engine::Toast::Last(), "语音通话不可用：未连接语音检测插件");
    EXPECT_FALSE(VadPlugin::isVading);

    // A plugin that fails: the start-up logs it and goes on.
    engine::LogCapture log;
    auto failing = std::make_shared<engine::IVoiceActivity::Listener>();
    failing->failing = true;
    engine::Services::Set<engine::IVoiceActivity>(failing);
    engine::GameObject::Create("UIManager2")->AddComponent<UIManager>();
    EXPECT_EQ(log.Count("VadPlugin Init failed: The voice-activity plugin failed to start"), 1);
    EXPECT_FALSE(VadPlugin::rendoBridge);
}

TEST(VoiceCall, TheReceiverShowsListeningOncePerOnsetAndRefusesPathsOutsideThePluginsFolder) {
    CallRig rig;
    engine::LogCapture log;
    VadPlugin::isVading = true;
    auto* receiver = engine::GameObject::Find("VadReceiver")->GetComponent<VadReceiver>();
    int shown = 0;
    for (const char* report : {"1", "1", "0", "1"}) {
        rig.talkMessage->text = "";
        receiver->OnVad(report);
        if (rig.talkMessage->text == "正在听...") ++shown;
    }
    EXPECT_EQ(shown, 2);

    std::string outside = rig.app.dataPath() + "/secret.wav";
    { std::ofstream(outside) << "keep"; }
    fs::create_directories(VadPlugin::RecordingFolder());
    std::string sneaky = VadPlugin::RecordingFolder() + "/../secret.wav";
    for (const std::string& path : {outside, sneaky, std::string("/etc/passwd")}) receiver->OnResult(path);
    rig.app.RunFor(0.3);
    EXPECT_EQ(rig.server.Count(kSttPath), 0);
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(log.CountContaining("refused a recording outside the plugin's folder"), 3);
}
