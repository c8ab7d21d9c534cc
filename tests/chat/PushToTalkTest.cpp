#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "VoiceRig.h"
#include "chat/AudioScript.h"
#include "chat/RecordBtnScript.h"
#include "chat/SignalManager.h"
#include "engine/Base64.h"
#include "engine/Debug.h"
#include "engine/EventTrigger.h"
#include "engine/Toast.h"
#include "engine/Transform.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

float Rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to && i < v.size(); ++i) sum += v[i] * v[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from))));
}

struct PushToTalk : VoiceRig {
    RecordBtnScript* button = nullptr;
    engine::EventTrigger* trigger = nullptr;
    GameObject* recordingPanel = nullptr;
    engine::Text* countdownText = nullptr;
    engine::Text* label = nullptr;

    PushToTalk() {
        {
            engine::BuildScope scope;
            Build();
        }
        trigger = button->GetComponent<engine::EventTrigger>();
    }
    void Build() {
        auto* go = GameObject::Create("RecordButton");
        label = GameObject::Create("Text", go->transform())->AddComponent<engine::Text>();
        button = go->AddComponent<RecordBtnScript>();
        button->chatSample = hub;
        recordingPanel = GameObject::Create("RecordingPanel");
        recordingPanel->SetActive(false);
        button->recordingPanel = recordingPanel;
        countdownText = GameObject::Create("Countdown")->AddComponent<engine::Text>();
        button->countdownText = countdownText;
    }
};

}  // namespace

TEST(PushToTalk, ARealVoiceHeldThreeSecondsBecomesA30sWavAnMp3UploadAndATurn) {
    auto voice = AudioFixture("audio/voice0000.mp3");
    if (!voice) GTEST_SKIP() << "set PARLORA_FIXTURES to the shared fixtures folder";
    PushToTalk rig;
    rig.Answer("你好", "嗯");
    ASSERT_TRUE(rig.Microphone()->SetInputFile(*voice));
    auto source = DecodeFile(*voice);
    ASSERT_TRUE(source);
    ASSERT_LT(source->length(), 3.0f);

    ASSERT_TRUE(rig.trigger);
    rig.trigger->PointerDown();
    EXPECT_TRUE(rig.button->recording);
    EXPECT_TRUE(rig.recordingPanel->activeSelf());
    EXPECT_EQ(rig.label->text, "松开结束");
    EXPECT_EQ(rig.input->text(), "开始录音...");
    rig.app.Step(1.0 / 60);
    EXPECT_EQ(rig.countdownText->text, "剩余时间: 30");
    rig.app.RunFor(3.0);
    rig.trigger->PointerUp();
    EXPECT_FALSE(rig.button->recording);
    EXPECT_FALSE(rig.recordingPanel->activeSelf());
    EXPECT_EQ(rig.label->text, "按住说话");
    EXPECT_EQ(rig.countdownText->text, "");

    // The recording keeps its 30 s at 8000 Hz: the resampled voice, then silence.
    auto clip = rig.hub->m_VoiceInputs->recording;
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->samples(), 30 * 8000);
    const std::size_t voiceEnd = static_cast<std::size_t>(source->length() * 8000);
    EXPECT_GT(Rms(clip->data(), 0, voiceEnd), 0.01f);
    EXPECT_EQ(Rms(clip->data(), voiceEnd + 400, clip->data().size()), 0.0f);
    std::string wav = rig.app.dataPath() + "/check.wav";
    ASSERT_TRUE(AudioScript::SaveWavFile(clip, wav));
    EXPECT_EQ(fs::file_size(wav), 480044u);

    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(kSttPath) == 1; }));
    auto upload = rig.server.Last(kSttPath);
    EXPECT_EQ(upload.Part("format")->data, "mp3");
    const std::string name = upload.Part("file")->filename;
    ASSERT_GT(name.size(), 10u);
    EXPECT_EQ(name.substr(0, 6), "voice-");
    EXPECT_EQ(name.substr(name.size() - 4), ".mp3");
    EXPECT_TRUE(std::all_of(name.begin() + 6, name.end() - 4, ::isdigit)) << name;
    const std::string& mp3 = upload.Part("file")->data;
    auto decoded = engine::AudioClip::DecodeMp3(std::vector<std::uint8_t>(mp3.begin(), mp3.end()));
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->length(), 30.0f, 0.3f);
    EXPECT_GT(Rms(decoded->data(), 0, voiceEnd), 0.01f);
    EXPECT_LT(Rms(decoded->data(), 4 * 8000, 29 * 8000), 0.001f);

    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(kTextPath) == 1; }));
    EXPECT_EQ(rig.server.Last(kTextPath).Json()->at("query"), "你好");
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.hub->isChatting; }, 10));
    for (const auto& entry : fs::directory_iterator(rig.app.dataPath()))
        EXPECT_NE(entry.path().filename().string().substr(0, 6), "voice-") << entry.path();
}

TEST(PushToTalk, TheCountdownEndsAt30sRoundsHalvesToEvenAndTurnsBlockPressesButNotReleases) {
    PushToTalk rig;
    rig.Answer("", "嗯");
    rig.Microphone()->SetInput(std::vector<float>(8000, 0.1f), 8000);

    // Rounded halves go to the even number.
    rig.trigger->PointerDown();
    for (auto [left, shown] : {std::pair{2.5f, "剩余时间: 2"}, std::pair{3.5f, "剩余时间: 4"}}) {
        rig.button->countdown = left + 1.0f / 60;
        rig.app.Step(1.0 / 60);
        EXPECT_EQ(rig.countdownText->text, shown);
    }
    rig.button->countdown = 30.0f;

    // Held past 30 s: stopped and uploaded once; the late release does nothing more.
    rig.app.RunFor(30.5);
    EXPECT_FALSE(rig.button->recording);
    rig.trigger->PointerUp();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(kSttPath) == 1; }));
    rig.app.RunFor(0.5);
    EXPECT_EQ(rig.server.Count(kSttPath), 1);

    // During a turn a press does nothing; a release still ends a recording under way.
    rig.hub->isChatting = true;
    rig.trigger->PointerDown();
    EXPECT_FALSE(rig.button->recording);
    rig.hub->isChatting = false;
    rig.trigger->PointerDown();
    rig.hub->isChatting = true;
    rig.trigger->PointerUp();
    EXPECT_FALSE(rig.button->recording);
    EXPECT_FALSE(engine::Microphone::IsRecording(""));
}

TEST(PushToTalk, WithoutAMicrophoneTheReleaseEndsWithTheRecognitionFailure) {
    PushToTalk rig;
    engine::LogCapture log;
    rig.trigger->PointerDown();
    rig.app.RunFor(1.0);
    rig.trigger->PointerUp();
    EXPECT_EQ(engine::Toast::Last(), "语音识别失败: No recording");
    EXPECT_EQ(rig.input->text(), "语音识别失败: No recording");
    rig.app.RunFor(0.5);
    EXPECT_EQ(rig.server.Count(kSttPath), 0);
}

namespace {
std::vector<std::string> Messages(const std::vector<std::uint8_t>& segment, const std::string& sign,
                                  const std::vector<int>& order) {
    std::string text = "data:audio/wav;base64," + engine::Base64::Encode(segment);
    const std::size_t n = order.size(), size = (text.size() + n - 1) / n;
    std::vector<std::string> out{"Head|" + std::to_string(n) + "|" + std::to_string(text.size()) + "|" + sign};
    for (int i : order) out.push_back("Part|" + std::to_string(i) + "|" + text.substr(i * size, size));
    return out;
}
}  // namespace

TEST(SignalManager, RebuildsARecordingFromPartsAndSegmentsInTheirOrder) {
    TestApp app;
    engine::LogCapture log;
    auto* manager = GameObject::Create("SignalManager")->AddComponent<SignalManager>();
    std::vector<std::shared_ptr<engine::AudioClip>> done;
    manager->onAudioClipDone = [&](std::shared_ptr<engine::AudioClip> clip) { done.push_back(clip); };

    // Malformed messages are dropped: a part before a header, a bad index, text that is no Base64.
    manager->GetAudioData("Part|0|abc");
    manager->GetAudioData("Head|1|3|end");
    manager->GetAudioData("Part|5|abc");
    manager->GetAudioData("Part|0|,@@@");
    manager->GetAudioData("Something else with Head inside");
    EXPECT_TRUE(done.empty());

    // Two segments; the second is the last. Parts arrive 2, 0, 1.
    auto wav = EncodeToneWav(0.5, 440.0, 16000, 2);
    std::vector<std::uint8_t> first(wav.begin(), wav.begin() + 3001), last(wav.begin() + 3001, wav.end());
    for (const auto& m : Messages(first, "mid", {2, 0, 1})) manager->GetAudioData(m);
    EXPECT_TRUE(done.empty());
    for (const auto& m : Messages(last, "end", {1, 0, 2})) manager->GetAudioData(m);
    ASSERT_EQ(done.size(), 1u);
    auto clip = done[0];
    EXPECT_EQ(clip->name, "TestWAV");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 16000);
    EXPECT_EQ(clip->samples(), 8000);
    EXPECT_EQ(SignalManager::m_audioClip, clip);
    EXPECT_TRUE(manager->m_audioClipDataList.empty());
    EXPECT_EQ(log.Count("接收数据头：3   " + std::to_string(("data:audio/wav;base64," + engine::Base64::Encode(first)).size())), 1);
}

TEST(AudioScript, SamplesBeyondFullScaleSaturate) {
    TestApp app;
    auto clip = engine::AudioClip::Create("loud", 4, 1, 8000);
    float samples[] = {1.5f, -1.5f, 1.0f, -0.5f};
    clip->SetData(samples, 0);
    std::string path = app.dataPath() + "/loud.wav";
    ASSERT_TRUE(AudioScript::SaveWavFile(clip, path));
    std::string bytes = ReadFile(path);
    auto at = [&](int i) { return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[44 + 2 * i]) | (static_cast<std::uint8_t>(bytes[45 + 2 * i]) << 8)); };
    EXPECT_EQ(at(0), 32767);
    EXPECT_EQ(at(1), -32767);
    EXPECT_EQ(at(2), 32767);
    EXPECT_EQ(at(3), -16383);
}
