#include "model/RawMMDModel.h"

#include <cmath>
#include <stdexcept>

namespace Figura::Model {

Bone Bone::CopyOf(const Bone& bone) {
    if (!bone.IkInfoVal) throw std::logic_error("Bone.CopyOf needs a bone with IK info");
    Bone copy = bone;
    copy.ChildBoneVal = ChildBone::CopyOf(bone.ChildBoneVal);
    copy.AppendBoneVal = AppendBone::CopyOf(bone.AppendBoneVal);
    copy.LocalAxisVal = LocalAxis::CopyOf(bone.LocalAxisVal);
    copy.IkInfoVal = IkInfo::CopyOf(*bone.IkInfoVal);
    return copy;
}

namespace {

void ToBdef1(SkinningOperator& op, int bone) {
    op.Type = SkinningType::SkinningBdef1;
    op.Param = Bdef1{bone};
}

}  // namespace

void RawMMDModel::Normalize() {
    for (Vertex& vertex : Vertices) {
        SkinningOperator& op = vertex.SkinningOperator;
        if (op.Type == SkinningType::SkinningSdef) {
            const Sdef sdef = std::get<Sdef>(op.Param);
            int a = sdef.BoneId[0], b = sdef.BoneId[1];
            auto bone = [&](int i) -> const Bone& {
                if (i < 0 || static_cast<std::size_t>(i) >= Bones.size())
                    throw std::out_of_range("bone index " + std::to_string(i) + " is out of range");
                return Bones[static_cast<std::size_t>(i)];
            };
            if (bone(a).ParentIndex == b || bone(b).ParentIndex == a) continue;
            float w = sdef.BoneWeight;
            if (std::fabs(w) < 0.000001) {
                ToBdef1(op, b);
            } else if (std::fabs(w - 1.0f) < 0.00001) {
                ToBdef1(op, a);
            } else {
                op.Type = SkinningType::SkinningBdef2;
                op.Param = Bdef2{{a, b}, w};
            }
        } else if (op.Type == SkinningType::SkinningBdef2) {
            const Bdef2 bdef2 = std::get<Bdef2>(op.Param);
            float w = bdef2.BoneWeight;
            if (std::fabs(w) < 0.000001) {
                ToBdef1(op, bdef2.BoneId[1]);
            } else if (std::fabs(w - 1.0f) < 0.00001) {
                ToBdef1(op, bdef2.BoneId[0]);
            }
        }
    }
}

}  // namespace Figura::Model
