#pragma once
// Setting a transform from a matrix.
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"

namespace Figura::Util {

class TransformExtensions {
public:
    // Local scale from the matrix's scale, rotation looking along its third column with its second
    // as up, position from its fourth column (m03, m13, m23).
    static void FromMatrix(engine::Transform& transform, const engine::Matrix4x4& matrix) {
        transform.SetLocalScale(matrix.lossyScale());
        const engine::Vector4 forward = matrix.GetColumn(2), up = matrix.GetColumn(1);
        transform.SetRotation(engine::Quaternion::LookRotation(engine::Vector3(forward.x, forward.y, forward.z),
                                                               engine::Vector3(up.x, up.y, up.z)));
        transform.SetPosition(engine::Vector3(matrix.m03, matrix.m13, matrix.m23));
    }
};

}  // namespace Figura::Util
