#pragma once
#include <memory>

#include "engine/Avatar.h"

namespace engine {

class GameObject;

class AvatarBuilder {
public:
    // Maps each human bone to the first object of that name under `root` (breadth first, the root
    // included). A human bone naming no object there is left unmapped. The avatar is valid and
    // human when every humanoid name is known and used once, no object fills two slots, every
    // required bone (HumanTrait::RequiredBone) is mapped, and every mapped bone lies below the
    // object of its nearest mapped humanoid ancestor (the upper chest may come without a chest).
    // Otherwise it is neither, with the reason in buildError(). Never null.
    static std::shared_ptr<Avatar> BuildHumanAvatar(const GameObject* root, const HumanDescription& description);
};

}  // namespace engine
