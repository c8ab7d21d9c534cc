/*
 * Builds colliders around a humanoid rig and measures boxes around bone chains. The tool component
 * gathers chain points and passes them to the body search, which runs the generator on the human
 * animators it finds. The generator holds the rig in a unit pose at the origin while it reads
 * bones, limits most body radii by the nearby points and creates readers through three factories,
 * then puts the rig back. The box functions work apart from this, using the longest chain below a
 * point as its reach.
 */
#include "physics/SwayStaticColliderFunc.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/HumanBodyBones.h"
#include "engine/Transform.h"

namespace SwayRuntime {

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using Mono::SwayColliderReader;
using Mono::SwayRuntimePoint;

namespace {

// The ten low bits. The generator ORs them into its masks when allMask is set, which widens both
// the points that limit a radius and the mask stored on the reader.
constexpr int32_t kAllBits = 0x3FF;

// With no bone the object gets no parent; the factories then still place it in world space.
engine::GameObject* ColliderObject(const std::string& name, Transform* bone) {
    auto* go = engine::GameObject::Create(name);
    if (bone) go->transform()->SetParent(bone, true);
    return go;
}

SwayColliderReader* AddReader(engine::GameObject* go, int32_t choice, CollideFunc func) {
    auto* reader = go->AddComponent<SwayColliderReader>();
    reader->collideFunc = func;
    reader->colliderMask = static_cast<ColliderChoice>(choice);
    return reader;
}

}  // namespace

// Starts from MaxLength and lets each point that shares a bit with choice tighten it, so without
// matching points MaxLength comes back unchanged. With MaxLength 0.2 and a point 0.25 away of
// radius 0.1, the result is 0.15. The inverse mode grows the value to enclose the point instead:
// 0.35 for the same numbers.
float SwayStaticColliderFunc::CheckNearstPointToSegment(float MaxLength, const Vector3& position,
                                                        const Vector3& direction, int32_t choice,
                                                        const Points& pointTrans, bool isInverse) {
    float result = MaxLength;
    for (SwayRuntimePoint* p : pointTrans) {
        engine::Ref<SwayRuntimePoint> ref(p);
        if (!ref || (p->pointRead.colliderMask & choice) == 0) continue;
        Vector3 at = p->transform()->position();
        float d;
        // A segment of almost no length is treated as a single point, which also avoids dividing
        // by zero below. The head sphere relies on this, as it passes the same start and end.
        if (direction.sqrMagnitude() < 1e-10f) {
            d = (at - position).magnitude();
        } else {
            // The clamp keeps the nearest spot on the segment rather than on its endless line. For
            // a segment from the origin to (2,0,0) and a point at (3,1,0), t is 6/4, clamped to 1,
            // so the distance is taken from the end.
            float t = std::clamp(Vector3::Dot(at - position, direction) / direction.sqrMagnitude(), 0.0f, 1.0f);
            d = (at - (position + direction * t)).magnitude();
        }
        result = isInverse ? std::max(result, d + p->pointRead.radius) : std::min(result, d - p->pointRead.radius);
    }
    return result;
}

// The offset is in world axes from the bone's position, not in the bone's local frame. With no
// bone it is the world position itself.
SwayColliderReader* SwayStaticColliderFunc::CreateRendoSphereCollider(float radius, const Vector3& offset,
                                                                      int32_t choice, Transform* bone,
                                                                      const std::string& name, bool trigger,
                                                                      CollideFunc func, bool) {
    auto* go = ColliderObject(name + "SphereCollider", bone);
    go->transform()->SetPosition((bone ? bone->position() : Vector3()) + offset);
    auto* c = go->AddComponent<engine::SphereCollider>();
    c->isTrigger = trigger;
    c->radius = radius;
    return AddReader(go, choice, func);
}

// Head and tail are world positions of the centres of the two round caps, not the outer tips of
// the capsule.
SwayColliderReader* SwayStaticColliderFunc::CreateRendoCapsuleCollider(float radius, const Vector3& head,
                                                                       const Vector3& tail, int32_t choice,
                                                                       Transform* bone, const std::string& name,
                                                                       bool trigger, CollideFunc func, bool) {
    auto* go = ColliderObject(name + "CapsuleCollider", bone);
    go->transform()->SetPosition((head + tail) * 0.5f);
    // The capsule's long axis is its local y, chosen by direction 1 below, so turning up onto the
    // segment lines the two up. Change both together.
    go->transform()->SetRotation(Quaternion::FromToRotation(Vector3::up, tail - head));
    auto* c = go->AddComponent<engine::CapsuleCollider>();
    c->isTrigger = trigger;
    c->direction = 1;
    c->radius = radius;
    // Height includes the caps, so one radius is added at each end. A segment of 0.5 with radius
    // 0.1 gives a height of 0.7.
    c->height = 2 * radius + (tail - head).magnitude();
    return AddReader(go, choice, func);
}

// Position and rotation are in world space, and size holds full edge lengths.
SwayColliderReader* SwayStaticColliderFunc::CreateRendoBoxCollider(const Vector3& position, const Quaternion& rotation,
                                                                   const Vector3& size, int32_t choice, Transform* bone,
                                                                   const std::string& name, bool trigger,
                                                                   CollideFunc func, bool) {
    auto* go = ColliderObject(name + "BoxCollider", bone);
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    auto* c = go->AddComponent<engine::BoxCollider>();
    c->isTrigger = trigger;
    c->size = size;
    return AddReader(go, choice, func);
}

// The upward search wins: a human animator found there is the only one used. Otherwise the
// animators below are tried, and the human ones append to one shared list.
std::optional<SwayStaticColliderFunc::Readers> SwayStaticColliderFunc::GenerateBodyCollidersData(
    Transform* transform, const Points& points, bool finger, bool trigger, bool allMask, int32_t& status) {
    // Set before the early return, so a missing transform reports -1 while a search without a
    // human rig reports 0.
    status = -1;
    if (!transform) return std::nullopt;
    engine::Animator* animator = transform->gameObject()->GetComponentInParent<engine::Animator>();
    if (animator && animator->isHuman()) {
        Readers list;
        GenerateCollidersData(list, points, *animator, finger, trigger, allMask);
        status = 1;
        return list;
    }
    std::optional<Readers> list;
    for (auto* a : transform->gameObject()->GetComponentsInChildren<engine::Animator>(false)) {
        if (a->isHuman()) {
            // The list comes into being with the first human animator, so its absence afterwards
            // means that none was found.
            if (!list) list.emplace();
            GenerateCollidersData(*list, points, *a, finger, trigger, allMask);
        } else {
            engine::Debug::Log(transform->gameObject()->name + "'s Avatar is lost or isn't Human!");
        }
    }
    status = list ? 1 : 0;
    return list;
}

// Appends to the list without clearing it. Without fingers one rig adds 15 colliders: 3 for head
// and trunk, 5 for each side and 2 hands. With fingers each hand takes 16, which makes 45.
void SwayStaticColliderFunc::GenerateCollidersData(Readers& list, const Points& points, engine::Animator& animator,
                                                   bool finger, bool trigger, bool allMask) {
    Transform* at = animator.transform();
    // The saved pose mixes local scale with world position and rotation, and the restore at the
    // end uses the same three setters. A return added in between would leave the model at the
    // origin.
    Vector3 localScale = at->localScale(), worldPos = at->position();
    Quaternion worldRot = at->rotation();
    at->SetPosition(Vector3());
    at->SetRotation(Quaternion::identity);
    at->SetLocalScale(Vector3(1, 1, 1));
    // A scaled parent can keep the world scale away from one even though the local scale is now
    // one. This is only logged, and generation goes on.
    if ((at->lossyScale() - Vector3(1, 1, 1)).sqrMagnitude() >= 1e-10f)
        engine::Debug::Log("cannot set scale at one,collider may generate in error peace");

    auto bone = [&](HumanBodyBones b) { return animator.GetBoneTransform(b); };
    // A missing bone reads as the origin, which is also where the rig's root now stands.
    auto pos = [&](HumanBodyBones b) {
        Transform* t = bone(b);
        return t ? t->position() : Vector3();
    };
    const int32_t m = allMask ? kAllBits : 0;
    // Fits a radius to the segment between two world points: max comes from body proportions, and
    // points sharing the mask may lower it.
    auto r = [&](float max, const Vector3& from, const Vector3& to, int32_t mask) {
        return CheckNearstPointToSegment(max, from, to - from, mask, points, false);
    };
    Vector3 head = pos(HumanBodyBones::Head);
    // Shoulder and hip widths set the scale of head and trunk, so the sizes follow the rig instead
    // of fixed lengths.
    float W = (pos(HumanBodyBones::LeftUpperArm) - pos(HumanBodyBones::RightUpperArm)).magnitude();
    Vector3 C = (pos(HumanBodyBones::LeftUpperLeg) + pos(HumanBodyBones::RightUpperLeg)) * 0.5f;
    float H = (pos(HumanBodyBones::LeftUpperLeg) - pos(HumanBodyBones::RightUpperLeg)).magnitude();
    auto add = [&](SwayColliderReader* reader) { list.push_back(reader); };

    {
        int32_t mask = m | static_cast<int32_t>(ColliderChoice::Head);
        // The sphere sits half a shoulder width above the head bone with at most that radius, so
        // its lowest spot reaches the bone at full size. A width of 0.4 puts the centre 0.2 up.
        Vector3 centre = head + Vector3(0, W / 2, 0);
        // The sphere factory wants an offset from the bone, hence centre minus head; the capsule
        // calls pass world points.
        add(CreateRendoSphereCollider(r(W / 2, centre, centre, mask), centre - head, mask, bone(HumanBodyBones::Head),
                                      "Head", trigger, CollideFunc::OutsideLimit, false));
        mask = m | static_cast<int32_t>(ColliderChoice::UpperBody);
        Vector3 from = head - Vector3(0, W / 2, 0);
        add(CreateRendoCapsuleCollider(r(W, from, C, mask), from, C, mask, bone(HumanBodyBones::Spine), "Spine1",
                                       trigger, CollideFunc::OutsideLimit, false));
        mask = m | static_cast<int32_t>(ColliderChoice::LowerBody);
        // The pelvis capsule lies along the x axis, which is the rig's own sideways axis only
        // because its rotation was reset above.
        Vector3 a = C - Vector3(H / 2, 0, 0), b = C + Vector3(H / 2, 0, 0);
        add(CreateRendoCapsuleCollider(r(H, a, b, mask), a, b, mask, bone(HumanBodyBones::Hips), "Pelvis", trigger,
                                       CollideFunc::OutsideNoLimit, false));
    }
    struct Side {
        const char* name;
        HumanBodyBones upperArm, lowerArm, hand, upperLeg, lowerLeg, foot, toes, middleDistal, middleIntermediate,
            middleProximal, thumbDistal, littleDistal;
    };
    // The left entry must stay first, since the finger branch picks its bones by index 0 for left
    // and 1 for right.
    const Side sides[] = {
        {"Left", HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand,
         HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot, HumanBodyBones::LeftToes,
         HumanBodyBones::LeftMiddleDistal, HumanBodyBones::LeftMiddleIntermediate, HumanBodyBones::LeftMiddleProximal,
         HumanBodyBones::LeftThumbDistal, HumanBodyBones::LeftLittleDistal},
        {"Right", HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand,
         HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot,
         HumanBodyBones::RightToes, HumanBodyBones::RightMiddleDistal, HumanBodyBones::RightMiddleIntermediate,
         HumanBodyBones::RightMiddleProximal, HumanBodyBones::RightThumbDistal, HumanBodyBones::RightLittleDistal},
    };
    // Without a middle finger tip the centre is put half a forearm beyond the wrist. With the
    // elbow at x 0 and the wrist at 0.25, it lands at 0.375.
    auto handCentre = [&](const Side& s) {
        Vector3 hand = pos(s.hand);
        if (bone(s.middleDistal)) return (hand + pos(s.middleDistal)) * 0.5f;
        return hand + (hand - pos(s.lowerArm)) / 2;
    };
    for (const Side& s : sides) {
        std::string n = s.name;
        Vector3 ua = pos(s.upperArm), la = pos(s.lowerArm), hand = pos(s.hand);
        Vector3 ul = pos(s.upperLeg), ll = pos(s.lowerLeg), foot = pos(s.foot);
        // Upper arm, thigh and forearm lengths. Both arm radii derive from the first and the leg
        // and foot radii from the second; the third only places a foot without toes.
        float A = (ua - la).magnitude(), T = (ul - ll).magnitude(), F = (la - hand).magnitude();
        int32_t mask = m | static_cast<int32_t>(ColliderChoice::UpperArm);
        add(CreateRendoCapsuleCollider(r(0.3f * A, ua, la, mask), ua, la, mask, bone(s.upperArm), n + "UpperArm",
                                       trigger, CollideFunc::OutsideLimit, false));
        mask = m | static_cast<int32_t>(ColliderChoice::LowerArm);
        // The limit is 0.27 of the upper arm length, not of the forearm's. An upper arm of 0.3
        // gives 0.081, against 0.09 for the upper arm's own capsule.
        add(CreateRendoCapsuleCollider(r(lowerArmWidthAspect * 0.3f * A, la, hand, mask), la, hand, mask,
                                       bone(s.lowerArm), n + "LowerArm", trigger, CollideFunc::OutsideLimit, false));
        mask = m | static_cast<int32_t>(ColliderChoice::UpperLeg);
        // The radius is needed before the capsule is built, because the start is then lowered by
        // it. On a straight leg the top cap so ends at the hip joint instead of rising above it.
        float R = r(0.3f * T, ul, ll, mask);
        add(CreateRendoCapsuleCollider(R, ul - Vector3(0, R, 0), ll, mask, bone(s.upperLeg), n + "UpperLeg", trigger,
                                       CollideFunc::OutsideLimit, false));
        mask = m | static_cast<int32_t>(ColliderChoice::LowerLeg);
        add(CreateRendoCapsuleCollider(r(lowerLegWidthAspect * 0.3f * T, ll, foot, mask), ll, foot, mask,
                                       bone(s.lowerLeg), n + "LowerLeg", trigger, CollideFunc::OutsideLimit, false));
        mask = m | static_cast<int32_t>(ColliderChoice::Foot);
        Vector3 end;
        if (bone(s.toes)) {
            end = pos(s.toes);
        } else {
            // Without a toe bone the foot is extended forward by 0.7 of the forearm length. The
            // end is raised above the root by 0.21 of the thigh length, equal to the capsule
            // radius, so the cap touches root height. With thigh 0.4 and forearm 0.25, it lies
            // 0.175 ahead and 0.084 up.
            Vector3 f = at->rotation() * Vector3(0, 0, 1);
            float rootY = at->position().y;
            end = Vector3(foot.x + f.x * 0.7f * F, rootY + 0.21f * T + f.y * 0.7f * F, foot.z + f.z * 0.7f * F);
        }
        // The foot radius comes from proportions alone; chain points do not reduce it.
        add(CreateRendoCapsuleCollider(endLegWidthAspect * 0.3f * T, foot, end, mask, bone(s.foot), n + "Foot",
                                       trigger, CollideFunc::OutsideLimit, false));
    }
    const int32_t footBit = m | static_cast<int32_t>(ColliderChoice::Foot);
    if (!finger) {
        for (const Side& s : sides) {
            Vector3 hand = pos(s.hand), centre = handCentre(s);
            // The radius equals the distance from wrist to centre, so the surface passes through
            // the wrist.
            add(CreateRendoSphereCollider((centre - hand).magnitude(), centre - hand, footBit, bone(s.hand),
                                          std::string(s.name) + "Hand", trigger, CollideFunc::OutsideLimit, false));
        }
    } else {
        const char* fingers[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
        for (int side = 0; side < 2; ++side) {
            const Side& s = sides[side];
            Vector3 hand = pos(s.hand);
            float X = (pos(s.middleIntermediate) - hand).magnitude();
            // The cross product of the thumb and little finger directions is normal to the palm.
            // Its sign may differ between the hands, which does not matter as the box is symmetric
            // about its centre.
            Vector3 up = Vector3::Cross(pos(s.thumbDistal) - hand, pos(s.littleDistal) - hand);
            Quaternion rot = Quaternion::LookRotation(pos(s.middleIntermediate) - hand, up);
            Vector3 centre = side == 0 ? handCentre(s) : (hand + pos(s.middleProximal)) * 0.5f;
            // The box is thin along the palm normal: 0.25 of the wrist to middle finger distance,
            // against 0.75 on the other two axes.
            add(CreateRendoBoxCollider(centre, rot, Vector3(0.75f * X, 0.25f * X, 0.75f * X), footBit, bone(s.hand),
                                       std::string(s.name) + "Hand", trigger, CollideFunc::OutsideLimit, false));
            for (int f = 0; f < 5; ++f) {
                // Relies on the enum listing each hand's fingers in the order of the names above,
                // three bones apiece from the palm outwards. Finger 2, the middle one, starts at
                // offset 6, so its bones are at 6, 7 and 8.
                int first = static_cast<int>(side == 0 ? HumanBodyBones::LeftThumbProximal
                                                       : HumanBodyBones::RightThumbProximal) + 3 * f;
                auto prox = static_cast<HumanBodyBones>(first), inter = static_cast<HumanBodyBones>(first + 1),
                     dist = static_cast<HumanBodyBones>(first + 2);
                std::string base = std::string(s.name) + fingers[f];
                Vector3 p = pos(prox), i = pos(inter), d = pos(dist);
                // Finger radii are half the segment length and are not fitted to the points.
                add(CreateRendoCapsuleCollider((i - p).magnitude() / 2, p, i, footBit, bone(prox), base + "1", trigger,
                                               CollideFunc::OutsideLimit, false));
                add(CreateRendoCapsuleCollider((d - i).magnitude() / 2, i, d, footBit, bone(inter), base + "2", trigger,
                                               CollideFunc::OutsideLimit, false));
                // No bone marks the fingertip, so the last segment is continued in the same
                // direction at 0.8 of its length. A segment of 0.02 gives a tip 0.016 long with
                // radius 0.008.
                add(CreateRendoCapsuleCollider(0.8f * (d - i).magnitude() / 2, d, d + (d - i) * 0.8f, footBit,
                                               bone(dist), base + "3", trigger, CollideFunc::OutsideLimit, false));
            }
        }
    }
    // The colliders with a bone parent move back with the rig, so they need no change of their
    // own.
    at->SetLocalScale(localScale);
    at->SetPosition(worldPos);
    at->SetRotation(worldRot);
}

// Returns the longest summed bone length from this point down to a leaf, counting the point's own
// length unless it is a fixed point with children. For a fixed point above bones of 0.2 and 0.3 in
// a row, the sums are 0.3, 0.5 and 0.5.
float SwayStaticColliderFunc::GetMaxDeep(SwayRuntimePoint* point) {
    engine::Ref<SwayRuntimePoint> ref(point);
    if (!ref) return 0;
    // Lengths below each point, children before parents, without recursion.
    std::vector<SwayRuntimePoint*> order{point};
    // Collects the tree level by level. The search for an entry already listed keeps a point from
    // being added twice, so a loop in the child links still ends; its cost grows with the square
    // of the point count.
    for (size_t i = 0; i < order.size() && order.size() < 1000000; ++i)
        if (auto& kids = order[i]->ChildPoints())
            for (auto& k : *kids)
                if (k && std::find(order.begin(), order.end(), k.get()) == order.end()) order.push_back(k.get());
    std::unordered_map<SwayRuntimePoint*, float> below;
    // Walking the list backwards means a child's sum is ready when its parent asks for it.
    for (size_t i = order.size(); i-- > 0;) {
        SwayRuntimePoint* p = order[i];
        auto& kids = p->ChildPoints();
        if (!kids || kids->empty()) {
            below[p] = p->pointRead.initialLocalPositionLength;
            continue;
        }
        float best = 0;
        for (auto& k : *kids) {
            // A child without a sum yet, as a loop could cause, counts as 0.
            float v = below.count(k.get()) ? below[k.get()] : 0.0f;
            if (v > best) best = v;  // NaN never wins
        }
        below[p] = best + (p->isFixed() ? 0.0f : p->pointRead.initialLocalPositionLength);
    }
    return below[point];
}

// Measures the given chains, or the whole transform tree when there are none. Even with chains the
// transform must be valid, because the result is centred relative to it.
MinMaxAABB SwayStaticColliderFunc::CaculateAABB(Transform* t, const std::vector<Mono::SwayChainProcessor*>* chains) {
    MinMaxAABB box;
    if (chains && !chains->empty()) {
        box = MinMaxAABB(Vector3(), (*chains)[0]->transform()->position());
        // The first chain's stretch setting serves for all chains, and 1 is used when it has no
        // settings.
        float s = (*chains)[0]->swaySetting ? (*chains)[0]->swaySetting->structuralStretchVertical : 1.0f;
        for (auto* chain : *chains) {
            auto& kids = chain->ChildPoints();
            if (!kids) continue;
            for (auto& p : *kids) {
                if (!p) continue;
                float d = GetMaxDeep(p.get());
                // A point can swing its whole chain length in any direction, so the box around it
                // reaches that far on each axis, times the stretch and a tenth more. A length of
                // 0.5 with stretch 1 gives 0.55.
                box.Encapsulate(MinMaxAABB::CreateFromCenterAndHalfExtents(p->transform()->position(),
                                                                           Vector3(d, d, d) * (s * 1.1f)));
            }
        }
    } else {
        box = MinMaxAABB(t->position(), t->position());
        // An explicit stack visits the transform and all its descendants, so deep hierarchies do
        // not use up the call stack.
        std::vector<Transform*> stack{t};
        while (!stack.empty()) {
            Transform* x = stack.back();
            stack.pop_back();
            box.Encapsulate(x->position());
            for (int i = 0; i < x->childCount(); ++i) stack.push_back(x->GetChild(i));
        }
        // Doubles the half extents, then raises each axis to at least their mean so that a flat or
        // thin rig still gets depth. Half extents of (1, 0.1, 0.1) become (2, 0.2, 0.2) with mean
        // 0.8, and end as (2, 0.8, 0.8).
        Vector3 c = box.Center(), h = box.HalfExtents() * 2.0f;
        float mean = (h.x + h.y + h.z) / 3;
        h = Vector3(std::max(h.x, mean), std::max(h.y, mean), std::max(h.z, mean));
        box = MinMaxAABB::CreateFromCenterAndHalfExtents(c, h);
    }
    Vector3 c = box.Center();
    // Shifts the box so that its centre is relative to the transform, with position and rotation
    // undone; the size stays as it was. With no rotation, a transform at (1,0,0) and a centre at
    // (1,2,0), the shift is (-1,0,0) and the new centre (0,2,0).
    Vector3 move = Quaternion::Inverse(t->rotation()) * (c - t->position()) - c;
    box.Min += move;
    box.Max += move;
    return box;
}

// Bounds takes a centre and a full size, hence the mean of the corners and their whole difference.
engine::Bounds SwayStaticColliderFunc::CaculateBounds(Transform* t, const std::vector<Mono::SwayChainProcessor*>* chains) {
    MinMaxAABB box = CaculateAABB(t, chains);
    return engine::Bounds((box.Min + box.Max) / 2.0f, box.Max - box.Min);
}

}  // namespace SwayRuntime

namespace SwayRuntime::Mono::Tool {

// Generates at most once: after success the automatic flag is cleared, and later calls only
// collect the readers found below this object.
void SwayColliderGenerateTool::initializeCollider() {
    if (!isGenerateColliderAutomaitc) {
        generateColliderList.emplace();
        for (auto* r : GetComponentsInChildren<SwayColliderReader>(false)) generateColliderList->emplace_back(r);
        return;
    }
    // Refuses to build a second set over a list that still has entries, even if the objects behind
    // them are gone.
    if (generateColliderList && !generateColliderList->empty()) {
        engine::Debug::LogWarning("Pleace delete old generate collider before you want to generate new!");
        return;
    }
    std::vector<SwayRuntimePoint*> points;
    for (auto* chain : GetComponentsInChildren<SwayChainProcessor>(true)) {
        if (isGenerateByAllPoint) {
            for (auto& p : chain->allPointList)
                if (p) points.push_back(p.get());
        } else if (auto& fixed = chain->fixedPointList()) {
            for (auto& p : *fixed)
                if (p) points.push_back(p.get());
        }
    }
    // Generation goes on without points; the radii then stay at their limits from the body
    // proportions.
    if (points.empty()) engine::Debug::Log("You can generate point first to get more accuracy collider");
    int32_t status = -1;
    auto list = SwayStaticColliderFunc::GenerateBodyCollidersData(transform(), points, isGenerateFinger,
                                                                  isGenerateColliderOpenTrigger, isColliderAllMask, status);
    if (list) {
        generateColliderList.emplace();
        for (auto* r : *list) {
            generateColliderList->emplace_back(r);
            // Multiplies the scale already there instead of replacing it, since a collider under a
            // scaled bone may not have a local scale of one.
            r->transform()->SetLocalScale(r->transform()->localScale() * colliderSize);
        }
    } else {
        generateColliderList.reset();
    }
    // The flag changes only on success, so a failed attempt can be repeated once the rig is in
    // place.
    if (status == 1) isGenerateColliderAutomaitc = false;
    else if (status == 0) engine::Debug::LogError("cannot get che character avatar !");
    else engine::Debug::LogError("Some bug must be happen");
}

}  // namespace SwayRuntime::Mono::Tool
