/*
 * Turns a loaded model into a humanoid in three stages that must run in order: skin weights are
 * moved onto the main bones, the arms and hands are bent into a T-pose, and the resulting
 * hierarchy is recorded in an avatar. Prepare must come first, because the later stages work from
 * the model, renderer and bone dictionary it stores. That dictionary maps MMD bone names to scene
 * objects and serves both the weight remapping and the pose. Index remapping and the human bone
 * list run on a worker, while scene objects are read and changed outside those worker functions.
 */
#include "model/AvatarMaker.h"

#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>

#include "engine/AvatarBuilder.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/HumanBodyBones.h"
#include "engine/Worker.h"

using engine::Transform;
using engine::Vector3;
using Figura::Rendo3D::MMDModel;

namespace {

// Degrees between two vectors; 0 when either is (nearly) zero.
float Angle(const Vector3& a, const Vector3& b) {
    // Doubles keep the product of two small lengths from vanishing. For (1,0,0) and (0,2,0) the
    // length product is 2 and the dot product 0, which gives 90 degrees.
    const double len = static_cast<double>(a.magnitude()) * static_cast<double>(b.magnitude());
    if (len < 1e-15) return 0.0f;
    double c = static_cast<double>(Vector3::Dot(a, b)) / len;
    // Rounding can push the ratio of parallel vectors just past 1, where acos returns NaN.
    c = std::clamp(c, -1.0, 1.0);
    return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}

// The part of v in the plane whose normal is n.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
    // Dividing by the squared length means n need not be a unit vector. With v = (1,2,0) and n =
    // (0,2,0) both the dot product and sq are 4, so n is subtracted once and (1,0,0) remains. A
    // normal of almost no length defines no plane, and v comes back unchanged.
    const float sq = Vector3::Dot(n, n);
    if (sq < std::numeric_limits<float>::min()) return v;
    return v - n * (Vector3::Dot(v, n) / sq);
}

}  // namespace

void AvatarMaker::Prepare(MMDModel* mmdModel, std::shared_ptr<engine::RuntimeAnimatorController> controller) {
    model = mmdModel;
    RuntimeAnimatorController = std::move(controller);
    // The search starts at this object, so the model's bones must already hang below it when
    // Prepare is called. Bones added or renamed later are not found.
    humanBoneDictionary = MakeHumanBoneDictionary(transform());
    // With a null model the renderer stays null too, and MakeAvatar then ends with false at its
    // first stage.
    skinnedMeshRenderer = mmdModel ? mmdModel->SkinnedMeshRenderer.get() : nullptr;
}

std::unordered_map<std::string, engine::Ref<Transform>> AvatarMaker::MakeHumanBoneDictionary(Transform* rootTransform) {
    std::vector<std::string> names;
    // Human bones that have no MMD name, or an empty one, are left out, so the search below
    // doesn't wait for them.
    for (const std::string& human : engine::HumanTrait::BoneName())
        if (const std::string* mmd = MMDModel::Rendo_MMDBoneNameDictionary().Find(human); mmd && !mmd->empty())
            names.push_back(*mmd);
    return MakeHumanBoneDictionary(rootTransform, names);
}

std::unordered_map<std::string, engine::Ref<Transform>> AvatarMaker::MakeHumanBoneDictionary(
    Transform* rootTransform, const std::vector<std::string>& humanBonesContained) {
    std::unordered_map<std::string, engine::Ref<Transform>> out;
    if (!rootTransform) return out;
    std::unordered_map<std::string, bool> sought;
    // The map removes repeated names. The loop below ends early by comparing sizes, and a name
    // counted twice would keep that test from being met.
    for (const auto& n : humanBonesContained) sought.emplace(n, true);
    std::deque<Transform*> queue{rootTransform};
    while (!queue.empty() && out.size() < sought.size()) {
        Transform* t = queue.front();
        queue.pop_front();
        const std::string& name = t->gameObject()->name;
        // The queue yields objects level by level, so when two objects share a name the one nearer
        // the root is kept.
        if (sought.count(name) && !out.count(name)) out.emplace(name, engine::Ref<Transform>(t));
        for (int i = 0; i < t->childCount(); ++i) queue.push_back(t->GetChild(i));
    }
    return out;
}

// The pose has to be in place before BuildAvatar, which copies the local rotations of the
// hierarchy as it finds them. A missing renderer or mesh gives false, whereas a missing pose bone
// leaves EnforceTPose as an exception.
engine::Task<bool> AvatarMaker::MakeAvatar() {
    const bool fixed = co_await FixBoneWeight();
    if (!fixed) {
        engine::Debug::Log("Failed to fix bone.");
        co_return false;
    }
    EnforceTPose();
    const bool built = co_await BuildAvatar();
    co_return built;
}

engine::Task<bool> AvatarMaker::FixBoneWeight() { return FixBoneWeight(skinnedMeshRenderer.get()); }

// Two tables are built from scene objects first, one by object and one by name, and the worker
// then needs only plain index arrays. The influence values stay as they are; only the bone indices
// change, so two slots of a vertex may end up naming the same bone.
engine::Task<bool> AvatarMaker::FixBoneWeight(engine::SkinnedMeshRenderer* renderer) {
    if (!renderer) {
        engine::Debug::Log("No SkinnedMeshRenderer.");
        co_return false;
    }
    std::shared_ptr<engine::Mesh> mesh = renderer->sharedMesh();
    if (!mesh) {
        engine::Debug::Log("No SharedMesh.");
        co_return false;
    }
    MMDModel* m = model.get();
    if (!m) throw std::runtime_error("AvatarMaker has no model.");

    // Per bone of the renderer: the index its weights move to (-1: they stay).
    const auto& bones = renderer->bones();
    std::vector<std::string> names;
    std::vector<int> altIndex(bones.size(), -1), nameIndex(bones.size(), -1);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Transform* b = bones[i].get();
        // The name is pushed even for a null bone, so that names[i] keeps matching bones[i].
        names.push_back(b ? b->gameObject()->name : std::string());
        if (!b) continue;
        if (const auto* target = m->Alt_OriginalBoneDictionary.Find(b))
            if (const int* index = m->OriginalBone_IndexDictionary.Find(target->get())) altIndex[i] = *index;
    }
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const std::string* mapped = MMDModel::Alt_OriginalNameDictionary().Find(names[i]);
        if (!mapped) continue;
        // The mapped name must lead to an object found by Prepare, and that object must have an
        // index in the model. If either lookup fails, nameIndex stays -1 and this table moves
        // nothing.
        auto it = humanBoneDictionary.find(*mapped);
        if (it == humanBoneDictionary.end()) continue;
        if (const int* index = m->OriginalBone_IndexDictionary.Find(it->second.get())) nameIndex[i] = *index;
    }
    std::vector<engine::BoneWeight> weights = mesh->boneWeights();
    // Named before the await: a capturing lambda inside the co_await operand is destroyed twice by GCC 12.
    auto remapAll = [weights = std::move(weights), altIndex, nameIndex]() mutable {
        const int count = static_cast<int>(altIndex.size());
        // The object table is applied first and the name table to its result. With altIndex[7] = 3
        // and nameIndex[3] = 1, slot 7 becomes 3 and then 1.
        auto remap = [&](int& slot) {
            if (slot < 0 || slot >= count) return;
            if (altIndex[static_cast<std::size_t>(slot)] >= 0) slot = altIndex[static_cast<std::size_t>(slot)];
            // The range is tested again because the new index comes from the model's dictionary,
            // not from the size of the renderer's bone list.
            if (slot >= 0 && slot < count && nameIndex[static_cast<std::size_t>(slot)] >= 0)
                slot = nameIndex[static_cast<std::size_t>(slot)];
        };
        for (auto& w : weights) {
            remap(w.boneIndex0);
            remap(w.boneIndex1);
            remap(w.boneIndex2);
            remap(w.boneIndex3);
        }
        // A captured vector is not a local variable, so a plain return would copy it. The move
        // leaves the capture emptied, which makes this a function to run once.
        return std::move(weights);
    };
    const std::vector<engine::BoneWeight> remapped = co_await engine::RunOnWorker(std::move(remapAll));
    mesh->SetBoneWeights(remapped);
    co_return true;
}

// Translates the human name to its MMD name and looks that up in the dictionary. The result is
// never null: an unmapped name, an object that was not found and an empty reference all end in the
// exception.
Transform* AvatarMaker::Bone(const std::string& humanName) const {
    const std::string* mmd = MMDModel::Rendo_MMDBoneNameDictionary().Find(humanName);
    if (mmd && !mmd->empty())
        if (auto it = humanBoneDictionary.find(*mmd); it != humanBoneDictionary.end() && it->second)
            return it->second.get();
    throw std::runtime_error("The bone " + humanName + " needed for the T-pose is missing.");
}

void AvatarMaker::EnforceTPose() {
    const Vector3 R = transform()->right();
    const Vector3 U = transform()->up();
    // All bones are fetched before the first turn, so a missing one throws while the pose is still
    // untouched.
    Transform* rightUpper = Bone("RightUpperArm");
    Transform* rightLower = Bone("RightLowerArm");
    Transform* leftUpper = Bone("LeftUpperArm");
    Transform* leftLower = Bone("LeftLowerArm");
    Transform* leftHand = Bone("LeftHand");
    Transform* rightHand = Bone("RightHand");
    Transform* leftMiddle = Bone("Left Middle Proximal");
    Transform* rightMiddle = Bone("Right Middle Proximal");

    // A turn about an axis taken in the bone's own frame.
    auto turn = [](Transform* bone, const Vector3& axis, float angle) {
        // Parallel vectors have a zero cross product and so give no axis; the bone is then left as
        // it is.
        if (angle == 0.0f || axis.sqrMagnitude() == 0.0f) return;
        bone->Rotate(axis, angle, engine::Space::Self);
    };

    // 1. Upper arms along R and -R.
    const Vector3 dR = rightLower->position() - rightUpper->position();
    const Vector3 dL = leftLower->position() - leftUpper->position();
    turn(rightUpper, Vector3::Cross(dR, R), Angle(R, dR));
    // The operands are swapped because the target is -R: Cross(R, dL) equals Cross(dL, -R). With R
    // = (1,0,0) and dL = (-1,-1,0) the axis is (0,0,-1) and the angle 45 degrees.
    turn(leftUpper, Vector3::Cross(R, dL), Angle(-R, dL));

    // 2. Hands level: the middle finger into the horizontal plane.
    const Vector3 vL = leftMiddle->position() - leftHand->position();
    const Vector3 pL = ProjectOnPlane(vL, U);
    turn(leftHand, Vector3::Cross(vL, pL), Angle(vL, pL));
    const Vector3 vR = rightMiddle->position() - rightHand->position();
    const Vector3 pR = ProjectOnPlane(vR, U);
    turn(rightHand, Vector3::Cross(vR, pR), Angle(vR, pR));

    // 3. Hands along the arms: the middle finger onto R and -R (each axis turns the finger
    // direction towards its target, as in step 1).
    const Vector3 eR = rightMiddle->position() - rightHand->position();
    turn(rightHand, Vector3::Cross(eR, R), Angle(R, eR));
    const Vector3 eL = leftMiddle->position() - leftHand->position();
    turn(leftHand, Vector3::Cross(R, eL), Angle(-R, eL));
}

// Touches only the static name tables and no scene object, which lets BuildAvatar run it on a
// worker.
std::vector<engine::HumanBone> AvatarMaker::HumanBones() {
    std::vector<engine::HumanBone> out;
    for (const std::string& human : engine::HumanTrait::BoneName()) {
        const std::string* mmd = MMDModel::Rendo_MMDBoneNameDictionary().Find(human);
        if (!mmd || mmd->empty()) continue;
        engine::HumanBone b;
        b.humanName = human;
        b.boneName = *mmd;
        b.limit.useDefaultValues = true;
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<engine::SkeletonBone> AvatarMaker::GetTransforms(Transform* t) {
    std::vector<engine::SkeletonBone> out;
    // A lambda can't refer to itself by name, so it receives itself as an argument. Each node is
    // stored before its children, and the root comes first.
    auto visit = [&out](auto& self, Transform* node) -> void {
        engine::SkeletonBone b;
        b.name = node->gameObject()->name;
        b.position = node->localPosition();
        b.rotation = node->localRotation();
        b.scale = node->localScale();
        out.push_back(std::move(b));
        for (int i = 0; i < node->childCount(); ++i) self(self, node->GetChild(i));
    };
    if (t) visit(visit, t);
    return out;
}

engine::Task<bool> AvatarMaker::BuildAvatar() {
    auto human = co_await engine::RunOnWorker([] { return HumanBones(); });
    engine::HumanDescription description;
    description.human = std::move(human);
    // Taken on this side of the await because it reads live transforms. The boneName entries of
    // the human list refer to these objects by name, so both must come from the same naming.
    description.skeleton = GetTransforms(transform());
    description.upperArmTwist = 0.5f;
    description.lowerArmTwist = 0.5f;
    description.upperLegTwist = 0.5f;
    description.lowerLegTwist = 0.5f;
    description.armStretch = 0.05f;
    description.legStretch = 0.05f;
    description.feetSpacing = 0.05f;
    description.hasTranslationDoF = false;
    auto avatar = engine::AvatarBuilder::BuildHumanAvatar(gameObject(), description);
    // An object called "Model" gets an avatar called "ModelAvatar".
    avatar->name = gameObject()->name + AvatarNameTail;
    if (avatar->isValid() && avatar->isHuman()) {
        // The animator is added only once the avatar has proved valid and human, so a failed build
        // leaves no new component behind and the animator field unchanged.
        auto* a = gameObject()->AddComponent<engine::Animator>();
        a->SetAvatar(avatar);
        a->applyRootMotion = true;
        a->SetRuntimeAnimatorController(RuntimeAnimatorController);
        animator = a;
        co_return true;
    }
    engine::Debug::LogError("Error when building avatar");
    co_return false;
}
