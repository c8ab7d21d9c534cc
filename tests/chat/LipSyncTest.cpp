/*
 * Checks the components that move a model's face: the mouth following the loudness of an
 * AudioSource, the timed blinks, and the viseme weights driving vowel shapes. Most tests build a
 * one-vertex model with named blend shapes, let FaceControllers::SetUp attach and configure the
 * mouth and blink controllers, then step the app and read weights back from the mesh. One test
 * repeats this on a real PMX model with recorded speech and is skipped when the fixtures are
 * absent. The Audio2LipScript test adds its component directly and also covers the lifetime of its
 * analyser context.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../model/ModelBuildSupport.h"
#include "AudioWriter.h"
#include "ChatRig.h"
#include "ModelFixtures.h"
#include "character/AudioMouthController.h"
#include "character/BlinkController.h"
#include "character/FaceControllers.h"
#include "chat/Audio2LipScript.h"
#include "engine/AudioSource.h"
#include "engine/Mesh.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/VisemeAnalyser.h"
#include "model/PMXModelLoader.h"
#include "shell/GlobalConstants.h"

using engine::GameObject;

namespace {

// A model object with a "Root" child whose mesh has the named blend shapes (one vertex each).
GameObject* FaceModel(const std::vector<std::string>& shapes) {
    auto* model = GameObject::Create("Model");
    // Added before SetUp runs, which hands this source to the mouth controller.
    model->AddComponent<engine::AudioSource>();
    auto* root = GameObject::Create("Root", model->transform());
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<engine::Vector3> vertices(1);
    mesh->SetVertices(vertices);
    for (const auto& name : shapes) {
        std::vector<engine::Vector3> delta{{0, 1, 0}};
        // The frame weight of 100 makes 100 the full shape, the scale for the weights checked in
        // these tests. The delta list has one entry to match the single vertex.
        mesh->AddBlendShapeFrame(name, 100.0f, delta, {}, {});
    }
    root->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMesh(mesh);
    return model;
}

std::shared_ptr<engine::AudioClip> Clip(const std::vector<std::uint8_t>& mp3) { return engine::AudioClip::DecodeMp3(mp3); }

}  // namespace

TEST(FaceControllers, TheFirstMouthShapeInIndexOrderAndTheBlinkShapesTheMeshHas) {
    TestApp app;
    struct Case {
        std::vector<std::string> shapes;
        bool mouth;
        int mouthIndex;
        std::vector<int> blink;
    };
    // Position in the mesh decides, not a preferred name: in the second row "ワ1" at index 1 wins
    // over "あ" at index 2. Blinking instead collects the matching indices, such as {2, 3} in the
    // first row.
    const Case cases[] = {
        {{"あ", "ワ1", "ウィンク", "ウィンク右"}, true, 0, {2, 3}},
        {{"x", "ワ1", "あ", "ウィンク右"}, true, 1, {3}},
        {{"ワ", "ウィンク"}, true, 0, {1}},
        {{"x"}, false, 0, {}},
    };
    for (const Case& c : cases) {
        GameObject* model = FaceModel(c.shapes);
        FaceControllers::SetUp(model);
        auto* mouth = model->GetComponent<AudioMouthController>();
        auto* blink = model->GetComponent<BlinkController>();
        ASSERT_TRUE(mouth && blink);
        EXPECT_EQ(mouth->enabled(), c.mouth) << c.shapes[0];
        if (c.mouth) EXPECT_EQ(mouth->blendShapeIndex, c.mouthIndex);
        EXPECT_EQ(mouth->audioSource.get(), model->GetComponent<engine::AudioSource>());
        EXPECT_EQ(blink->blinkBlendIndexs, c.blink);
        // A controller without a matching shape is still added, but disabled.
        EXPECT_EQ(blink->enabled(), !c.blink.empty());
    }
    // Without a "Root" child there is no mesh to drive, and SetUp adds no mouth controller.
    GameObject* bare = GameObject::Create("NoRoot");
    FaceControllers::SetUp(bare);
    EXPECT_FALSE(bare->GetComponent<AudioMouthController>());
}

TEST(FaceControllers, OnTheRealModelTheMouthFollowsTheVoiceAndTheEyesBlinkUnlessTheFaceSettingIsOff) {
    PARLORA_REQUIRE_FIXTURE(path, "models/school-uniform/School Uniform Miku.pmx");
    auto voice = AudioFixture("audio/voice0000.mp3");
    if (!voice) GTEST_SKIP() << "set PARLORA_FIXTURES to the shared fixtures folder";
    TestApp app;
    // A fixed seed keeps the random blink gaps the same from run to run.
    engine::Random::InitState(3);
    engine::Transform* built = modelbuild_test::Await<engine::Transform*>(
        app, [path] { return PMXModelLoader::LoadPMXModel(path, nullptr); });
    ASSERT_TRUE(built);
    GameObject* model = built->gameObject();
    auto* source = model->AddComponent<engine::AudioSource>();
    FaceControllers::SetUp(model);
    auto* mouth = model->GetComponent<AudioMouthController>();
    auto* blink = model->GetComponent<BlinkController>();
    ASSERT_TRUE(mouth->enabled());
    ASSERT_TRUE(blink->enabled());
    auto* mesh = model->transform()->Find("Root")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    auto mouthWeight = [&] { return mesh->GetBlendShapeWeight(mouth->blendShapeIndex); };
    auto eyeWeight = [&] { return mesh->GetBlendShapeWeight(blink->blinkBlendIndexs[0]); };

    // Speech: the mouth opens with the voice, never past 100, and glides shut after it.
    source->clip = Clip([&] { std::string b = ReadFile(*voice); return std::vector<std::uint8_t>(b.begin(), b.end()); }());
    ASSERT_TRUE(source->clip);
    source->Play();
    float peak = 0.0f;
    // Ends when the clip has played through; the limit of 100 is checked after each step, not just
    // at the peak.
    while (source->isPlaying()) {
        app.Step(1.0 / 60);
        peak = std::max(peak, mouthWeight());
        ASSERT_LE(mouthWeight(), 100.0f);
    }
    EXPECT_GT(peak, 20.0f);
    app.Step(1.0 / 60);
    float after = mouthWeight();
    app.RunFor(0.5);
    EXPECT_LT(mouthWeight(), 1.0f);
    EXPECT_LE(mouthWeight(), after);

    // Blinks: the first 5 s after the start, then 3 to 5 s apart, each back to the open weight.
    std::vector<double> starts;
    double t = 0.0;
    bool closed = false;
    for (; t < 16.0; t += 1.0 / 60) {
        app.Step(1.0 / 60);
        // Counts a blink only on the step where the weight leaves zero, so one spanning several
        // steps gives one start time. This relies on an open weight of 0.
        bool nowClosed = eyeWeight() > 0.0f;
        if (nowClosed && !closed) starts.push_back(engine::Time::timeAsDouble());
        closed = nowClosed;
    }
    // With gaps of at most 5 s, a 16 s window holds at least three starts, even if they fall as
    // late as 5, 10 and 15 s.
    ASSERT_GE(starts.size(), 3u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        // Starts are seen only at 1/60 s steps, about 0.017 s, so the bounds need a little slack.
        EXPECT_GE(starts[i] - starts[i - 1], 3.0 - 0.05);
        EXPECT_LE(starts[i] - starts[i - 1], 5.0 + 0.05);
    }

    // The face setting off: no new blink and the mouth shut even while speech plays.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_NPC_FACE, 0);
    // Lets a blink already under way finish, so that it isn't counted as a new one.
    app.RunFor(0.5);
    source->Play();
    int blinksOff = 0;
    // Six seconds is longer than the largest gap of 5 s, so a blink would fall due in this time if
    // the setting were ignored.
    for (double s = 0; s < 6.0; s += 1.0 / 60) {
        app.Step(1.0 / 60);
        if (eyeWeight() > 0.0f) ++blinksOff;
        EXPECT_LT(mouthWeight(), 1.0f);
    }
    EXPECT_EQ(blinksOff, 0);
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_NPC_FACE, 1);
    app.Step(1.0 / 60);
    app.Step(1.0 / 60);
    EXPECT_GT(eyeWeight(), 0.0f);  // the overdue blink starts at once
}

TEST(FaceControllers, TheFirstBlinkComesFiveSecondsAfterTheStartAndEndsExactlyOpen) {
    TestApp app;
    GameObject* model = FaceModel({"ウィンク右"});
    FaceControllers::SetUp(model);
    auto* blink = model->GetComponent<BlinkController>();
    // A non-zero open weight shows that a blink returns to blinkWeight rather than to 0.
    blink->blinkWeight = 10.0f;
    auto* mesh = model->transform()->Find("Root")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    app.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 10.0f);  // open weight from the start
    // Brings the time to about 4.92 s, just short of the first blink; the 0.3 s that follow reach
    // about 5.22 s, in the middle of it.
    app.RunFor(4.9);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 10.0f);
    app.RunFor(0.3);
    EXPECT_GT(mesh->GetBlendShapeWeight(0), 10.0f);
    blink->isPause = true;  // a blink under way finishes
    app.RunFor(0.5);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 10.0f);
    app.RunFor(6.0);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 10.0f);

    // Built on its own, outside any game object, so it has neither shapes nor a mesh to work on.
    BlinkController none;
    none.SetBlinkBlendIndexs(50.0f);  // no list, no renderer: nothing
}

TEST(AudioMouthController, SilenceKeepsTheMouthShutAndALoudPassageStopsAtTheFullShape) {
    TestApp app;
    GameObject* model = FaceModel({"あ"});
    FaceControllers::SetUp(model);
    auto* mouth = model->GetComponent<AudioMouthController>();
    auto* source = model->GetComponent<engine::AudioSource>();
    auto* mesh = model->transform()->Find("Root")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    // No samples are set, so the clip plays as one second of silence.
    source->clip = engine::AudioClip::Create("quiet", 48000, 1, 48000);
    source->Play();
    app.RunFor(0.5);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 0.0f);

    auto loud = engine::AudioClip::Create("loud", 48000, 1, 48000);
    // A constant level rather than a tone, so the mean amplitude is 0.2 over whatever window is
    // measured.
    std::vector<float> samples(48000, 0.2f);  // mean amplitude 0.2: 200 before the limit
    loud->SetData(samples, 0);
    source->clip = loud;
    source->Play();
    app.RunFor(0.5);
    EXPECT_NEAR(mouth->GetAmplitude(), 0.2f, 1e-4f);
    // The limit brings 200 down to 100. The weight may still be gliding towards it after 0.5 s,
    // hence the tolerance, but it must not overshoot.
    EXPECT_NEAR(mesh->GetBlendShapeWeight(0), 100.0f, 0.5f);
    EXPECT_LE(mesh->GetBlendShapeWeight(0), 100.0f);
}

TEST(Audio2LipScript, VisemeWeightsDriveTheVowelShapesAndTheAnalyserHearsTheSource) {
    TestApp app;
    GameObject* model = FaceModel({"A", "I", "U", "E", "O"});
    auto* mesh = model->transform()->Find("Root")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    // The release check at the end compares with this count, so contexts that exist already don't
    // matter.
    const int before = engine::VisemeAnalyser::ContextCount();
    Audio2LipScript* lips;
    {
        engine::BuildScope scope;
        lips = model->AddComponent<Audio2LipScript>();
        lips->meshRenderer = mesh;
        // One mesh shape for each vowel, in the order A, I, U, E, O.
        lips->m_VisemeIndex = {0, 1, 2, 3, 4};
    }
    EXPECT_NE(lips->Context, 0u);
    EXPECT_EQ(lips->m_AudioSource.get(), model->GetComponent<engine::AudioSource>());
    EXPECT_EQ(lips->GetBlenderShapeIndexByName("sil"), Audio2LipScript::kNoShape);
    // A consonant borrows a vowel's shape: kk maps to index 2, the U shape.
    EXPECT_EQ(lips->GetBlenderShapeIndexByName("kk"), 2);

    // Starts from zero so that only the visemes set below can give a shape weight.
    lips->frame.Visemes.fill(0.0f);
    lips->frame.Visemes[10] = 0.456f;  // aa
    lips->frame.Visemes[11] = 0.3f;    // E
    lips->frame.Visemes[5] = 0.9f;     // kk, overwritten on U by ou
    lips->frame.Visemes[14] = 0.25f;   // ou
    lips->frame.Visemes[0] = 1.0f;     // sil: no shape
    // Weights become whole percentages, cut rather than rounded: 0.456 gives 45, not 46. Visemes
    // are applied in index order and the last one on a shape wins, so U gets 90 from kk at index
    // 5, then 25 from ou at index 14.
    lips->SetBlenderShapes();
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 45.0f);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(3), 30.0f);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(2), 25.0f);
    // No viseme set above maps to I, so it stays at zero.
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(1), 0.0f);

    // Speech on the source reaches the analyser on the audio thread.
    auto* source = model->GetComponent<engine::AudioSource>();
    source->clip = Clip(EncodeToneMp3(1.0, 300.0));
    source->Play();
    app.RunFor(0.5);
    // The analysis runs on another thread, so its pending work must finish before the frame is
    // read.
    engine::AudioSource::WaitForOutputHooks();
    auto frame = lips->Frame();
    EXPECT_GT(frame.frameNumber, 5);
    // Viseme 0 is silence; a low weight means that the tone was heard.
    EXPECT_LT(frame.Visemes[0], 0.5f);

    // Destroys the model at once, so the context count can be read without another app step.
    engine::Object::DestroyImmediate(model);
    EXPECT_EQ(engine::VisemeAnalyser::ContextCount(), before);  // the context is released
}
