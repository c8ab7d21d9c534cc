#pragma once
// A humanoid avatar: which object of a hierarchy fills each humanoid slot. Made by
// AvatarBuilder::BuildHumanAvatar; a shared asset held through std::shared_ptr.
#include <array>
#include <string>

#include "engine/HumanBodyBones.h"
#include "engine/HumanDescription.h"
#include "engine/Object.h"

namespace engine {

class Avatar : public Object {
public:
    std::string name;

    bool isValid() const { return valid_; }
    bool isHuman() const { return human_; }
    const HumanDescription& humanDescription() const { return description_; }
    // The name of the object in the slot; empty when the slot is not mapped.
    const std::string& GetBoneName(HumanBodyBones bone) const;
    // Why the builder refused the avatar; empty for a valid one.
    const std::string& buildError() const { return error_; }

protected:
    void DestroyNow() override { life()->alive = false; }

private:
    bool valid_ = false;
    bool human_ = false;
    HumanDescription description_;
    std::array<std::string, HumanTrait::BoneCount> boneNames_;
    std::string error_;
    friend class AvatarBuilder;
};

}  // namespace engine
