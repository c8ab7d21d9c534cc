// BVH motions for VRM models: the text read into a skeleton that plays its frames, and the loaded
// model following it bone by bone, or standing in its T-pose, by the motion toggles.
#include <gtest/gtest.h>

#include "../motion/PlayerTestSupport.h"
#include "BvhWriter.h"
#include "ViewerRig.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "model/BvhMotion.h"
#include "model/VrmModelLoader.h"

using namespace viewer_test;
using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The hand-built humanoid's skeleton as a BVH file: the same joints (mirrored into the file's
// right-handed space), named as motion files name them.
testsupport::BvhWriter HumanoidBvh() {
    testsupport::BvhWriter w;
    const int hips = w.Add("Hips", -1, {0, 0.8f, 0});
    const int spine = w.Add("Spine", hips, {0, 0.1f, 0});
    const int chest = w.Add("Spine2", spine, {0, 0.2f, 0});
    const int neck = w.Add("Neck", chest, {0, 0.3f, 0});
    w.Add("Head", neck, {0, 0.1f, 0});
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? "Left" : "Right";
        const float x = side == 0 ? -1.0f : 1.0f;  // the file mirrors X
        const int sh = w.Add(s + "Shoulder", chest, {0.05f * x, 0.25f, 0});
        const int arm = w.Add(s + "Arm", sh, {0.1f * x, 0, 0});
        const int fore = w.Add(s + "ForeArm", arm, {0.25f * x, 0, 0});
        w.Add(s + "Hand", fore, {0.25f * x, 0, 0});
        const int leg = w.Add(s + "UpLeg", hips, {0.1f * x, 0, 0});
        const int knee = w.Add(s + "Leg", leg, {0, -0.35f, -0.01f});
        w.Add(s + "Foot", knee, {0, -0.35f, 0.01f});
    }
    return w;
}

struct MotionRig : ViewerRig {
    player_test::HandBuiltModel model;
    MotionRig() {
        model = player_test::MakeHumanoid();
        model.root->AddComponent<VRM::VrmInstance>();
        GlobalNPCScript::chattingNPC = model.root;
        app.Step(1.0 / 60);
    }
    Transform* Bone(HumanBodyBones b) const { return model.animator->GetBoneTransform(b); }
};

}  // namespace

// A bent elbow in the file bends the model's elbow by the same turn, and nothing else moves.
TEST(ViewerMotion, BentElbowLandsOnTheModelsElbow) {
    MotionRig rig;
    auto w = HumanoidBvh();
    w.frames = {{}, {{"LeftForeArm", {0, 0, 90}}}, {{"LeftForeArm", {0, 0, 90}}}};
    Transform* elbow = rig.Bone(HumanBodyBones::LeftLowerArm);
    Transform* rightElbow = rig.Bone(HumanBodyBones::RightLowerArm);
    ASSERT_NE(elbow, nullptr);
    const Quaternion restElbow = elbow->rotation();
    const Quaternion restUpper = rig.Bone(HumanBodyBones::LeftUpperArm)->rotation();
    const Quaternion restRight = rightElbow->rotation();
    const Vector3 restHand = rig.Bone(HumanBodyBones::LeftHand)->position();

    rig.viewer->LoadMotion("dance.bvh", w.Text());
    ASSERT_NE(rig.viewer->m_src, nullptr);
    EXPECT_EQ(rig.viewer->m_src->gameObject()->name, "dance");
    rig.app.RunFor(1.0 / 30 + 0.02);
    // The file's +90 about its Y is -90 about the engine's Y once X is mirrored.
    const Quaternion expected = Quaternion::AngleAxis(-90, Vector3(0, 1, 0));
    EXPECT_LT(player_test::AngleBetween(elbow->rotation() * Quaternion::Inverse(restElbow), expected), 0.5f);
    EXPECT_LT(player_test::AngleBetween(rig.Bone(HumanBodyBones::LeftUpperArm)->rotation(), restUpper), 0.5f);
    EXPECT_LT(player_test::AngleBetween(rightElbow->rotation(), restRight), 0.5f);
    EXPECT_GT((rig.Bone(HumanBodyBones::LeftHand)->position() - restHand).magnitude(), 0.1f);
}

// The toggles: the T-pose puts the model back at rest, the BVH toggle follows the file again, any
// other toggle only logs.
TEST(ViewerMotion, TogglesChooseThePoseSource) {
    MotionRig rig;
    engine::LogCapture log;
    auto w = HumanoidBvh();
    w.frames = {{{"LeftForeArm", {0, 0, 90}}}};
    auto* groupGo = engine::GameObject::Create("Motions");
    auto* group = groupGo->AddComponent<engine::ToggleGroup>();
    group->allowSwitchOff = true;
    auto toggle = [&](const char* name) {
        auto* t = engine::GameObject::Create(name, groupGo->transform())->AddComponent<engine::Toggle>();
        t->SetGroup(group);
        return t;
    };
    auto* tpose = toggle("TPose");
    auto* bvh = toggle("BVH");
    auto* other = toggle("Other");
    rig.viewer->m_motionToggles = group;
    rig.viewer->m_ToggleMotionTPose = tpose;
    rig.viewer->m_ToggleMotionBVH = bvh;
    Transform* elbow = rig.Bone(HumanBodyBones::LeftLowerArm);
    const Quaternion rest = elbow->rotation();
    rig.viewer->LoadMotion("m.bvh", w.Text());
    rig.app.Step(1.0 / 60);
    ASSERT_GT(player_test::AngleBetween(elbow->rotation(), rest), 45.0f);

    tpose->SetIsOn(true);
    rig.app.Step(1.0 / 60);
    rig.app.Step(1.0 / 60);
    EXPECT_LT(player_test::AngleBetween(elbow->rotation(), rest), 0.5f);
    bvh->SetIsOn(true);
    rig.app.Step(1.0 / 60);
    rig.app.Step(1.0 / 60);
    EXPECT_GT(player_test::AngleBetween(elbow->rotation(), rest), 45.0f);
    other->SetIsOn(true);
    rig.app.Step(1.0 / 60);
    EXPECT_EQ(log.Count("motion: no toggle"), 1);
}

// Malformed files are clear errors that name the line; a model load of one builds nothing.
TEST(ViewerMotion, MalformedFilesAreClearErrors) {
    const std::string good = [] {
        auto w = HumanoidBvh();
        w.frames = {{}};
        return w.Text();
    }();
    struct Case {
        std::string text;
        std::string part;
    } cases[] = {
        {"", "expected \"HIERARCHY\""},
        {"HIERARCHY\nROOT Hips\n{\n OFFSET 0 x 0\n", "BVH line 4: expected an offset"},
        {"HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 1 Wrotation\n}\n", "unknown channel"},
        {good.substr(0, good.size() - 20), "unexpected end of file"},
        {good + " 1", "more values than the frames hold"},
        {"HIERARCHY\nROOT Root\n{\n OFFSET 0 0 0\n CHANNELS 3 Zrotation Xrotation Yrotation\n}\nMOTION\nFrames: 0\nFrame Time: 0.033\n",
         "no joint stands for the hips"},
    };
    for (const auto& c : cases) {
        try {
            VRM::BvhImporter::Import("x.bvh", c.text);
            ADD_FAILURE() << "accepted: " << c.part;
        } catch (const VRM::BvhFormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
        }
    }
    MotionRig rig;
    engine::LogCapture log;
    const std::string path = engine::Application::persistentDataPath() + "/bad.BVH";
    engine::File::WriteAllText(path, "HIERARCHY\nROOT");
    auto* host = engine::GameObject::Create("Host")->AddComponent<player_test::TaskHost<engine::GameObject*>>();
    ViewerUI* viewer = rig.viewer;
    host->StartCoroutine(host->Run([viewer, path] { return viewer->LoadPathAsync(path); }));
    ASSERT_TRUE(rig.app.RunUntil([&] { return host->finished; }, 5));
    EXPECT_EQ(host->result.value_or(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("BVH load failed: " + path));
    EXPECT_EQ(rig.viewer->m_src, nullptr);
}
