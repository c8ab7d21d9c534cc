/*
 * Reads BVH motion text, builds a skeleton of scene objects from it and carries its pose over to
 * other humanoid skeletons. Parsing splits the text into tokens and yields a flat joint list,
 * parents first, plus one row of channel values per frame. Import creates an object per joint, and
 * BvhPlayer writes the row for the current time into those objects. HumanPoseTransfer stores each
 * bone's rest rotation and expresses poses as turns away from it, so skeletons with differently
 * oriented bones can share them. Setup must therefore run while the skeleton is at rest.
 */
#include "model/BvhMotion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/Time.h"

namespace VRM {

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Tokens with their line numbers.
struct Tokens {
    // Filled once by the constructor and not changed afterwards, so the string references handed
    // out by Next stay valid while parsing goes on.
    std::vector<std::pair<std::string, int>> items;
    std::size_t at = 0;

    explicit Tokens(const std::string& text) {
        int line = 1;
        std::string word;
        auto flush = [&] {
            // Flushing happens before the line counter moves on, so a word that ends at a newline
            // keeps its own line.
            if (!word.empty()) items.push_back({word, line});
            word.clear();
        };
        for (char c : text) {
            if (c == '\n') {
                flush();
                ++line;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                flush();
            } else {
                word.push_back(c);
            }
        }
        flush();
    }
    bool done() const { return at >= items.size(); }
    // At the end of the input the last token's line is reported, or 1 if there are no tokens.
    int line() const { return done() ? (items.empty() ? 1 : items.back().second) : items[at].second; }
    [[noreturn]] void Fail(const std::string& what) const {
        throw BvhFormatException("BVH line " + std::to_string(line()) + ": " + what);
    }
    const std::string& Next(const std::string& what) {
        if (done()) Fail("unexpected end of file, expected " + what);
        return items[at++].first;
    }
    void Expect(const std::string& word) {
        const std::string& got = Next("\"" + word + "\"");
        if (got != word) {
            // Stepping back makes Fail report the line of the offending token instead of the one
            // after it.
            --at;
            Fail("expected \"" + word + "\", found \"" + got + "\"");
        }
    }
    bool Peek(const std::string& word) const { return !done() && items[at].first == word; }
    float Number(const std::string& what) {
        // Next stays outside the try block, so its end-of-file error is not caught and reworded
        // below.
        const std::string& s = Next(what);
        try {
            std::size_t used = 0;
            const float v = std::stof(s, &used);
            // stof stops at the first character it can't use: for "1.5x" it reads 3 of 4
            // characters, and the token is refused. Infinity and NaN are refused as well, and the
            // throw leads to the same message as a failed conversion.
            if (used != s.size() || !std::isfinite(v)) throw std::invalid_argument(s);
            return v;
        } catch (const std::exception&) {
            --at;
            Fail("expected " + what + ", found \"" + s + "\"");
        }
    }
    int Count(const std::string& what) {
        const float v = Number(what);
        // Up to ten million, a float holds every whole number exactly, so the conversion to int
        // below loses nothing.
        if (v < 0 || v != std::floor(v) || v > 1e7f) {
            --at;
            Fail(what + " is no count");
        }
        return static_cast<int>(v);
    }
};

BvhJoint::Channel ChannelOf(Tokens& t) {
    const std::string& s = t.Next("a channel");
    static const std::pair<const char*, BvhJoint::Channel> names[] = {
        {"Xposition", BvhJoint::Channel::Xposition}, {"Yposition", BvhJoint::Channel::Yposition},
        {"Zposition", BvhJoint::Channel::Zposition}, {"Xrotation", BvhJoint::Channel::Xrotation},
        {"Yrotation", BvhJoint::Channel::Yrotation}, {"Zrotation", BvhJoint::Channel::Zrotation}};
    for (const auto& [name, channel] : names)
        if (s == name) return channel;
    --t.at;
    t.Fail("unknown channel \"" + s + "\"");
}

// Reads one joint with its braces and calls itself for each child. The name has not been consumed
// yet, but the word ROOT or JOINT has. A parent of -1 marks the root.
void ParseJoint(Tokens& t, BvhMotion& m, int parent) {
    BvhJoint joint;
    joint.name = t.Next("a joint name");
    joint.parent = parent;
    t.Expect("{");
    t.Expect("OFFSET");
    joint.offset.x = t.Number("an offset");
    joint.offset.y = t.Number("an offset");
    joint.offset.z = t.Number("an offset");
    // A joint without a channel list is accepted; it takes no values from a frame and keeps its
    // offset.
    if (t.Peek("CHANNELS")) {
        t.Next("CHANNELS");
        const int n = t.Count("a channel count");
        if (n > 6) t.Fail("more than 6 channels");
        for (int i = 0; i < n; ++i) joint.channels.push_back(ChannelOf(t));
    }
    // Values in a frame follow the order in which joints appear, so the running total is this
    // joint's start. A root with 6 channels starts at 0, a child with 3 at 6 and the next joint at
    // 9.
    joint.firstValue = m.channelCount;
    m.channelCount += static_cast<int>(joint.channels.size());
    const int self = static_cast<int>(m.joints.size());
    // Stored before any child is read, so a parent's index is smaller than those of its children;
    // Import depends on that. Children get the index, since a reference into the growing vector
    // could become invalid.
    m.joints.push_back(joint);
    // At the end of the input Peek is false, and Next then reports the missing brace.
    while (!t.Peek("}")) {
        const std::string& word = t.Next("\"JOINT\", \"End\" or \"}\"");
        if (word == "JOINT") {
            ParseJoint(t, m, self);
        } else if (word == "End") {
            t.Expect("Site");
            t.Expect("{");
            t.Expect("OFFSET");
            // The offset of an end site must be well formed, but it is not kept and no joint is
            // made for it.
            for (int i = 0; i < 3; ++i) t.Number("an offset");
            t.Expect("}");
        } else {
            --t.at;
            t.Fail("expected \"JOINT\", \"End\" or \"}\", found \"" + word + "\"");
        }
    }
    t.Expect("}");
}

// The file is right-handed; the engine's space mirrors X.
Vector3 ToEngine(const Vector3& v) { return {-v.x, v.y, v.z}; }
// Mirroring X keeps turns about X and reverses those about Y and Z. A turn of 90 degrees about Y,
// (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quaternion ToEngine(const Quaternion& q) { return {q.x, -q.y, -q.z, q.w}; }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

BvhMotion BvhMotion::Parse(const std::string& text) {
    Tokens t(text);
    BvhMotion m;
    t.Expect("HIERARCHY");
    t.Expect("ROOT");
    // Adds up channelCount over all joints, which the frame loop needs to know how many numbers
    // make a row.
    ParseJoint(t, m, -1);
    t.Expect("MOTION");
    t.Expect("Frames:");
    const int frames = t.Count("a frame count");
    t.Expect("Frame");
    t.Expect("Time:");
    m.frameTime = t.Number("a frame time");
    // BvhPlayer::Update divides by this time, so zero must not get through.
    if (m.frameTime <= 0) t.Fail("the frame time is not positive");
    // The reservation is capped, so a huge count in the text claims little memory before the
    // values have actually been read.
    m.frames.reserve(static_cast<std::size_t>(std::min(frames, 100000)));
    for (int f = 0; f < frames; ++f) {
        std::vector<float> values(static_cast<std::size_t>(m.channelCount));
        for (auto& v : values) v = t.Number("a value of frame " + std::to_string(f));
        m.frames.push_back(std::move(values));
    }
    // Leftover tokens mean that the frame count or the channel lists don't match the data.
    if (!t.done()) t.Fail("more values than the frames hold");
    return m;
}

HumanBodyBones HumanBoneOfBvhJoint(const std::string& raw) {
    // Drops everything up to the first colon: "rig:LeftArm" becomes "LeftArm", then "leftarm",
    // which stands for the left upper arm. Names that are not in the table give LastBone, used
    // here for no bone.
    std::string name = raw.substr(raw.find(':') == std::string::npos ? 0 : raw.find(':') + 1);
    name = Lower(name);
    static const std::map<std::string, HumanBodyBones> table = [] {
        using H = HumanBodyBones;
        std::map<std::string, HumanBodyBones> t = {
            {"hips", H::Hips},           {"pelvis", H::Hips},          {"spine", H::Spine},
            {"spine1", H::Chest},        {"chest", H::Chest},          {"spine2", H::UpperChest},
            {"upperchest", H::UpperChest}, {"chest2", H::UpperChest},  {"neck", H::Neck},
            {"head", H::Head},
        };
        for (int side = 0; side < 2; ++side) {
            const std::string s = side == 0 ? "left" : "right";
            const std::string c = side == 0 ? "l" : "r";
            auto h = [side](H l, H r) { return side == 0 ? l : r; };
            for (const auto& n : {s + "shoulder", s + "collar", c + "collar"}) t[n] = h(H::LeftShoulder, H::RightShoulder);
            // The plain word "arm" means the upper arm, whereas "leg" further down means the lower
            // leg; the thigh needs "upleg", "upperleg" or "thigh".
            for (const auto& n : {s + "arm", s + "upperarm", c + "shldr"}) t[n] = h(H::LeftUpperArm, H::RightUpperArm);
            for (const auto& n : {s + "forearm", s + "lowerarm", c + "forearm"}) t[n] = h(H::LeftLowerArm, H::RightLowerArm);
            for (const auto& n : {s + "hand", c + "hand"}) t[n] = h(H::LeftHand, H::RightHand);
            for (const auto& n : {s + "upleg", s + "upperleg", s + "thigh", c + "thigh"}) t[n] = h(H::LeftUpperLeg, H::RightUpperLeg);
            for (const auto& n : {s + "leg", s + "lowerleg", s + "shin", c + "shin"}) t[n] = h(H::LeftLowerLeg, H::RightLowerLeg);
            for (const auto& n : {s + "foot", c + "foot"}) t[n] = h(H::LeftFoot, H::RightFoot);
            for (const auto& n : {s + "toebase", s + "toes", s + "toe"}) t[n] = h(H::LeftToes, H::RightToes);
        }
        return t;
    }();
    auto it = table.find(name);
    return it == table.end() ? HumanBodyBones::LastBone : it->second;
}

// ---- pose transfer ----

namespace {

// The bone's rotation as seen from the root, so turning the whole figure does not alter a pose.
Quaternion RootSpace(const engine::Transform* root, const engine::Transform* bone) {
    return Quaternion::Inverse(root->rotation()) * bone->rotation();
}

}  // namespace

void HumanPoseTransfer::SetupFromAnimator() {
    std::map<HumanBodyBones, engine::Ref<engine::Transform>> bones;
    // Without a human animator the map stays empty, and Setup then clears any earlier bones.
    if (auto* animator = gameObject()->GetComponent<engine::Animator>(); animator && animator->isHuman())
        for (int b = 0; b < engine::HumanTrait::BoneCount; ++b)
            if (engine::Transform* t = animator->GetBoneTransform(static_cast<HumanBodyBones>(b)))
                bones[static_cast<HumanBodyBones>(b)] = t;
    Setup(bones);
}

// Whatever pose the bones have at this moment becomes the rest pose that later turns are measured
// from. Calling it again replaces the earlier setup completely.
void HumanPoseTransfer::Setup(const std::map<HumanBodyBones, engine::Ref<engine::Transform>>& bones) {
    bones_.clear();
    order_.clear();
    for (const auto& [b, t] : bones)
        if (t) bones_[b] = Slot{t, RootSpace(transform(), t.get())};
    // Parents first: by depth below the root.
    for (const auto& [b, slot] : bones_) order_.push_back(b);
    auto depth = [](const engine::Transform* t) {
        int d = 0;
        // Counts up to the top of the scene, not just to the root. For bones below the same root
        // this adds the same amount to each, so the order is unaffected.
        for (; t; t = t->parent()) ++d;
        return d;
    };
    std::stable_sort(order_.begin(), order_.end(),
                     [&](HumanBodyBones a, HumanBodyBones b) { return depth(bones_[a].bone.get()) < depth(bones_[b].bone.get()); });
}

engine::Transform* HumanPoseTransfer::Bone(HumanBodyBones bone) const {
    auto it = bones_.find(bone);
    return it == bones_.end() ? nullptr : it->second.bone.get();
}

HumanPoseTransfer::Pose HumanPoseTransfer::GetPose() const {
    Pose pose;
    for (const auto& [b, slot] : bones_)
        if (slot.bone) pose[b] = RootSpace(transform(), slot.bone.get()) * Quaternion::Inverse(slot.rest);
    return pose;
}

void HumanPoseTransfer::SetPose(const Pose& pose) {
    const Quaternion root = transform()->rotation();
    // Rotations are set in world space, and a parent's turn carries its children along. Setting a
    // child before its parent would spoil the child's result.
    for (HumanBodyBones b : order_) {
        const Slot& slot = bones_[b];
        if (!slot.bone) continue;
        auto it = pose.find(b);
        // A bone that the pose does not mention goes back to rest instead of keeping its last
        // turn.
        const Quaternion turn = it == pose.end() ? Quaternion::identity : it->second;
        slot.bone->SetRotation(root * turn * slot.rest);
    }
}

void HumanPoseTransfer::LateUpdate() {
    if (!isSetUp()) return;
    // Taking the pose from itself is ruled out; a source that is not set leaves the bones as they
    // are.
    if (sourceType == SourceType::HumanPoseTransfer && Source && Source.get() != this) SetPose(Source->GetPose());
    else if (sourceType == SourceType::HumanPoseClip && PoseClip) SetPose(*PoseClip);
}

// ---- the skeleton and its player ----

void BvhPlayer::ApplyFrame(int frame) {
    if (!motion || motion->frames.empty()) return;
    // The motion repeats: with 10 frames, frame 23 shows frame 3.
    const auto& values = motion->frames[static_cast<std::size_t>(frame) % motion->frames.size()];
    for (std::size_t j = 0; j < motion->joints.size() && j < joints.size(); ++j) {
        const BvhJoint& joint = motion->joints[j];
        engine::Transform* t = joints[j].get();
        if (!t) continue;
        // Position channels add to the offset, and an axis without a channel keeps it. Everything
        // is worked out in the file's space and mirrored only at the end, so the channel order
        // keeps its meaning.
        Vector3 position = joint.offset;
        Quaternion rotation = Quaternion::identity;
        for (std::size_t c = 0; c < joint.channels.size(); ++c) {
            const float v = values[static_cast<std::size_t>(joint.firstValue) + c];
            switch (joint.channels[c]) {
                case BvhJoint::Channel::Xposition: position.x = joint.offset.x + v; break;
                case BvhJoint::Channel::Yposition: position.y = joint.offset.y + v; break;
                case BvhJoint::Channel::Zposition: position.z = joint.offset.z + v; break;
                // Channels apply in the order written: the first is the outermost turn.
                case BvhJoint::Channel::Xrotation: rotation = rotation * Quaternion::AngleAxis(v, Vector3(1, 0, 0)); break;
                case BvhJoint::Channel::Yrotation: rotation = rotation * Quaternion::AngleAxis(v, Vector3(0, 1, 0)); break;
                case BvhJoint::Channel::Zrotation: rotation = rotation * Quaternion::AngleAxis(v, Vector3(0, 0, 1)); break;
            }
        }
        t->SetLocalPosition(ToEngine(position));
        t->SetLocalRotation(ToEngine(rotation));
    }
}

void BvhPlayer::Update() {
    if (!motion || motion->frames.empty()) return;
    time += engine::Time::deltaTime();
    // The division is cut to a whole frame without blending: at 0.25 seconds and 0.1 per frame,
    // frame 2 is shown.
    ApplyFrame(static_cast<int>(time / motion->frameTime));
}

engine::GameObject* BvhImporter::Import(const std::string& path, const std::string& text) {
    // Parsed before any object is created, so malformed text throws without leaving anything in
    // the scene.
    auto motion = std::make_shared<BvhMotion>(BvhMotion::Parse(text));
    engine::GameObject* root = engine::GameObject::Create(std::filesystem::path(path).stem().string());
    auto* player = root->AddComponent<BvhPlayer>();
    player->motion = motion;
    std::map<HumanBodyBones, engine::Ref<engine::Transform>> bones;
    for (const BvhJoint& joint : motion->joints) {
        // The parent's object already exists, because joints are listed parents first and
        // player->joints grows in the same order.
        engine::Transform* parent = joint.parent < 0 ? root->transform() : player->joints[static_cast<std::size_t>(joint.parent)].get();
        engine::GameObject* go = engine::GameObject::Create(joint.name, parent);
        go->transform()->SetLocalPosition(ToEngine(joint.offset));
        player->joints.push_back(go->transform());
        const HumanBodyBones b = HumanBoneOfBvhJoint(joint.name);
        // When several joints stand for the same bone, such as "Spine1" and "Chest", the first in
        // the file is used.
        if (b != HumanBodyBones::LastBone && !bones.count(b)) bones[b] = go->transform();
    }
    if (!bones.count(HumanBodyBones::Hips)) {
        // The partly built skeleton is removed before throwing, since the caller receives no
        // pointer to clean up with.
        engine::Object::DestroyImmediate(root);
        throw BvhFormatException("BVH: no joint stands for the hips");
    }
    auto* transfer = root->AddComponent<HumanPoseTransfer>();
    transfer->Setup(bones);  // rest: every channel at zero
    // Applied after Setup on purpose: done earlier, the first frame would be taken for the rest
    // pose and its turns would be lost from every pose handed on.
    player->ApplyFrame(0);
    return root;
}

}  // namespace VRM
