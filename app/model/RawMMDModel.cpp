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

void NormalizeVertex(Vertex& vertex, const std::vector<Bone>& bones) {
    SkinningOperator& op = vertex.SkinningOperator;
    if (op.Type == SkinningType::SkinningSdef) {
        const Sdef sdef = std::get<Sdef>(op.Param);
        int a = sdef.BoneId[0], b = sdef.BoneId[1];
        auto bone = [&](int i) -> const Bone& {
            if (i < 0 || static_cast<std::size_t>(i) >= bones.size())
                throw std::out_of_range("bone index " + std::to_string(i) + " is out of range");
            return bones[static_cast<std::size_t>(i)];
        };
        if (bone(a).ParentIndex == b || bone(b).ParentIndex == a) return;
        op = NormalizedBdef2(a, b, sdef.BoneWeight);
    } else if (op.Type == SkinningType::SkinningBdef2) {
        const Bdef2 bdef2 = std::get<Bdef2>(op.Param);
        op = NormalizedBdef2(bdef2.BoneId[0], bdef2.BoneId[1], bdef2.BoneWeight);
    }
}

}  // namespace

void RawMMDModel::Normalize() {
    for (Vertex& vertex : Vertices) NormalizeVertex(vertex, Bones);
}

void RawMMDModel::NormalizeVertices(const std::vector<std::size_t>& vertexIndexes) {
    for (std::size_t i : vertexIndexes) NormalizeVertex(Vertices.at(i), Bones);
}

}  // namespace Figura::Model
