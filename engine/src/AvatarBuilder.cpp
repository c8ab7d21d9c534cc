/*
 * Builds a human avatar by matching a description's bone names to objects in a hierarchy. The
 * builder indexes the objects by name, fills one slot per human bone, and then checks that
 * required bones are present and that the parent order holds. The first failed check ends the
 * build with a message stored in the avatar.
 */
#include "engine/AvatarBuilder.h"

#include <deque>
#include <map>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

const std::string& Avatar::GetBoneName(HumanBodyBones bone) const {
    static const std::string none;
    const int i = static_cast<int>(bone);
    return (i >= 0 && i < HumanTrait::BoneCount) ? boneNames_[i] : none;
}

namespace {

// First object of each name, breadth first from the root.
std::map<std::string, Transform*> FirstByName(Transform* root) {
    std::map<std::string, Transform*> found;
    std::deque<Transform*> queue{root};
    while (!queue.empty()) {
        Transform* t = queue.front();
        queue.pop_front();
        // emplace ignores a name already present, so the object nearest the root wins over a
        // deeper one of the same name.
        found.emplace(t->gameObject()->name, t);
        for (int i = 0; i < t->childCount(); ++i) queue.push_back(t->GetChild(i));
    }
    return found;
}

}  // namespace

// Never returns null; failure shows in the avatar's error text and in valid_ not being set.
std::shared_ptr<Avatar> AvatarBuilder::BuildHumanAvatar(const GameObject* root, const HumanDescription& description) {
    auto avatar = std::make_shared<Avatar>();
    avatar->description_ = description;
    auto fail = [&](std::string why) {
        avatar->error_ = std::move(why);
        avatar->boneNames_.fill(std::string());
        return avatar;
    };
    if (!IsAlive(root)) return fail("no root object");

    const auto byName = FirstByName(root->transform());
    std::array<Transform*, HumanTrait::BoneCount> slots{};
    // Kept apart from slots so that a bone given twice is caught even when its object was not
    // found.
    std::array<bool, HumanTrait::BoneCount> named{};
    for (const HumanBone& h : description.human) {
        const int bone = HumanTrait::BoneFromName(h.humanName);
        if (bone < 0) return fail("unknown human bone '" + h.humanName + "'");
        if (named[bone]) return fail("human bone '" + h.humanName + "' is given twice");
        named[bone] = true;
        auto it = byName.find(h.boneName);
        // A missing object is not an error yet; the check for required bones below decides whether
        // it matters.
        if (it == byName.end()) continue;
        for (int other = 0; other < HumanTrait::BoneCount; ++other)
            if (slots[other] == it->second)
                return fail("'" + h.boneName + "' fills both " + HumanTrait::BoneName()[other] + " and " + h.humanName);
        slots[bone] = it->second;
        avatar->boneNames_[bone] = h.boneName;
    }
    for (int bone = 0; bone < HumanTrait::BoneCount; ++bone)
        if (HumanTrait::RequiredBone(bone) && !slots[bone])
            return fail("required human bone " + HumanTrait::BoneName()[bone] + " is not mapped");
    for (int bone = 0; bone < HumanTrait::BoneCount; ++bone) {
        if (!slots[bone]) continue;
        // Unmapped ancestors are skipped. If a bone's parent has no object but its grandparent has
        // one, the bone must lie below the grandparent's object. A bone with no mapped ancestor
        // needs no check.
        int parent = HumanTrait::GetParentBone(bone);
        while (parent >= 0 && !slots[parent]) parent = HumanTrait::GetParentBone(parent);
        if (parent < 0) continue;
        if (slots[bone] == slots[parent] || !slots[bone]->IsChildOf(slots[parent]))
            return fail(HumanTrait::BoneName()[bone] + " '" + avatar->boneNames_[bone] + "' is not below " +
                        HumanTrait::BoneName()[parent] + " '" + avatar->boneNames_[parent] + "'");
    }
    avatar->valid_ = true;
    avatar->human_ = true;
    return avatar;
}

}  // namespace engine
