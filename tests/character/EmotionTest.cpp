// Expressions and clip swaps on a PMX model built from a small file.
#include <gtest/gtest.h>

#include <filesystem>

#include "../model/ModelBuildSupport.h"
#include "CharacterRig.h"
#include "PmxWriter.h"
#include "character/BlinkController.h"
#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model/MMDModel.h"
#include "model/VRMBlendShapeProxy.h"

using engine::GameObject;
using testsupport::PmxWriter;

namespace {

// One triangle on one bone with one material, which is enough for an import. Each morph lifts
// vertex 0 by one unit; type 1 is the vertex morph of the PMX format.
PmxWriter FaceModel(bool withSmile) {
    PmxWriter w;
    w.name = "Face";
    w.vertices.resize(3);
    w.faces = {0, 1, 2};
    PmxWriter::Bone center;
    center.name = "センター";
    w.bones = {center};
    w.materials.resize(1);
    w.materials[0].name = "body";
    w.materials[0].faceCount = 3;
    std::vector<std::string> names = {"怒り目", "悲しむ", "まばたき"};
    // Goes in front, so without it the other morphs move down by one: 怒り目 is index 1 with the
    // smile and 0 without. The tests therefore look morphs up by name.
    if (withSmile) names.insert(names.begin(), "笑い");
    for (const auto& name : names) {
        PmxWriter::Morph m;
        m.name = name;
        m.type = 1;
        m.offsets.push_back({0, 0, {0, 1, 0}});
        w.morphs.push_back(m);
    }
    return w;
}

// The directory is declared before the app, so it is destroyed after it and the model file
// outlasts everything the app runs.
class Emotion : public ::testing::Test {
protected:
    modelbuild_test::TempDir dir;
    TestApp app;
    GameObject* npc = nullptr;
    engine::SkinnedMeshRenderer* face = nullptr;
    BlinkController* blink = nullptr;

    // Static state survives from test to test, so it is reset first, and the seed makes the random
    // draws repeat. The import is asynchronous and is awaited. The character becomes current
    // before the frame step, which gives the new components one update before a test uses them.
    void Load(bool withSmile = true) {
        GlobalNPCScript::ResetStatics();
        engine::Random::InitState(7);
        const std::string path = (dir.path / "face.pmx").string();
        FaceModel(withSmile).Save(path);
        auto* model = modelbuild_test::Await<Figura::Rendo3D::MMDModel*>(
            app, [path] { return Figura::Rendo3D::MMDModel::ImportModel(path, true); });
        ASSERT_NE(model, nullptr);
        npc = model->gameObject();
        {
            engine::BuildScope scope;
            npc->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(
                engine::Resources::Load<engine::RuntimeAnimatorController>("Dance/Act_Default"));
            npc->AddComponent<NPCProperty>()->sex = 0;
            npc->AddComponent<NPCAnimator>();
            blink = npc->AddComponent<BlinkController>();
        }
        face = npc->transform()->Find("Root")->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
        GlobalNPCScript::chattingNPC = npc;
        app.Step(0.02);
    }
    // Returns -1 for a morph the mesh lacks, which cannot be mistaken for a morph resting at 0.
    float Weight(const char* morph) const {
        const int i = face->sharedMesh()->GetBlendShapeIndex(morph);
        return i < 0 ? -1.0f : face->GetBlendShapeWeight(i);
    }
    // The まばたき morph is left out, so the comparison covers just the three expression morphs.
    std::vector<float> Face() const { return {Weight("笑い"), Weight("怒り目"), Weight("悲しむ")}; }
};

}  // namespace

TEST_F(Emotion, EachCodeSetsItsMorphPausesBlinkingAndPicksTheFemaleClip) {
    struct Case {
        int code;
        std::vector<float> face;  // 笑い, 怒り目, 悲しむ
        bool paused;
        std::vector<std::string> clips;  // the reply clip is one of these
    };
    const Case cases[] = {
        {12, {100, 0, 0}, true, {"Happy01", "Happy02"}},
        {25, {0, 100, 0}, true, {"Angry01"}},
        {35, {0, 0, 100}, true, {"Sad01"}},
        {50, {100, 0, 0}, true, {"Love01"}},
        {60, {0, 0, 0}, false, {"Think01", "Doubt01"}},
        {100, {0, 0, 0}, false, {"Shy01"}},
        {7, {0, 0, 0}, false, {"Think01"}},
    };
    Load();
    auto* animator = npc->GetComponent<NPCAnimator>();
    // The rows run on one character without a reset, so each also shows that the former expression
    // is cleared: after code 12 the smile is at 100, and code 25 must bring it to 0 while raising
    // 怒り目.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        GlobalNPCScript::setChattingNPCEmo(c.code);
        EXPECT_EQ(GlobalNPCScript::getChattingNPCEmo(), c.code);
        EXPECT_EQ(Face(), c.face);
        EXPECT_EQ(blink->isPause, c.paused);
        // Comes after the code is set, because the reply clip depends on the code at this moment.
        animator->SetAnimator("state", 5);
        EXPECT_EQ(animator->GetAnimator("state"), 5);
        const std::string clip = OverrideOf(npc, "Happy1");
        // Some codes have two possible clips, so the check is for membership and not for one name.
        EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), clip), c.clips.end()) << clip;
        EXPECT_EQ(npc->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).name, "Reply");
    }
}

TEST_F(Emotion, TheExpressionHoldsFiveToEightSecondsThenTheFaceIsNeutralAndBlinkingResumes) {
    Load();
    // Several rounds show that the timer can be started again after it has run out.
    for (int round = 0; round < 3; ++round) {
        GlobalNPCScript::setChattingNPCEmo(35);
        // Read anew in each round, after the code is set, since the length may differ each time.
        const float hold = npc->GetComponent<NPCAnimator>()->emoResetTimerMax;
        EXPECT_GE(hold, 5.0f);
        EXPECT_LE(hold, 8.0f);
        // Just short of the shortest hold of 5 seconds, so the expression must still be there.
        app.RunFor(4.9);
        EXPECT_EQ(Face(), (std::vector<float>{0, 0, 100}));
        EXPECT_TRUE(blink->isPause);
        // Brings the total to 0.1 seconds past the hold. With a hold of 6.3 this runs 1.5 seconds,
        // to 6.4.
        app.RunFor(hold - 4.9 + 0.1);
        EXPECT_EQ(Face(), (std::vector<float>{0, 0, 0}));
        EXPECT_FALSE(blink->isPause);
        EXPECT_EQ(npc->GetComponent<NPCAnimator>()->emoResetTimer, -1.0f);
    }
}

TEST_F(Emotion, AModelWithoutTheSmileMorphStillPausesAndResumesBlinking) {
    Load(false);
    GlobalNPCScript::setChattingNPCEmo(12);
    // Confirms that the morph is really absent; the next check shows that no other one was raised
    // in its place.
    EXPECT_EQ(Weight("笑い"), -1.0f);
    EXPECT_EQ(Weight("怒り目"), 0.0f);
    EXPECT_TRUE(blink->isPause);
    GlobalNPCScript::setChattingNPCEmo(0);
    EXPECT_FALSE(blink->isPause);
}

TEST_F(Emotion, AVrmModelShowsThePresetOfTheCode) {
    using VRM::BlendShapeKey;
    using VRM::BlendShapePreset;
    // A bare object with just the proxy, so the codes are tested without loading a model.
    auto* proxy = engine::GameObject::Create("vrm")->AddComponent<VRM::VRMBlendShapeProxy>();
    const BlendShapePreset presets[] = {BlendShapePreset::Neutral, BlendShapePreset::Joy, BlendShapePreset::Angry,
                                        BlendShapePreset::Sorrow};
    for (auto p : presets) proxy->clips.push_back({BlendShapeKey::CreateFromPreset(p), false, {}, {}});
    auto values = [&] {
        std::vector<float> v;
        for (auto p : presets) v.push_back(proxy->GetValue(BlendShapeKey::CreateFromPreset(p)));
        return v;
    };
    // The values are in the order of the presets array. Each further code must also take the
    // former preset back to 0, and code 100 ends on Neutral.
    GlobalNPCScript::setTargetNPCEmo(proxy->gameObject(), 50);
    EXPECT_EQ(values(), (std::vector<float>{0, 1, 0, 0}));
    GlobalNPCScript::setTargetNPCEmo(proxy->gameObject(), 22);
    EXPECT_EQ(values(), (std::vector<float>{0, 0, 1, 0}));
    GlobalNPCScript::setTargetNPCEmo(proxy->gameObject(), 100);
    EXPECT_EQ(values(), (std::vector<float>{1, 0, 0, 0}));
}

TEST_F(Emotion, NoCurrentCharacterKeepsTheCodeAtZero) {
    Load();
    // Cleared after loading, so a face exists that could change, and the last check shows that it
    // did not.
    GlobalNPCScript::chattingNPC.reset();
    GlobalNPCScript::setChattingNPCEmo(12);
    EXPECT_EQ(GlobalNPCScript::getChattingNPCEmo(), 0);
    EXPECT_EQ(Face(), (std::vector<float>{0, 0, 0}));
}
