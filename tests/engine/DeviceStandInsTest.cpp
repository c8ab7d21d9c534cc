// The phone's devices as the engine's stand-ins give them: microphone, cameras, permissions,
// screen, native messages, the voice-activity plugin, the viseme analyser and the audio hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "TestApp.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ImageConversion.h"
#include "engine/Microphone.h"
#include "engine/MonoBehaviour.h"
#include "engine/NativeMessage.h"
#include "engine/Permission.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/VisemeAnalyser.h"
#include "engine/VoiceActivity.h"
#include "engine/WebCamTexture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The sample count is seconds * rate cut to a whole number: Tone(1.0, 44100) gives 44100 samples.
// An amplitude of 0 gives plain silence, which the voice test uses for its pauses.
std::vector<float> Tone(double seconds, int rate, float amplitude = 0.5f, double hz = 220.0) {
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return out;
}

std::vector<float> Concat(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Root mean square over the half-open range from..to. The range must not be empty, or the division
// is by zero, and must end within the vector. A sine of amplitude 0.5 gives about 0.354.
float Rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += v[i] * v[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Makes the feed the current microphone service and returns it as well, so a test can inspect the
// starts it recorded.
std::shared_ptr<IMicrophone::Feed> InstallMicrophone(std::vector<float> samples, int rate) {
    auto mic = std::make_shared<IMicrophone::Feed>();
    mic->SetInput(std::move(samples), rate);
    Services::Set<IMicrophone>(mic);
    return mic;
}

}  // namespace

TEST(MicrophoneStandIn, HearsItsInputResampledOnTheEngineClockThenSilence) {
    TestApp app;
    EXPECT_TRUE(Microphone::devices().empty());
    EXPECT_EQ(Microphone::Start("", false, 2, 8000), nullptr);  // no device, no clip

    auto mic = InstallMicrophone(Tone(1.0, 44100), 44100);
    ASSERT_EQ(Microphone::devices(), std::vector<std::string>{"Microphone"});
    EXPECT_EQ(Microphone::Start("Webcam", false, 2, 8000), nullptr);
    auto clip = Microphone::Start("", false, 2, 8000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 16000);
    EXPECT_EQ(clip->frequency(), 8000);
    app.RunFor(0.5);
    // 0.5 s at 8000 Hz is 4000 samples; the tolerance of 200 is 25 ms. The ranges checked next, up
    // to 3500 and from 4500, stay clear of that band.
    EXPECT_NEAR(Microphone::GetPosition(""), 4000, 200);
    EXPECT_GT(Rms(clip->data(), 0, 3500), 0.3f);
    EXPECT_EQ(Rms(clip->data(), 4500, 16000), 0.0f);  // not heard yet
    // Recording has now run 1.5 s over an input of 1 s. The tone ends near sample 8000, so the
    // silence check begins a little later, at 8200.
    app.RunFor(1.0);
    Microphone::End("");
    EXPECT_FALSE(Microphone::IsRecording(""));
    EXPECT_NEAR(Rms(clip->data(), 500, 7500), 0.5f / std::sqrt(2.0f), 0.02f);  // the tone, resampled
    EXPECT_LT(Rms(clip->data(), 8200, 16000), 1e-3f);  // the input is over: silence

    // A looping recording wraps round its clip; a plain one stops at its end.
    auto looping = Microphone::Start("", true, 1, 8000);
    // 1.5 s is 12000 samples; less one clip length of 8000 that leaves position 4000.
    app.RunFor(1.5);
    EXPECT_TRUE(Microphone::IsRecording(""));
    EXPECT_NEAR(Microphone::GetPosition(""), 4000, 200);
    // Starting again without End replaces the looping recording. The new clip is full after 1 s,
    // so recording has stopped by 1.2 s.
    Microphone::Start("", false, 1, 8000);
    app.RunFor(1.2);
    EXPECT_FALSE(Microphone::IsRecording(""));
    // The failed start for "Webcam" is counted too: that one, the plain one, the looping one and
    // the last make four.
    EXPECT_EQ(mic->starts.size(), 4u);  // the first went to the default stand-in
}

TEST(CameraStandIn, DeliversItsPictureAfterTheStartDelay) {
    TestApp app;
    LogCapture log;
    EXPECT_TRUE(WebCamTexture::devices().empty());
    Texture2D picture(4, 2, TextureFormat::RGBA32, false);
    std::vector<Color32> pixels(8, Color32{200, 100, 50, 255});
    picture.SetPixels32(pixels);
    std::string png = app.dataPath() + "/frame.png";
    auto bytes = ImageConversion::EncodeToPNG(picture);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before AddDevice reads it.
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    auto cameras = std::make_shared<ICameraDevices::Feed>();
    // The last two arguments are the rotation angle and the start delay in seconds. A device whose
    // picture cannot be loaded is refused, which is why the list below has one entry.
    ASSERT_TRUE(cameras->AddDevice({"Front", true}, png, 270, 1.0));
    EXPECT_FALSE(cameras->AddDevice({"Broken", false}, app.dataPath() + "/missing.png"));
    Services::Set<ICameraDevices>(cameras);
    ASSERT_EQ(WebCamTexture::devices().size(), 1u);
    EXPECT_TRUE(WebCamTexture::devices()[0].isFrontFacing);

    auto texture = std::make_shared<WebCamTexture>("Front");
    texture->Play();
    EXPECT_TRUE(texture->isPlaying());
    app.RunFor(0.5);
    // A camera counts as playing before its first picture and reports a width of 16 until then.
    // The delay of 1 s has passed after the next run, at 1.1 s.
    EXPECT_EQ(texture->width(), 16);  // not started yet
    app.RunFor(0.6);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->videoRotationAngle(), 270);
    EXPECT_EQ(texture->GetPixels32()[5].r, 200);
    texture->Stop();
    EXPECT_FALSE(texture->isPlaying());

    WebCamTexture unknown("Back");
    // Play on an unknown name does not throw; it logs an error and the texture stays stopped.
    unknown.Play();
    EXPECT_FALSE(unknown.isPlaying());
    EXPECT_EQ(log.CountContaining("Could not find specified video device"), 1);
}

TEST(PermissionStandIn, GrantsWhenAskedUnlessRefusedAndRecordsRequests) {
    TestApp app;
    // The cast to a reference throws if another kind of service is installed, so the test fails
    // here instead of going on with a null pointer.
    auto& permissions = dynamic_cast<IPermissionService::Granting&>(Services::Get<IPermissionService>());
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
    // The refusal has to be in place before the request, since a request is otherwise granted on
    // the spot.
    permissions.refused.insert(Permission::Microphone);
    Permission::RequestUserPermission(Permission::Microphone);
    Permission::RequestUserPermission(Permission::Camera);
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Microphone));  // refused
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::Camera));       // accepted
    permissions.Grant(Permission::Microphone);  // later, in the system settings
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
    // Requests are kept in order, the refused one included, while the direct Grant adds no entry.
    EXPECT_EQ(permissions.requested, (std::vector<std::string>{Permission::Microphone, Permission::Camera}));
}

TEST(ScreenStandIn, TurningToPortraitSwapsTheSidesAndRandomIsSeeded) {
    TestApp app;
    Screen::width = 1920;
    Screen::height = 1080;
    Screen::SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::width, 1080);
    EXPECT_EQ(Screen::height, 1920);
    // A second turn to portrait must leave 1080 x 1920 alone: the sides are swapped when they do
    // not fit the orientation, not on each call.
    Screen::SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::width, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width, 1920);
    EXPECT_EQ(Screen::orientation, ScreenOrientation::LandscapeLeft);

    Random::InitState(7);
    float a = Random::Range(3.0f, 5.0f);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(3.0f, 5.0f), a);
    // The float range may return its upper bound, while the integer range leaves it out: Range(0,
    // 3) gives 0, 1 or 2.
    for (int i = 0; i < 100; ++i) {
        float v = Random::Range(3.0f, 5.0f);
        EXPECT_TRUE(v >= 3.0f && v <= 5.0f);
        int n = Random::Range(0, 3);
        EXPECT_TRUE(n >= 0 && n < 3);
    }
}

namespace {
// Keeps accepted messages as "method:argument" in order of arrival. Returning false for another
// method is what leads to the "has no receiver" error.
class Receiver : public MonoBehaviour, public MessageReceiver {
public:
    std::vector<std::string> got;
    bool ReceiveMessage(const std::string& method, const std::string& argument) override {
        if (method != "OnVad" && method != "OnResult" && method != "OnRecording") return false;
        got.push_back(method + ":" + argument);
        return true;
    }
};
}  // namespace

TEST(NativeMessages, ReachTheNamedObjectOnTheMainThread) {
    TestApp app;
    LogCapture log;
    auto* receiver = GameObject::Create("VadReceiver")->AddComponent<Receiver>();
    // The join makes sure Send has finished, so an empty list afterwards shows that the message
    // was queued and not merely late. Delivery happens in the next Step.
    std::thread([] { NativeMessage::Send("VadReceiver", "OnVad", "1"); }).join();
    EXPECT_TRUE(receiver->got.empty());  // queued for the main thread
    app.Step(0.02);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"OnVad:1"});
    // Neither call reports anything to its caller; both errors appear in the log when the queue is
    // worked off.
    NativeMessage::Send("VadReceiver", "OnWhat", "x");
    NativeMessage::Send("Nobody", "OnVad", "1");
    app.Step(0.02);
    EXPECT_EQ(log.Count("SendMessage OnWhat has no receiver!"), 1);
    EXPECT_EQ(log.Count("SendMessage: object Nobody not found!"), 1);
}

TEST(VoiceActivityStandIn, ReportsEachUtteranceAsA16kHzWavAndNothingWhilePaused) {
    TestApp app;
    const int rate = 22050;
    // On the timeline the voice runs from 0.5 to 1.5 s, 3.5 to 4.3 s and 6.3 to 7.3 s, with
    // silence between.
    InstallMicrophone(Concat({Tone(0.5, rate, 0.0f), Tone(1.0, rate), Tone(2.0, rate, 0.0f), Tone(0.8, rate),
                              Tone(2.0, rate, 0.0f), Tone(1.0, rate)}),
                      rate);
    auto* receiver = GameObject::Create("VadReceiver")->AddComponent<Receiver>();
    auto& vad = dynamic_cast<IVoiceActivity::Listener&>(Services::Get<IVoiceActivity>());
    EXPECT_TRUE(vad.Connect());
    vad.SetCallbackInfo("VadReceiver", "OnRecording", "OnVad", "OnResult");
    vad.StartRecord();
    app.RunFor(5.0);
    // At 5.0 s the second utterance and its hang-over, up to about 4.9 s, are done, so its result
    // is not lost. The paused 3 s last until 8.0 s, beyond the end of the third.
    vad.Pause();  // the third utterance (from 6.3 s) is not reported
    app.RunFor(3.0);
    vad.Resume();
    vad.StopRecord();
    // The messages are queued, so one more step is needed to receive the final OnRecording:0.
    app.Step(0.02);
    std::vector<std::string> kinds;
    std::vector<std::string> paths;
    for (const auto& m : receiver->got) {
        // "OnResult:" is 9 characters long, and the rest is the file path. Paths differ from run
        // to run, so they are collected apart and the order is compared with a fixed word.
        if (m.rfind("OnResult:", 0) == 0) {
            kinds.push_back("result");
            paths.push_back(m.substr(9));
        } else {
            kinds.push_back(m);
        }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"OnRecording:1", "OnVad:1", "OnVad:0", "result", "OnVad:1", "OnVad:0",
                                               "result", "OnRecording:0"}));
    ASSERT_EQ(paths.size(), 2u);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(fs::path(paths[i]).parent_path(), fs::path(vad.RecordingFolder()));
        std::ifstream in(paths[i], std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto clip = AudioClip::DecodeWav(bytes);
        ASSERT_TRUE(clip);
        // The microphone runs at 22050 Hz, so this also shows that the recording was resampled.
        EXPECT_EQ(clip->frequency(), 16000);
        EXPECT_EQ(clip->channels(), 1);
        const double voiced = i == 0 ? 1.0 : 0.8;  // the voice, a little before it and the hang-over after
        // The voice plus 0.2 s before it and 0.6 s after: about 1.8 s for the first file and 1.6 s
        // for the second.
        EXPECT_NEAR(clip->length(), voiced + 0.2 + 0.6, 0.1);
    }

    // This listener is used directly and not installed as the service, so its failure does not
    // touch the one above.
    auto silent = std::make_shared<IVoiceActivity::Listener>();
    silent->failing = true;
    EXPECT_THROW(silent->Connect(), std::runtime_error);
}

TEST(VisemeAnalyser, SilenceIsSilAndSpeechSpreadsOverTheShapes) {
    unsigned context = 0;
    ASSERT_EQ(VisemeAnalyser::CreateContext(context, VisemeAnalyser::Provider::Enhanced, 0, true), VisemeAnalyser::Success);
    EXPECT_NE(context, 0u);
    EXPECT_EQ(VisemeAnalyser::IsInitialized(), VisemeAnalyser::Success);
    VisemeAnalyser::Frame frame;
    std::vector<float> quiet(1024, 0.0f);
    // Pure silence puts the whole weight on shape 0.
    ASSERT_EQ(VisemeAnalyser::ProcessFrame(context, quiet, frame, false), VisemeAnalyser::Success);
    EXPECT_FLOAT_EQ(frame.Visemes[0], 1.0f);
    auto loud = Tone(1024.0 / 48000, 48000, 0.5f, 600.0);  // a voiced low-rate sound: vowels
    // The loud block is fed four times before the result is judged. With the quiet one this makes
    // five frames, the number checked below.
    for (int i = 0; i < 4; ++i) VisemeAnalyser::ProcessFrame(context, loud, frame, false);
    float sum = 0.0f, vowels = 0.0f;
    // The weights form a distribution: they add up to 1, so a large vowel share leaves little for
    // silence.
    for (int i = 0; i < VisemeAnalyser::kVisemeCount; ++i) sum += frame.Visemes[i];
    for (int i : {10, 11, 12, 13, 14}) vowels += frame.Visemes[i];
    EXPECT_NEAR(sum, 1.0f, 1e-4f);
    EXPECT_LT(frame.Visemes[0], 0.1f);
    EXPECT_GT(vowels, 0.8f);
    EXPECT_EQ(frame.frameNumber, 5);
    EXPECT_EQ(VisemeAnalyser::DestroyContext(context), VisemeAnalyser::Success);
    // The old id must be rejected with an error code after its context is destroyed.
    EXPECT_EQ(VisemeAnalyser::ProcessFrame(context, loud, frame, false), VisemeAnalyser::InvalidContext);
}

TEST(AudioOutputHooks, SeeEveryPlayedBlockOffTheMainThreadUntilRemoved) {
    TestApp app;
    auto* source = GameObject::Create("Npc")->AddComponent<AudioSource>();
    // 48000 samples for each of two channels at 48000 Hz: exactly 1 s.
    source->clip = AudioClip::Create("speech", 48000, 2, 48000);
    // The hook runs on another thread than the test, so both results are atomic.
    std::atomic<long long> frames{0};
    std::atomic<bool> onMain{false};
    const auto mainThread = std::this_thread::get_id();
    AudioOutputHook hook = source->AddOutputBlockHook([&](std::span<float> block, int channels) {
        // A block holds the samples of all channels, so dividing by the channel count gives
        // frames.
        frames += static_cast<long long>(block.size()) / channels;
        if (std::this_thread::get_id() == mainThread) onMain = true;
    });
    source->Play();
    app.RunFor(0.5);
    // Blocks may still be in the hook's hands when RunFor returns; without this wait the count
    // could be read too early.
    AudioSource::WaitForOutputHooks();
    // 0.5 s is 24000 frames, give or take one sixtieth of a second, 800 frames, plus one.
    EXPECT_NEAR(static_cast<double>(frames.load()), 0.5 * 48000, 48000 / 60.0 + 1);
    EXPECT_FALSE(onMain.load());
    app.RunFor(1.0);  // the clip ends at 1 s: no block past its end
    AudioSource::WaitForOutputHooks();
    EXPECT_EQ(frames.load(), 48000);
    // After Reset the source plays again for 0.3 s, but the count stays at 48000, so the hook is
    // no longer called.
    hook.Reset();
    source->Play();
    app.RunFor(0.3);
    AudioSource::WaitForOutputHooks();
    EXPECT_EQ(frames.load(), 48000);
}
