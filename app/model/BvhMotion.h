#pragma once
// BVH motions for humanoid models: the text format (a joint tree with offsets and channels, then
// the frames), a skeleton built from it that plays the frames, and the pose transfer that makes a
// humanoid follow another humanoid's pose, bone by bone, relative to each one's rest pose.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/HumanBodyBones.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace VRM {

class BvhFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BvhJoint {
    enum class Channel { Xposition, Yposition, Zposition, Xrotation, Yrotation, Zrotation };
    std::string name;
    int parent = -1;
    engine::Vector3 offset;  // as written in the file (right-handed)
    std::vector<Channel> channels;
    int firstValue = 0;  // index of its first channel in a frame
};

struct BvhMotion {
    std::vector<BvhJoint> joints;  // parents before children
    std::vector<std::vector<float>> frames;
    float frameTime = 1.0f / 30.0f;
    int channelCount = 0;

    // Throws BvhFormatException naming the line of the fault.
    static BvhMotion Parse(const std::string& text);
};

// The humanoid bone a BVH joint name stands for (case and a "prefix:" ignored), or LastBone.
engine::HumanBodyBones HumanBoneOfBvhJoint(const std::string& name);

// A humanoid's pose as the transfer reads and writes it: every mapped bone's rotation in the
// space of the humanoid's root object, and that rotation at rest.
class HumanPoseTransfer : public engine::MonoBehaviour {
public:
    enum class SourceType { None, HumanPoseTransfer, HumanPoseClip };
    // A stored pose: each bone's turn from its rest rotation, in root space.
    using Pose = std::map<engine::HumanBodyBones, engine::Quaternion>;

    SourceType sourceType = SourceType::None;
    engine::Ref<HumanPoseTransfer> Source;
    std::shared_ptr<Pose> PoseClip;

    // The bones from the animator's avatar on this object, or the given map; the current pose is
    // the rest pose.
    void SetupFromAnimator();
    void Setup(const std::map<engine::HumanBodyBones, engine::Ref<engine::Transform>>& bones);
    bool isSetUp() const { return !bones_.empty(); }
    // Each mapped bone's turn from rest, in root space.
    Pose GetPose() const;
    // Turns every mapped bone by the pose's turn from its rest, parents first.
    void SetPose(const Pose& pose);
    engine::Transform* Bone(engine::HumanBodyBones bone) const;

    void LateUpdate() override;

private:
    struct Slot {
        engine::Ref<engine::Transform> bone;
        engine::Quaternion rest;  // root space
    };
    std::map<engine::HumanBodyBones, Slot> bones_;
    std::vector<engine::HumanBodyBones> order_;  // parents first
};

// Plays a BVH motion on the skeleton built for it, looping.
class BvhPlayer : public engine::MonoBehaviour {
public:
    std::shared_ptr<BvhMotion> motion;
    std::vector<engine::Ref<engine::Transform>> joints;  // one per motion joint
    float time = 0.0f;

    void ApplyFrame(int frame);
    void Update() override;
};

class BvhImporter {
public:
    // Builds the skeleton of the text under a new object named after the file, with a BvhPlayer
    // at frame 0 and a HumanPoseTransfer over the joints the name table knows. Throws
    // BvhFormatException for a malformed text or one without hips.
    static engine::GameObject* Import(const std::string& path, const std::string& text);
};

}  // namespace VRM
