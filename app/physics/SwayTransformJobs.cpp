// The jobs that read and write bones.
#include <cmath>

#include "engine/Transform.h"
#include "physics/SwayMath.h"
#include "physics/SwayRunTimeJobsTable.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace SwayRuntime::Internal {

using namespace SwayMath;

void InitiralizePoint1::Execute(int index, Transform& bone) {
    const PointRead& p = pReadPoints[index];
    if (p.parentIndex != -1) return;
    PointReadWrite& s = pReadWritePoints[index];
    bone.SetLocalRotation(p.initialLocalRotation);
    s.Rotation = bone.rotation();
    s.position = bone.position() / worldScale;
    s.deltaPosition = Vector3();
}

void InitiralizePoint2::Execute(int index, Transform& bone) {
    const PointRead& p = pReadPoints[index];
    PointReadWrite& s = pReadWritePoints[index];
    if (p.parentIndex != -1) {
        bone.SetLocalRotation(p.initialLocalRotation);
        const PointReadWrite& f = pReadWritePoints[p.fixedIndex];
        Vector3 pos = f.position + f.Rotation * p.initialPosition;
        s.position = s.oldPosition = pos;
        if (IsFinite(pos)) bone.SetPosition(pos * worldScale);
        s.deltaPosition = Vector3();
    }
    Vector3 filtered = IsFinite(s.position) ? s.position : Vector3();
    pPositionFliter[index] = PositionKalmanFilter(filtered, s.deltaPosition, 1, 3, 7, 12);
}

void PointGetTransform::Execute(int index, Transform& bone) {
    PointRead& p = pReadPoints[index];
    PointReadWrite& s = pReadWritePoints[index];
    Quaternion rot = bone.rotation();
    Vector3 pos = bone.position() / worldScale;
    Quaternion loc = bone.localRotation();
    Quaternion noSelf = rot * InverseOf(loc) * p.initialLocalRotation;
    if (p.parentIndex == -1) {
        s.position = pos;
        s.deltaRotation = Quaternion::Slerp(s.Rotation, noSelf, oneDivideIteration);
    }
    s.Rotation = rot;
    s.LoacalRotation = loc;
    s.rotationNoSelfRotateChange = noSelf;
    p.dampDivIteration = p.damping == 0.0f ? 0.0f : std::exp(oneDivideIteration * std::log(p.damping));
}

void JobPointToTransform::Execute(int index, Transform& bone) {
    const PointRead& p = pReadPoints[index];
    if (p.childFirstIndex < 0) return;
    if (p.isFixedPointFreezeRotation && p.parentIndex == -1) return;
    if (p.childLastIndex - p.childFirstIndex > 1) {
        bone.SetLocalRotation(p.initialLocalRotation);
        return;
    }
    // The bone is aimed from its rest rotation. Its world position does not depend on its own
    // rotation, and its rest world rotation is the parent's times the rest local one, so neither
    // needs the rest rotation set on the bone first. The position is the last column of the
    // parent's matrix times the bone's: the same sums, without building the bone's own matrix.
    const Quaternion rest = p.initialLocalRotation.normalized();
    const Transform* parent = bone.parent();
    Vector3 t = parent ? parent->localToWorldMatrix().MultiplyPoint3x4(bone.localPosition()) : bone.localPosition();
    Vector3 o = pReadWritePoints[index].position * worldScale;
    Vector3 pivot = t + (o - t) * startDampTime;
    Quaternion world = parent ? parent->rotation() * rest : rest;
    Vector3 from, to;
    for (int c = p.childFirstIndex; c < p.childLastIndex; ++c) {
        from += (world * pReadPoints[c].initialLocalPosition).normalized();
        to += (pReadWritePoints[c].position * worldScale - pivot).normalized();
    }
    Quaternion r = FromToRotation(from, to, 1.0f) * world;
    // Outside values that are not numbers leave the bone at its rest rotation.
    if (IsFinite(r)) bone.SetRotation(r);
    else bone.SetLocalRotation(p.initialLocalRotation);
}

}  // namespace SwayRuntime::Internal
