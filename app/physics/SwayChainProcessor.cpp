/*
 * Turns a tree of points under a transform into the flat arrays and constraint groups that the
 * physics kernel takes. Initialize drives the work: it numbers the points, evaluates the setting
 * for each, orders the fixed points, builds the constraint families, derives masses, copies the
 * points into arrays and measures the reach of the chain. Points and constraints refer to each
 * other by index into allPointList, so the numbering has to come first. Rest lengths and
 * directions are read from the live transforms, so the pose at the time of the call becomes the
 * rest pose. SetData then hands the result to the kernel.
 */
#include "physics/SwayChainProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Jobs.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"
#include "physics/SwayPhysicsKernel.h"

namespace SwayRuntime {

std::string SwayRuntimeConstraint::ToString() const {
    std::string a = pointA ? pointA->gameObject()->name : "";
    std::string b = pointB ? pointB->gameObject()->name : "";
    return a + " " + b;
}

void SwayPhysicsSetting::Deserialize(engine::GameObject* gameObject, const std::string& keyWord) {
    if (!gameObject) return;
    // The chain shares this setting; settings are held by shared pointers, so copy it here.
    Mono::SwayChainProcessor::CreateSwayChainProcessor(gameObject->transform(), keyWord,
                                                       std::make_shared<SwayPhysicsSetting>(*this));
}

}  // namespace SwayRuntime

namespace SwayRuntime::Mono {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using PointList = std::vector<engine::Ref<SwayRuntimePoint>>;

namespace {

// The largest finite float. It serves as the stretch of the horizontal constraints between the
// last and first strand when the ring is left open.
constexpr float kLargest = 3.4028235e38f;
// Builders recurse once per level of a chain; no real chain is this deep.
constexpr int kMaxNesting = 4096;

Vector3 Pos(SwayRuntimePoint* p) { return p->transform()->position(); }
float Dist(SwayRuntimePoint* a, SwayRuntimePoint* b) { return Vector3::Distance(Pos(a), Pos(b)); }

// Sorts the given list in place, so passing a point's own child list changes the child order that
// later steps see. Points at equal distance keep their order. Each ref must be alive, because the
// comparison reads its transform.
void SortByDistance(PointList& list, const Vector3& to, bool ascending) {
    std::stable_sort(list.begin(), list.end(), [&](const engine::Ref<SwayRuntimePoint>& x,
                                                   const engine::Ref<SwayRuntimePoint>& y) {
        float dx = Vector3::Distance(x->transform()->position(), to);
        float dy = Vector3::Distance(y->transform()->position(), to);
        return ascending ? dx < dy : dx > dy;
    });
}

// Children of a point that still exist, or null when it has no child list.
PointList* Kids(SwayRuntimePoint* p) {
    // No list and an empty list are different answers: the builders treat a null result as the end
    // of a strand. The pointer leads to the point's own list, not to a copy.
    auto& c = p->ChildPoints();
    return c ? &*c : nullptr;
}

}  // namespace

Transform* SwayChainProcessor::RootTransform() const { return transform(); }

SwayChainProcessor* SwayChainProcessor::CreateSwayChainProcessor(Transform* t, const std::string& keyWord,
                                                                 std::shared_ptr<SwayPhysicsSetting> setting) {
    if (!t) return nullptr;
    auto* chain = t->gameObject()->AddComponent<SwayChainProcessor>();
    chain->keyWord = keyWord;
    chain->swaySetting = std::move(setting);
    // The chain sits one level above the fixed points, which have depth 0. Its index of -1 becomes
    // the parentIndex of its direct children, and ComputeWeight takes a negative parent as no
    // parent.
    chain->depth = -1;
    chain->index = -1;
    chain->allowCreateAllConstraint = false;
    chain->maxPointDepth = 1;
    return chain;
}

// Replaces a root point by a chain on the same object, handing over its keyword and children. The
// loop runs on a copy of the child list, so changes AddChild may make to the original cannot
// disturb it. The old point is destroyed last because everything before that still reads from it.
SwayChainProcessor* SwayChainProcessor::CreateSwayChainProcessor(SwayRuntimePoint* rootPoint,
                                                                 std::shared_ptr<SwayPhysicsSetting> setting) {
    if (!rootPoint) return nullptr;
    SwayChainProcessor* chain = CreateSwayChainProcessor(rootPoint->transform(), rootPoint->keyWord, std::move(setting));
    if (auto& kids = rootPoint->ChildPoints()) {
        PointList copy = *kids;
        for (auto& k : copy) chain->AddChild(k.get());
    }
    engine::Object::DestroyImmediate(rootPoint);
    return chain;
}

void SwayChainProcessor::Clear() {
    allPointList.clear();
    allPointTransforms.clear();
}

void SwayChainProcessor::RefreshPoints() {
    // Dead refs go first, since the loop below dereferences each entry. Afterwards the transform
    // list matches the point list entry by entry. The indices stored in the points are not
    // renumbered here; Initialize does that.
    std::erase_if(allPointList, [](const engine::Ref<SwayRuntimePoint>& p) { return !p; });
    allPointTransforms.clear();
    for (auto& p : allPointList) allPointTransforms.push_back(p->transform());
}

void SwayChainProcessor::Initialize() {
    // Indices are taken from the size of allPointList during the search, so the list must be empty
    // for the first point to get index 0.
    Clear();
    int maxDepth = 0;
    std::vector<SwayRuntimePoint*> path;
    SerializeAndSearchAllPoints(this, maxDepth, path);
    maxPointDepth = maxDepth;
    // Needs the depth ratios from the search, and must run before the constraints are built,
    // because AddConstraint averages the radii that are set here.
    CreatePointStruct1();
    // Puts the fixed points in order around the vertical axis, so that neighbours in the list are
    // neighbours in the ring when UpdateJointConnection pairs them.
    SortFixedPoint(1);
    std::vector<SwayRuntimePoint*> fixed;
    if (auto* f = Kids(this))
        for (auto& p : *f) fixed.push_back(p.get());
    UpdateJointConnection(fixed);
    CreationConstraintList();
    // Masses come from the constraint lengths and are written into the points, so this goes after
    // the constraints and before UpdatePointStruct copies the points.
    ComputeWeight();
    UpdatePointStruct();
    GetMaxDeep();
    isInitialize = true;
}

// Gives a leaf one extra point, continuing the direction from its parent. With the parent at
// height 2, the leaf at height 1 straight below and an axis length of 0.5, the new point lands at
// height 0.5. Straight down is used when there is no parent, when the parent is the chain itself,
// or when ForceLookDown is set. If leaf and parent coincide, the offset is zero. The setting must
// not be null; the caller checks it.
void SwayChainProcessor::AddVirtualPoint(SwayRuntimePoint* leaf) {
    const SwayPhysicsSetting& s = *swaySetting;
    Vector3 leafPos = Pos(leaf);
    SwayRuntimePoint* up = leaf->Parent();
    Vector3 offset;
    if (!up || up->depth == -1 || s.ForceLookDown) {
        offset = Vector3::down * s.virtualPointAxisLength;
    } else {
        Vector3 d = leafPos - Pos(up);
        float m = d.magnitude();
        offset = (m > 1e-5f ? d / m : Vector3()) * s.virtualPointAxisLength;
    }
    // The virtualKey in the name is how the search recognises this point as virtual, which keeps
    // it from being extended again.
    auto* go = engine::GameObject::Create(leaf->gameObject()->name + virtualKey);
    go->transform()->SetPosition(leafPos + offset);
    go->transform()->SetParent(leaf->transform(), true);
    auto* v = CreateRuntimePoint(go->transform(), leaf->depth + 1, leaf->keyWord, s.isAllowComputeOtherConstraint);
    leaf->AddChild(v);
}

// Numbers the points and fills in their rest data. Depths are read here, not assigned, so they
// must be correct beforehand. The largest depth found comes back through rootMaxDepth.
void SwayChainProcessor::SerializeAndSearchAllPoints(SwayRuntimePoint* root, int& rootMaxDepth,
                                                     std::vector<SwayRuntimePoint*>&) {
    // Depth first with an explicit stack, so a deep or looping point tree cannot overflow it;
    // a point met a second time is left out.
    if (!root || !root->transform()) {
        rootMaxDepth = 0;
        return;
    }
    std::unordered_set<SwayRuntimePoint*> seen{root};
    struct Frame {
        SwayRuntimePoint* point;
        int maxDepth;
        size_t next;  // next child to descend into
        std::vector<SwayRuntimePoint*> kids;
    };
    // Prepares one point for the walk: it numbers all its children in one go before any of them is
    // entered. Siblings therefore get consecutive indices, and a child's index is higher than its
    // parent's, which ComputeWeight and GetMaxDeep rely on.
    auto enter = [&](SwayRuntimePoint* p, int startDepth) -> std::optional<Frame> {
        Frame f{p, startDepth, 0, {}};
        PointList* kids = Kids(p);
        if (!kids || kids->empty()) {
            bool isVirtual = p->gameObject()->name.find(virtualKey) != std::string::npos;
            if (!(swaySetting && swaySetting->isComputeVirtual && !isVirtual)) {
                // A first index of -1 marks a point without children, and a leaf gets the depth
                // ratio 1, the far end of the setting curves.
                p->pointRead.childFirstIndex = -1;
                p->pointRead.childLastIndex = -1;
                p->pointDepthRateMaxPointDepth = 1;
                f.maxDepth = p->depth;
                return f;  // a leaf: no children to visit
            }
            AddVirtualPoint(p);
            // The list has to be fetched again, because the point may have had none before the
            // virtual child was added.
            kids = Kids(p);
        }
        // The children occupy the range from childFirstIndex up to but not including
        // childLastIndex. If a chain has fixed points 0 and 1, and point 0 has two children, these
        // become 2 and 3 and the range of point 0 is 2 to 4.
        p->pointRead.childFirstIndex = static_cast<int32_t>(allPointList.size());
        f.maxDepth = p->depth;
        Quaternion inv = Quaternion::Inverse(p->transform()->rotation());
        Vector3 pos = Pos(p);
        for (auto& ref : *kids) {
            SwayRuntimePoint* c = ref.get();
            // A point reachable from two parents belongs to the one visited first. It is also left
            // out of the frame's list, so a loop in the tree is not entered again.
            if (!c || !seen.insert(c).second) continue;
            c->pointRead.parentIndex = p->index;
            c->parent = p;
            Vector3 d = Pos(c) - pos;
            float len = d.magnitude();
            // Stores a unit direction in the parent's rotated frame, with the length kept apart.
            // For a child lying on its parent the direction is zero, which avoids dividing by a
            // length near 0.
            c->pointRead.initialLocalPosition = len > 1e-5f ? inv * (d / len) : Vector3();
            c->pointRead.initialLocalPositionLength = len;
            c->pointRead.initialLocalRotation = c->transform()->localRotation();
            c->pointRead.initialRotation = c->transform()->rotation();
            c->index = static_cast<int>(allPointList.size());
            // A point at depth 0 is its own fixed point. Deeper points inherit the index from
            // their parent, which has been numbered already, and store their offset in the rotated
            // frame of that fixed point.
            if (c->depth == 0) {
                c->pointRead.fixedIndex = c->index;
                c->pointRead.initialPosition = Vector3();
            } else {
                int fi = p->pointRead.fixedIndex;
                c->pointRead.fixedIndex = fi;
                if (fi >= 0 && fi < static_cast<int>(allPointList.size())) {
                    Transform* ft = allPointList[fi]->transform();
                    c->pointRead.initialPosition = Quaternion::Inverse(ft->rotation()) * (Pos(c) - ft->position());
                }
            }
            allPointList.emplace_back(c);
            f.kids.push_back(c);
        }
        p->pointRead.childLastIndex = p->pointRead.childFirstIndex + static_cast<int32_t>(f.kids.size());
        return f;
    };

    std::vector<Frame> stack;
    stack.push_back(*enter(root, root->depth));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.kids.size()) {
            SwayRuntimePoint* c = top.kids[top.next++];
            int start = top.point->depth;
            // The push may reallocate the stack and leave top dangling, so top must not be used
            // after it.
            stack.push_back(*enter(c, start));
            continue;
        }
        Frame done = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) {
            rootMaxDepth = done.maxDepth;
            break;
        }
        Frame& up = stack.back();
        // Passes the deepest level of a finished branch up to its parent and updates the parent's
        // ratio of own depth to deepest depth. A point at depth 1 whose longest branch ends at
        // depth 4 gets 0.25, and a fixed point with deeper points below gets 0. The zero test
        // covers a chain whose fixed points have no children.
        if (done.maxDepth > up.maxDepth) {
            up.maxDepth = done.maxDepth;
            up.point->pointDepthRateMaxPointDepth =
                done.maxDepth != 0 ? static_cast<float>(up.point->depth) / static_cast<float>(done.maxDepth) : 0.0f;
        }
    }
}

// Evaluates the setting for each point and writes the results into the point's own pointRead. The
// two flat lists are just sized and blanked here; UpdatePointStruct fills them. Without a setting
// the points keep the values they have.
void SwayChainProcessor::CreatePointStruct1() {
    pointReadList.assign(allPointList.size(), PointRead{});
    pointReadWriteList.assign(allPointList.size(), PointReadWrite{});
    if (!swaySetting) return;
    const SwayPhysicsSetting& s = *swaySetting;
    for (auto& ref : allPointList) {
        PointRead& p = ref->pointRead;
        float r = ref->pointDepthRateMaxPointDepth;
// Picks curve or constant by building member names: damping reads isdampingCurve, dampingCurve and
// dampingValue. A setting field must follow this pattern to work here. The curve is sampled at the
// point's depth ratio.
#define SWAY_AT(name) (s.is##name##Curve ? s.name##Curve.Evaluate(r) : s.name##Value)
        // With the local flag on, each point keeps the collider mask and radius it already
        // carries.
        if (!isUseLocalRadiusAndColliderMask) {
            p.colliderMask = static_cast<int32_t>(s.colliderChoice);
            p.radius = SWAY_AT(pointRadiu);
        }
        p.isFixedPointFreezeRotation = s.isFixedPointFreezeRotation;
        p.gravity = s.gravity * SWAY_AT(gravityScale);
        p.stiffnessWorld = SWAY_AT(stiffnessWorld);
        p.stiffnessLocal = SWAY_AT(stiffnessLocal);
        p.elasticity = SWAY_AT(elasticity);
        p.elasticityVelocity = SWAY_AT(elasticityVelocity);
        p.lengthLimitForceScale = SWAY_AT(lengthLimitForceScale);
        p.damping = SWAY_AT(damping);
        p.moveInert = SWAY_AT(moveInert);
        p.velocityIncrease = SWAY_AT(velocityIncrease);
        p.friction = SWAY_AT(friction);
        p.addForceScale = SWAY_AT(addForceScale);
#undef SWAY_AT
// Writes one scale factor per name in the SWAY_SETTING_FACTORS list. The 0.5 belongs to the
// constant branch; a curve value is taken as it is.
#define SWAY_SCALE(f) p.f = s.is##f##ScaleCurve ? s.f##ScaleCurve.Evaluate(r) : s.f##ScaleValue * 0.5f;
        SWAY_SETTING_FACTORS(SWAY_SCALE)
#undef SWAY_SCALE
        float c = std::min(std::cos(p.stiffnessLocal * engine::Mathf::PI / 2), 1.0f);
        // Bends the stiffness along a cosine: 0 stays 0, 0.5 gives about 0.29 and 1 gives 1.
        // Inputs slightly above 1 make the cosine negative, and the result is then held at 1.
        p.stiffnessLocal = c < 0 ? 1.0f : 1.0f - c;
        // Maps the range 0 to 1 onto 0.5 to 1, so a damping of 0.2 becomes 0.6.
        p.damping = p.damping * 0.5f + 0.5f;
        p.vrmstiffnessForce = s.vrmStiffnessForceValue;
    }
}

// Sorts the fixed points by their signed angle around the chosen axis, seen from their mean
// position. For axis 1, with up as +y and forward as +z, points on the four sides get -90 at -x, 0
// at +z, 90 at +x and 180 at -z, and end up in that order.
void SwayChainProcessor::SortFixedPoint(int axis) {
    PointList* fixed = Kids(this);
    if (!fixed || fixed->empty()) return;
    Vector3 mean;
    for (auto& p : *fixed) mean += Pos(p.get());
    mean = mean / static_cast<float>(fixed->size());
    Vector3 normal, from;
    switch (axis) {
        case 0: normal = Vector3::left; from = Vector3::up; break;
        case 1: normal = Vector3::up; from = Vector3::forward; break;
        case 2: normal = Vector3::forward; from = Vector3::left; break;
        default: break;
    }
    for (auto& p : *fixed) {
        // Any other axis gives all points the angle 0, and the stable sort then keeps their
        // present order.
        if (axis < 0 || axis > 2) {
            p->centerPointDirectionRotates = 0;
            continue;
        }
        Vector3 proj = Vector3::ProjectOnPlane(Pos(p.get()) - mean, normal);
        float denom = from.magnitude() * proj.magnitude();
        float angle = 0;
        // A point on the axis through the mean has no direction and keeps angle 0. The clamp below
        // stops rounding from pushing the cosine outside the domain of acos, which would yield NaN
        // and break the sort.
        if (denom >= 1e-15f) {
            float cosv = std::clamp(Vector3::Dot(from, proj) / denom, -1.0f, 1.0f);
            angle = std::acos(cosv) * engine::Mathf::Rad2Deg;
            if (Vector3::Dot(Vector3::Cross(from, proj), normal) < 0) angle = -angle;
        }
        p->centerPointDirectionRotates = angle;
    }
    // This reorders the chain's own child list but not allPointList, so from here on a fixed
    // point's place in the ring can differ from its index.
    std::stable_sort(fixed->begin(), fixed->end(), [](const auto& a, const auto& b) {
        return a->centerPointDirectionRotates < b->centerPointDirectionRotates;
    });
}

// Takes the present distance between the points as the rest length and the mean of their radii as
// the radius, so 0.1 and 0.3 give 0.2. Both points must be non-null and already numbered.
void SwayChainProcessor::AddConstraint(std::vector<SwayRuntimeConstraint>& list, SwayRuntimePoint* a,
                                       SwayRuntimePoint* b, ConstraintType type, float shrink, float stretch,
                                       bool collide) {
    SwayRuntimeConstraint c;
    c.pointA = a;
    c.pointB = b;
    c.direction = Pos(a) - Pos(b);
    c.constraintRead.isCollider = collide;
    c.constraintRead.type = type;
    c.constraintRead.indexA = a->index;
    c.constraintRead.indexB = b->index;
    c.constraintRead.length = Dist(a, b);
    c.constraintRead.shrink = shrink;
    c.constraintRead.stretch = stretch;
    c.constraintRead.radius = (a->pointRead.radius + b->pointRead.radius) * 0.5f;
    list.push_back(c);
}

// Links the children of two neighbouring points level by level. The children of A are joined into
// a row, the last of them is tied to the first child of B, and each linked pair is then treated
// the same way one level down. The setting must not be null, which UpdateJointConnection ensures.
void SwayChainProcessor::HorizontalBuilder(SwayRuntimePoint* A, SwayRuntimePoint* B, float shrink, float stretch,
                                           std::vector<SwayRuntimeConstraint>& out, int guard) {
    if (!A || !B || A == B || guard > kMaxNesting) return;
    PointList* a = Kids(A);
    if (!a) return;
    PointList* b = Kids(B);
    bool collide = swaySetting->isCollideStructuralHorizontal;
    auto type = ConstraintType::Structural_Horizontal;
    if (b && !a->empty()) {
        // The flag of the first child on each side decides for the whole level, and a refusal also
        // ends the recursion below it.
        if (b->empty() || !(*a)[0]->allowCreateAllConstraint || !(*b)[0]->allowCreateAllConstraint) return;
        if (a->size() >= 2) {
            SortByDistance(*a, Pos((*b)[0].get()), true);
            SortByDistance(*b, Pos(a->back().get()), false);
            for (size_t i = 0; i + 1 < a->size(); ++i) {
                SwayRuntimePoint* x = (*a)[i].get();
                SwayRuntimePoint* y = (*a)[i + 1].get();
                AddConstraint(out, x, y, type, shrink, stretch, collide);
                HorizontalBuilder(x, y, shrink, stretch, out, guard + 1);
            }
        }
        SwayRuntimePoint* x = a->back().get();
        SwayRuntimePoint* y = (*b)[0].get();
        AddConstraint(out, x, y, type, shrink, stretch, collide);
        HorizontalBuilder(x, y, shrink, stretch, out, guard + 1);
    } else if (!b && !a->empty()) {
        if (!(*a)[0]->allowCreateAllConstraint) return;
        SortByDistance(*a, Pos(B), true);
        for (size_t i = 0; i + 1 < a->size(); ++i) {
            SwayRuntimePoint* x = (*a)[i].get();
            SwayRuntimePoint* y = (*a)[i + 1].get();
            AddConstraint(out, x, y, type, shrink, stretch, collide);
            HorizontalBuilder(x, y, shrink, stretch, out, guard + 1);
        }
        SwayRuntimePoint* x = a->back().get();
        AddConstraint(out, x, B, type, shrink, stretch, collide);
        HorizontalBuilder(x, B, shrink, stretch, out, guard + 1);
    }
}

// Adds the diagonals between two neighbouring strands: the last child of A is tied to B and the
// first child of B to A. Siblings on each side are treated as strands of their own, and the
// recursion goes on with the two children picked for the diagonals.
void SwayChainProcessor::ShearBuilder(SwayRuntimePoint* A, SwayRuntimePoint* B, float shrink, float stretch,
                                      int guard) {
    if (!A || !B || A == B || guard > kMaxNesting) return;
    PointList* a = Kids(A);
    PointList* b = Kids(B);
    bool collide = swaySetting->isCollideShear;
    auto type = ConstraintType::Shear;
    if (a && b && !a->empty() && !b->empty()) {
        if (!(*a)[0]->allowCreateAllConstraint || !(*b)[0]->allowCreateAllConstraint) return;
        SortByDistance(*a, Pos(B), true);
        SortByDistance(*b, Pos(A), false);
        PointList ca = *a, cb = *b;
        for (size_t i = 0; i + 1 < ca.size(); ++i) ShearBuilder(ca[i].get(), ca[i + 1].get(), shrink, stretch, guard + 1);
        for (size_t i = 0; i + 1 < cb.size(); ++i) ShearBuilder(cb[i].get(), cb[i + 1].get(), shrink, stretch, guard + 1);
        AddConstraint(constraintsShear, ca.back().get(), B, type, shrink, stretch, collide);
        AddConstraint(constraintsShear, cb.front().get(), A, type, shrink, stretch, collide);
        ShearBuilder(ca.back().get(), cb.front().get(), shrink, stretch, guard + 1);
    } else if ((a != nullptr) != (b != nullptr)) {
        PointList* L = a ? a : b;
        SwayRuntimePoint* T = a ? B : A;
        // With the horizontal family on, this part is left out, as HorizontalBuilder ties a longer
        // first strand to the end of its neighbour itself.
        if (L->empty() || swaySetting->isComputeStructuralHorizontal) return;
        if (!T->allowCreateAllConstraint || !(*L)[0]->allowCreateAllConstraint) return;
        SortByDistance(*L, Pos(T), true);
        PointList cl = *L;
        // The links between siblings land in the shear list, yet they carry the type and collide
        // flag that HorizontalBuilder gives them.
        for (size_t i = 0; i + 1 < cl.size(); ++i)
            HorizontalBuilder(cl[i].get(), cl[i + 1].get(), shrink, stretch, constraintsShear, guard + 1);
        AddConstraint(constraintsShear, cl.back().get(), T, type, shrink, stretch, collide);
        ShearBuilder(cl.back().get(), T, shrink, stretch, guard + 1);
    }
}

// Rebuilds all six families from scratch, whether or not the setting enables them;
// CreationConstraintList makes that choice. The fixed points must come in ring order, since
// consecutive entries are paired. A missing setting or an empty list leaves the families empty.
void SwayChainProcessor::UpdateJointConnection(const std::vector<SwayRuntimePoint*>& F) {
    constraintsStructuralVertical.clear();
    constraintsStructuralHorizontal.clear();
    constraintsShear.clear();
    constraintsBendingVertical.clear();
    constraintsBendingHorizontal.clear();
    constraintsCircumference.clear();
    if (!swaySetting || F.empty()) return;
    const SwayPhysicsSetting& s = *swaySetting;
    const size_t n = F.size();

    // Every point below the fixed points in depth-first order, each once.
    std::unordered_set<SwayRuntimePoint*> seen;
    // The seen set is shared between calls, so one pass over several fixed points visits a shared
    // point once. Children are pushed in reverse, which makes them come off the stack in list
    // order.
    auto depthFirst = [&](SwayRuntimePoint* top, const std::function<void(SwayRuntimePoint*)>& visit) {
        std::vector<SwayRuntimePoint*> stack{top};
        while (!stack.empty()) {
            SwayRuntimePoint* p = stack.back();
            stack.pop_back();
            if (!seen.insert(p).second) continue;
            visit(p);
            if (PointList* k = Kids(p))
                for (auto it = k->rbegin(); it != k->rend(); ++it)
                    if (*it) stack.push_back(it->get());
        }
    };

    for (SwayRuntimePoint* f : F) {
        depthFirst(f, [&](SwayRuntimePoint* p) {
            if (PointList* k = Kids(p))
                for (auto& c : *k)
                    AddConstraint(constraintsStructuralVertical, p, c.get(), ConstraintType::Structural_Vertical,
                                  s.structuralShrinkVertical, s.structuralStretchVertical,
                                  s.isCollideStructuralVertical);
        });
    }
    // Two fixed points are already paired by the loop below, so closing the ring takes at least
    // three.
    bool closeLoop = n > 2 && s.isLoopRootPoints;
    for (size_t i = 1; i < n; ++i)
        HorizontalBuilder(F[i - 1], F[i], s.structuralShrinkHorizontal, s.structuralStretchHorizontal,
                          constraintsStructuralHorizontal, 0);
    // An open ring still gets constraints between the last and first strand, but with shrink 0 and
    // the largest float as stretch. With a single fixed point both arguments are the same point
    // and the builder returns at once.
    if (closeLoop)
        HorizontalBuilder(F[n - 1], F[0], s.structuralShrinkHorizontal, s.structuralStretchHorizontal,
                          constraintsStructuralHorizontal, 0);
    else
        HorizontalBuilder(F[n - 1], F[0], 0, kLargest, constraintsStructuralHorizontal, 0);

    for (size_t i = 1; i < n; ++i) ShearBuilder(F[i - 1], F[i], s.shearShrink, s.shearStretch, 0);
    if (closeLoop) ShearBuilder(F[n - 1], F[0], s.shearShrink, s.shearStretch, 0);
    else ShearBuilder(F[n - 1], F[0], 0, 0, 0);

    // The vertical pass has recorded every point it reached, so without this reset the next walk
    // would visit nothing.
    seen.clear();
    for (SwayRuntimePoint* f : F) {
        depthFirst(f, [&](SwayRuntimePoint* p) {
            PointList* k = Kids(p);
            if (!k) return;
            // Ties each point to its grandchildren, skipping the point between. Grandchildren that
            // do not allow all constraints are left out.
            for (auto& c : *k)
                if (PointList* g = Kids(c.get()))
                    for (auto& gc : *g)
                        if (gc->allowCreateAllConstraint)
                            AddConstraint(constraintsBendingVertical, p, gc.get(), ConstraintType::Bending_Vertical,
                                          s.bendingShrinkVertical, s.bendingStretchVertical, false);
        });
    }

    const auto& h = constraintsStructuralHorizontal;
    for (size_t i = 0; i < h.size(); ++i) {
        // Joins two horizontal links that share a point: A to B and B to C give A to C. In a ring
        // the follow-up link can come earlier in the list, as when the last strand leads back to
        // the first, so the search then starts at 0.
        for (size_t j = s.isLoopRootPoints ? 0 : i; j < h.size(); ++j) {
            const ConstraintRead& x = h[i].constraintRead;
            const ConstraintRead& y = h[j].constraintRead;
            bool xOff = x.shrink == 0 && x.stretch == 2;
            bool yOff = y.shrink == 0 && y.stretch == 2;
            if (!xOff && !yOff && h[i].pointB.get() == h[j].pointA.get() && h[i].pointA && h[j].pointB)
                AddConstraint(constraintsBendingHorizontal, h[i].pointA.get(), h[j].pointB.get(),
                              ConstraintType::Bending_Horizontal, s.bendingShrinkHorizontal,
                              s.bendingStretchHorizontal, false);
        }
    }

    // Ties each fixed point straight to the points below it, leaving out pairs that another
    // enabled family covers. With vertical and vertical bending both on, a strand with depths 0 to
    // 4 gets ties from the fixed point to depths 3 and 4.
    for (SwayRuntimePoint* P : F) {
        PointList* k = Kids(P);
        if (!k) continue;
        for (auto& cref : *k) {
            SwayRuntimePoint* c = cref.get();
            // A child that does not allow all constraints takes its whole branch out of this
            // family.
            if (!c->allowCreateAllConstraint) continue;
            if (!s.isComputeStructuralVertical)
                AddConstraint(constraintsCircumference, P, c, ConstraintType::Circumference, s.circumferenceShrink,
                              s.circumferenceStretch, false);
            // Each branch starts with a fresh record that already holds its top point, so a loop
            // leading back to it is not followed.
            seen.clear();
            seen.insert(c);
            if (PointList* below = Kids(c))
                for (auto& d : *below)
                    depthFirst(d.get(), [&](SwayRuntimePoint* q) {
                        // Returning here skips the constraint for this point, while the walk still
                        // goes on to its children.
                        if (s.isComputeStructuralVertical && q->depth == 1) return;
                        if (s.isComputeBendingVertical && q->depth == 2) return;
                        AddConstraint(constraintsCircumference, P, q, ConstraintType::Circumference,
                                      s.circumferenceShrink, s.circumferenceStretch, false);
                    });
        }
    }
}

void SwayChainProcessor::CreationConstraintList() {
    constraintList.clear();
    if (!swaySetting) return;
    const SwayPhysicsSetting& s = *swaySetting;
    // The list opens with one empty group per worker, followed by one group per enabled family.
    // With 4 workers and two families on, there are 6 groups and the filled ones are at 4 and 5.
    // An enabled family without constraints still takes up a group.
    for (int i = 0; i < engine::jobs::WorkerCount(); ++i) constraintList.emplace_back();
    auto add = [&](bool on, const std::vector<SwayRuntimeConstraint>& family) {
        if (!on) return;
        std::vector<ConstraintRead> group;
        for (const auto& c : family) group.push_back(c.constraintRead);
        constraintList.push_back(std::move(group));
    };
    add(s.isComputeStructuralVertical, constraintsStructuralVertical);
    add(s.isComputeStructuralHorizontal, constraintsStructuralHorizontal);
    add(s.isComputeShear, constraintsShear);
    add(s.isComputeBendingVertical, constraintsBendingVertical);
    add(s.isComputeBendingHorizontal, constraintsBendingHorizontal);
    add(s.isComputeCircumference, constraintsCircumference);
}

// Sets the mass of each point, either from the weight curve with a lower bound of 1, or from
// constraint lengths. Fixed points get a huge mass in both cases.
void SwayChainProcessor::ComputeWeight() {
    if (!swaySetting) return;
    const SwayPhysicsSetting& s = *swaySetting;
    const size_t n = allPointList.size();
    if (!s.isAutoComputeWeight) {
        for (auto& p : allPointList)
            p->pointRead.mass =
                p->isFixed() ? 1e10f : std::max(s.weightCurve.Evaluate(p->pointDepthRateMaxPointDepth), 1.0f);
        return;
    }
    std::vector<float> weight(n, 0.0f);
    bool useH = s.isComputeStructuralHorizontal, useV = s.isComputeStructuralVertical;
    auto sum = [&](const std::vector<SwayRuntimeConstraint>& list) {
        for (const auto& c : list) {
            float len = c.constraintRead.length;
            int a = c.constraintRead.indexA, b = c.constraintRead.indexB;
            if (a >= 0 && a < static_cast<int>(n)) weight[a] += len;
            if (b >= 0 && b < static_cast<int>(n)) weight[b] += len;
        }
    };
    if (useH) sum(constraintsStructuralHorizontal);
    if (useV) sum(constraintsStructuralVertical);
    // Each constraint gives half its length to either end. With neither structural family on, each
    // point starts from 1 instead.
    for (float& w : weight) w = (useH || useV) ? w / 2 : 1.0f;
    // Running from the highest index down finishes the children before their parent, so each
    // movable point also carries the weight hanging below it. For a fixed point with A and B
    // below, each link 1 long and just the vertical family on, B gets 0.5 and A gets 1 + 0.5 =
    // 1.5.
    for (size_t k = n; k-- > 0;) {
        SwayRuntimePoint* p = allPointList[k].get();
        if (p->isFixed()) {
            p->pointRead.mass = 1e10f;
            continue;
        }
        float w = weight[k];
        // Written as a negated comparison so that NaN is caught as well and replaced by the
        // minimum.
        if (!(w > 0.001f)) {
            engine::Debug::LogWarning(p->gameObject()->name + " weight is too small ");
            w = 0.001f;
        }
        int parent = p->pointRead.parentIndex;
        if (parent >= 0 && parent < static_cast<int>(k)) weight[parent] += w;
        p->pointRead.mass = w;
    }
    float movable = 0;
    for (auto& p : allPointList)
        if (!p->isFixed()) movable += p->pointRead.mass;
    // When there is nothing movable or the sum is not finite, the masses stay unscaled, which
    // avoids dividing by zero or infinity.
    if (n == 0 || !(movable > 0) || !std::isfinite(movable)) return;
    // The movable sum is spread over all points, fixed ones included. In the example above 2.0 / 3
    // is about 0.67, so A ends at 2.25 and B at 0.75.
    float div = movable / static_cast<float>(n);
    for (auto& p : allPointList) p->pointRead.mass /= div;
}

// The arrays hold copies, so a later change to a point's own data shows up in them after another
// call. Each ref must be alive.
void SwayChainProcessor::UpdatePointStruct() {
    pointReadList.resize(allPointList.size());
    pointReadWriteList.resize(allPointList.size());
    allPointTransforms.clear();
    for (size_t i = 0; i < allPointList.size(); ++i) {
        pointReadList[i] = allPointList[i]->pointRead;
        pointReadWriteList[i] = allPointList[i]->pointReadWrite;
        allPointTransforms.push_back(allPointList[i]->transform());
    }
}

void SwayChainProcessor::GetMaxDeep() {
    // Lengths below each point, children (higher indices) first.
    std::vector<float> below(allPointList.size(), 0.0f);
    for (size_t k = allPointList.size(); k-- > 0;) {
        const PointRead& p = allPointList[k]->pointRead;
        float best = 0;
        bool leaf = true;
        for (int c = p.childFirstIndex; c >= 0 && c < p.childLastIndex && c < static_cast<int>(below.size()); ++c) {
            // A child must have a higher index than its parent to be finished by now; any other
            // entry is ignored.
            if (c <= static_cast<int>(k)) continue;
            leaf = false;
            if (below[c] > best) best = below[c];
        }
        // The value covers the stretch from the point's parent down to its furthest tip. A fixed
        // point with children leaves out its own distance to the chain. Links of 1.0 and 0.5 below
        // a fixed point give 1.5 for it.
        if (leaf) below[k] = p.initialLocalPositionLength;
        else below[k] = best + (allPointList[k]->isFixed() ? 0.0f : p.initialLocalPositionLength);
    }
    float root = 0;
    if (auto* f = Kids(this))
        for (auto& p : *f)
            if (p->index >= 0 && p->index < static_cast<int>(below.size()) && below[p->index] > root)
                root = below[p->index];
    // Allows for the vertical stretch plus a tenth on top: a length of 1.5 with a stretch of 1
    // gives 1.65. Without a setting the previous value stays.
    if (swaySetting) maxChainLength = root * (swaySetting->structuralStretchVertical * 1.1f);
}

// Call this after Initialize. The three point lists agree entry by entry, and the constraint
// indices refer to positions in them.
void SwayChainProcessor::SetData(SwayPhysicsKernel& kernel) {
    kernel.SetPointAndConstraintData(constraintList, pointReadList, pointReadWriteList, allPointTransforms);
}

// Returns a copy of the whole family, even when the setting has it switched off. A value outside
// the enum logs an error and gives an empty list.
std::vector<SwayRuntimeConstraint> SwayChainProcessor::GetConstraint(ConstraintType type) const {
    switch (type) {
        case ConstraintType::Structural_Vertical: return constraintsStructuralVertical;
        case ConstraintType::Structural_Horizontal: return constraintsStructuralHorizontal;
        case ConstraintType::Shear: return constraintsShear;
        case ConstraintType::Bending_Vertical: return constraintsBendingVertical;
        case ConstraintType::Bending_Horizontal: return constraintsBendingHorizontal;
        case ConstraintType::Circumference: return constraintsCircumference;
    }
    engine::Debug::LogError("can not find the constraint");
    return {};
}

// A point can join when it sits directly under the chain's transform, has the same keyword and
// comes with a setting of equal content.
bool SwayChainProcessor::CanMerge(SwayRuntimePoint* point, const std::shared_ptr<SwayPhysicsSetting>& setting) const {
    if (!point || point->transform()->parent() != transform() || point->keyWord != keyWord) return false;
    // Reached with at least one setting missing, so the comparison is true just when both are.
    if (!swaySetting || !setting) return swaySetting == setting;
    return swaySetting->Equals(*setting);
}

MinMaxAABB SwayChainProcessor::GetCurrentRangeBounds() const {
    return MinMaxAABB::CreateFromCenterAndHalfExtents(transform()->position(),
                                                      Vector3(maxChainLength, maxChainLength, maxChainLength));
}

}  // namespace SwayRuntime::Mono
