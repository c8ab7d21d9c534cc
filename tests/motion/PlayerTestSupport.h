/*
 * Supplies the model that the player tests move, coroutine hosts for asynchronous calls, and
 * helpers to compare and convert rotations. MakeHumanoid creates the bones in world space, puts
 * the blend shapes on a face renderer, then describes the finished hierarchy to the avatar builder
 * and hands back pointers into it. A host's Run awaits a task and catches its exception, so a test
 * starts it, steps the app until finished is set, and only then reads the error or result.
 * Rotations meant for a written motion go through FileRotation first, and AngleBetween measures
 * what the player made of them.
 */
#pragma once
// A small hand-built humanoid, a writer-made motion on disk, and helpers to run the player's
// asynchronous work on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MotionTestSupport.h"
#include "TestApp.h"
#include "engine/Animator.h"
#include "engine/AvatarBuilder.h"
#include "engine/GameObject.h"
#include "engine/HumanBodyBones.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Task.h"
#include "model/AvatarMaker.h"
#include "motion/RendoVMDPlayer.h"

namespace player_test {

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// Runs a task to its end from a routine; `error` holds what it raised.
template <class T>
struct TaskHost : engine::MonoBehaviour {
    // Stays empty when the task throws, so test it or use value_or before reading.
    std::optional<T> result;
    std::string error;
    // Set on success and on failure alike, after the other fields, so waiting on it cannot hang on
    // a task that throws a standard exception.
    bool finished = false;
    // Takes a function rather than a task: make runs inside the try, so an exception raised while
    // creating the task is recorded too. As a coroutine parameter it lives in the coroutine's
    // frame until the end.
    engine::Routine Run(std::function<engine::Task<T>()> make) {
        try {
            result = co_await make();
        } catch (const std::exception& e) {
            error = e.what();
        }
        finished = true;
    }
};

// A separate type because std::optional<void> does not exist. Run takes a task already made, so
// whatever is thrown while making it reaches the caller instead of error.
struct VoidHost : engine::MonoBehaviour {
    std::string error;
    bool finished = false;
    engine::Routine Run(engine::Task<void> task) {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            error = e.what();
        }
        finished = true;
    }
};

// A humanoid of MMD-named bones whose avatar maps 上半身2 to the upper chest and the thumb
// bones 親指０/１/２ to the proximal, intermediate and distal thumb slots, as the model build does.
struct HandBuiltModel {
    engine::GameObject* root = nullptr;
    engine::Animator* animator = nullptr;
    engine::SkinnedMeshRenderer* face = nullptr;
    // Searches the whole tree on each call and gives nullptr for an unknown name. The match is
    // exact: full-width １ and plain 1 differ.
    Transform* bone(const std::string& name) const { return Find(root->transform(), name); }

    // Tests a node before its children and takes children in order, so of two equal names the
    // first in depth-first order wins.
    static Transform* Find(Transform* t, const std::string& name) {
        if (t->gameObject()->name == name) return t;
        for (int i = 0; i < t->childCount(); ++i)
            if (Transform* r = Find(t->GetChild(i), name)) return r;
        return nullptr;
    }
};

inline HandBuiltModel MakeHumanoid(const std::vector<std::string>& morphs = {"あ", "まばたき"}) {
    HandBuiltModel m;
    m.root = engine::GameObject::Create("Model");
    auto add = [](const std::string& name, Transform* parent, Vector3 p) {
        Transform* t = engine::GameObject::Create(name, parent)->transform();
        // Set after parenting and in world space, so the tables below read as absolute places: the
        // head at 1.5 under a neck at 1.4 gets a local height of 0.1.
        t->SetPosition(p);
        return t;
    };
    Transform* r = engine::GameObject::Create("Root", m.root->transform())->transform();
    Transform* all = add("全ての親", r, {0, 0, 0});
    Transform* center = add("センター", all, {0, 0.8f, 0});
    Transform* upper = add("上半身", center, {0, 0.9f, 0});
    Transform* upper2 = add("上半身2", upper, {0, 1.1f, 0});
    Transform* neck = add("首", upper2, {0, 1.4f, 0});
    add("頭", neck, {0, 1.5f, 0});
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? "左" : "右";
        // The left side lies on positive x, the right side mirrors it.
        const float x = side == 0 ? 1.0f : -1.0f;
        Transform* sh = add(s + "肩", upper2, {0.05f * x, 1.35f, 0});
        Transform* arm = add(s + "腕", sh, {0.15f * x, 1.35f, 0});
        Transform* elbow = add(s + "ひじ", arm, {0.4f * x, 1.35f, 0});
        Transform* wrist = add(s + "手首", elbow, {0.65f * x, 1.35f, 0});
        Transform* t0 = add(s + "親指０", wrist, {0.67f * x, 1.33f, -0.02f});
        Transform* t1 = add(s + "親指１", t0, {0.69f * x, 1.33f, -0.03f});
        add(s + "親指２", t1, {0.71f * x, 1.33f, -0.04f});
        Transform* i1 = add(s + "人指１", wrist, {0.7f * x, 1.35f, 0});
        Transform* i2 = add(s + "人指２", i1, {0.73f * x, 1.35f, 0});
        add(s + "人指３", i2, {0.76f * x, 1.35f, 0});
        Transform* leg = add(s + "足", center, {0.1f * x, 0.8f, 0});
        // The small z offset takes the knee out of the line from hip to ankle, so the rest leg
        // already has a direction to bend in.
        Transform* knee = add(s + "ひざ", leg, {0.1f * x, 0.45f, -0.01f});
        Transform* ankle = add(s + "足首", knee, {0.1f * x, 0.1f, 0});
        add(s + "つま先", ankle, {0.1f * x, 0.0f, -0.1f});
    }
    // The face: one mesh with blend shapes.
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<Vector3> vertices(4, Vector3::zero);
    mesh->SetVertices(vertices);
    // One offset for each of the four vertices. The tests read only weights, so the shape itself
    // can be arbitrary.
    std::vector<Vector3> delta(4, Vector3(0, 0.01f, 0));
    for (const auto& name : morphs) mesh->AddBlendShapeFrame(name, 100.0f, std::span<const Vector3>(delta), std::span<const Vector3>(), std::span<const Vector3>());
    m.face = r->gameObject()->AddComponent<engine::SkinnedMeshRenderer>();
    m.face->SetSharedMesh(mesh);

    engine::HumanDescription d;
    auto map = [&](HumanBodyBones b, const std::string& name) {
        // The slot name is looked up by the enum's value, so the trait table and the enum must
        // keep the same order.
        d.human.push_back({name, engine::HumanTrait::BoneName()[static_cast<int>(b)], {}});
    };
    using H = HumanBodyBones;
    map(H::Hips, "センター");
    map(H::Spine, "上半身");
    map(H::UpperChest, "上半身2");
    map(H::Neck, "首");
    map(H::Head, "頭");
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? "左" : "右";
        auto h = [&](H left, H right) { return side == 0 ? left : right; };
        map(h(H::LeftShoulder, H::RightShoulder), s + "肩");
        map(h(H::LeftUpperArm, H::RightUpperArm), s + "腕");
        map(h(H::LeftLowerArm, H::RightLowerArm), s + "ひじ");
        map(h(H::LeftHand, H::RightHand), s + "手首");
        map(h(H::LeftThumbProximal, H::RightThumbProximal), s + "親指０");
        map(h(H::LeftThumbIntermediate, H::RightThumbIntermediate), s + "親指１");
        map(h(H::LeftThumbDistal, H::RightThumbDistal), s + "親指２");
        map(h(H::LeftIndexProximal, H::RightIndexProximal), s + "人指１");
        map(h(H::LeftIndexIntermediate, H::RightIndexIntermediate), s + "人指２");
        map(h(H::LeftIndexDistal, H::RightIndexDistal), s + "人指３");
        map(h(H::LeftUpperLeg, H::RightUpperLeg), s + "足");
        map(h(H::LeftLowerLeg, H::RightLowerLeg), s + "ひざ");
        map(h(H::LeftFoot, H::RightFoot), s + "足首");
        map(h(H::LeftToes, H::RightToes), s + "つま先");
    }
    // Collected only now that the last bone exists; a bone added later would be missing from the
    // skeleton.
    d.skeleton = AvatarMaker::GetTransforms(m.root->transform());
    auto avatar = engine::AvatarBuilder::BuildHumanAvatar(m.root, d);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use gtest's fatal
    // checks. A failed build is reported and the model is still returned.
    EXPECT_TRUE(avatar->isValid()) << avatar->buildError();
    m.animator = m.root->AddComponent<engine::Animator>();
    m.animator->SetAvatar(avatar);
    return m;
}

inline float AngleBetween(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float d = std::fabs(Quaternion::Dot(Quaternion::Normalize(a), Quaternion::Normalize(b)));
    // Rounding can push the dot product just above 1, where acos gives NaN; min prevents that. The
    // result is in degrees from 0 to 180: for a 40 degree turn the dot is cos 20, and twice 20 is
    // 40.
    return 2.0f * std::acos(std::min(1.0f, d)) * 57.29578f;
}

// Only repacks the components; unlike FileRotation it does not change axes.
inline std::array<float, 4> Q(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// A rotation in the file's axes whose reading is `q` in the engine's.
inline std::array<float, 4> FileRotation(const Quaternion& q) { return {-q.x, q.y, -q.z, q.w}; }

}  // namespace player_test
