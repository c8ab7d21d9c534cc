/*
 * Turns the rigid bodies and joints of a loaded MMD model into sway chains and colliders. Joints
 * are read first: they create points on bones and link them into trees, and each tree that has
 * children becomes a chain with a setting chosen by key word. The chains are initialized before
 * the controller and the setting switcher are added to the model object. Bodies whose bones lie
 * outside the point hierarchy then become engine colliders with a reader, so points must be
 * generated before colliders.
 */
#include "physics/SwayPMXRuntimeGenerate.h"

#include <cmath>
#include <unordered_set>

#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "model/MMDModel.h"
#include "model/SwayPMXRuntimeGenerate.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayPhysicsSettingSwitcher.h"
#include "physics/SwayRuntimeController.h"

namespace SwayRuntime::Mono {

using Figura::Model::MMDRigidBody;
using Figura::Model::RigidBodyShape;
using Figura::Model::RigidBodyType;
using engine::Transform;

namespace {
// The low linker supplies the settings at generation; all three are handed to the switcher in the
// order low, medium, high.
const char* const kLow = "Setting/MMD/Low/Low";
const char* const kMedium = "Setting/MMD/Medium/Medium";
const char* const kHigh = "Setting/MMD/High/High";

// NaN and infinity from the model file become 0, so they do not spread into sizes and rotations.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

const std::unordered_map<std::string, std::string>& SwayPMXRuntimeGenerate::MMDBoneNameDictionaryInverse() {
    // Built once on first use. emplace keeps the first entry if a name occurs twice.
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> t;
        for (const auto& [mmd, humanoid] : Figura::Rendo3D::MMDModel::Rendo_MMDBoneNameDictionaryInverse())
            t.emplace(mmd, humanoid);
        return t;
    }();
    return table;
}

void SwayPMXRuntimeGenerate::Register() {
    ::SwayPMXRuntimeGenerate::SetGenerator(
        [](const std::vector<Transform*>& bones, Figura::Rendo3D::MMDModel& model) { Generate(ViewOf(bones, model)); });
}

// The view stores plain pointers into the model and owns nothing, so the model must outlive it.
// Entries with a null key are dropped, and so are alternative bones with a null value.
SwayPMXModelView SwayPMXRuntimeGenerate::ViewOf(const std::vector<Transform*>& bones, Figura::Rendo3D::MMDModel& m) {
    SwayPMXModelView view;
    view.bones = bones;
    view.raw = m.RawMMDModel.get();
    view.modelObject = m.gameObject();
    for (const auto& e : m.OriginalBone_IndexDictionary.entries())
        if (e.key) view.originalBoneIndex[e.key.get()] = e.value;
    for (const auto& e : m.Alt_OriginalBoneDictionary.entries())
        if (e.key && e.value) view.altOriginalBone[e.key.get()] = e.value.get();
    return view;
}

void SwayPMXRuntimeGenerate::Generate(const SwayPMXModelView& model) {
    // Colliders and readers get their fields before their first activation.
    engine::BuildScope scope;
    // Without raw data this returns an empty list, and the collider pass, which dereferences raw,
    // is skipped.
    std::vector<SwayRuntimePoint*> points = GeneratePoint(model);
    if (model.raw) GenerateCollider(model, points);
}

SwayRuntimePoint* SwayPMXRuntimeGenerate::BuildSwayRuntimePoint(engine::Transform* bone, const MMDRigidBody& body,
                                                                 const std::unordered_map<Transform*, int>& humanoid) {
    std::string keyWord = "Other";
    // Starts at the bone itself and climbs to the nearest active bone in the humanoid map. The
    // search ends there even if its name is not in the table, in which case the key word stays
    // "Other".
    for (Transform* t = bone; t; t = t->parent()) {
        if (humanoid.count(t) && t->gameObject()->activeInHierarchy()) {
            const auto& inverse = MMDBoneNameDictionaryInverse();
            auto it = inverse.find(t->gameObject()->name);
            if (it != inverse.end()) keyWord = it->second;
            break;
        }
    }
    SwayRuntimePoint* p = SwayRuntimePoint::CreateRuntimePoint(bone, 0, keyWord, true);
    p->pointRead.colliderMask = static_cast<int32_t>(body.CollisionMask);
    // Half of the x dimension, never negative: 0.4 gives 0.2, while -1 and NaN both give 0.
    p->pointRead.radius = std::max(Finite(body.Dimemsions.x) * 0.5f, 0.0f);
    return p;
}

// The result runs parallel to model.bones, with null where a bone has no point, except that
// missing raw data gives an empty list.
std::vector<SwayRuntimePoint*> SwayPMXRuntimeGenerate::GeneratePoint(const SwayPMXModelView& model) {
    if (!model.raw) return {};
    const auto& raw = *model.raw;
    auto linker = SwayAssets::LoadLinker(kLow);
    const int boneCount = static_cast<int>(model.bones.size());
    const int bodyCount = static_cast<int>(raw.Rigidbodies.size());
    std::vector<SwayRuntimePoint*> points(model.bones.size(), nullptr);
    std::vector<engine::Ref<SwayRuntimePoint>> refs(model.bones.size());

    for (const auto& joint : raw.Joints) {
        int a = joint.AssociatedRigidBodyIndex[0], b = joint.AssociatedRigidBodyIndex[1];
        // Indices come from the file, so body and bone numbers are both range-checked before they
        // are used; a bad joint is skipped and the rest still load.
        if (a < 0 || a >= bodyCount || b < 0 || b >= bodyCount) continue;
        const MMDRigidBody& A = raw.Rigidbodies[a];
        const MMDRigidBody& B = raw.Rigidbodies[b];
        int ba = A.AssociatedBoneIndex, bb = B.AssociatedBoneIndex;
        if (ba < 0 || ba >= boneCount || bb < 0 || bb >= boneCount) continue;
        if (!model.bones[ba] || !model.bones[bb]) continue;
        // The first joint that reaches a bone decides which body supplies its mask and radius;
        // later bodies on that bone do not change them.
        if (!refs[ba]) refs[ba] = BuildSwayRuntimePoint(model.bones[ba], A, model.originalBoneIndex);
        if (!refs[bb]) refs[bb] = BuildSwayRuntimePoint(model.bones[bb], B, model.originalBoneIndex);
        // Two bodies of one bone would make its point its own parent, and a bone hung below its
        // own descendant would turn everything between them with the swing: such joints tie
        // nothing.
        if (ba == bb) continue;
        SwayRuntimePoint* pb = refs[bb].get();
        // The first joint to claim a point as its child wins, which keeps the links a tree. A
        // kinematic second body is never hung below another, so its point can only start a chain.
        if (pb->Parent() || B.Type == RigidBodyType::RigidTypeKinematic) continue;
        bool ancestor = false;
        // Climbs from the first body's bone; meeting the second body's bone means the child would
        // sit above its parent.
        for (Transform* t = model.bones[ba]->parent(); t && !ancestor; t = t->parent()) ancestor = t == model.bones[bb];
        if (!ancestor) refs[ba]->AddChild(pb);
    }

    std::vector<SwayChainProcessor*> chains;
    // Searches start only at points without a parent; the others are reached through their root.
    for (auto& r : refs)
        if (r && !r->Parent()) SearchPointDepth(r.get(), linker.get(), chains);
    // Copied only after the searches, because these destroy childless roots and replace the others
    // with chain processors.
    for (size_t i = 0; i < refs.size(); ++i) points[i] = refs[i].get();
    if (chains.empty()) return points;

    // Runs once every tree is linked and its depths are set, and before the controller is added.
    for (SwayChainProcessor* c : chains) c->Initialize();
    auto* controller = model.modelObject->AddComponent<SwayRuntimeController>();
    controller->colliderCollisionType = ColliderCollisionType::Point;
    auto* switcher = model.modelObject->AddComponent<SwayPhysicsSettingSwitcher>();
    switcher->runtimeController = controller;
    switcher->currentLinker = linker;
    for (const char* path : {kLow, kMedium, kHigh}) switcher->targetLinkers.push_back(SwayAssets::LoadLinker(path));
    return points;
}

void SwayPMXRuntimeGenerate::SearchPointDepth(SwayRuntimePoint* start, const SwaySettingLinker* linker,
                                              std::vector<SwayChainProcessor*>& chains) {
    if (!start) return;
    // Depth first with an explicit stack: a long joint chain cannot overflow it, and a point is
    // visited once even if hostile data hung it twice.
    std::unordered_set<SwayRuntimePoint*> seen;
    std::vector<engine::Ref<SwayRuntimePoint>> stack{engine::Ref<SwayRuntimePoint>(start)};
    while (!stack.empty()) {
        SwayRuntimePoint* point = stack.back().get();
        stack.pop_back();
        // Skips entries that are null or were already visited.
        if (!point || !seen.insert(point).second) continue;
        std::vector<engine::Ref<SwayRuntimePoint>> kids;
        if (!point->Parent()) {
            auto& list = point->ChildPoints();
            // A root without a child list has nothing to swing, so its point is removed and no
            // chain is made.
            if (!list) {
                engine::Object::DestroyImmediate(point);
                continue;
            }
            // Copied before the chain is created, since that call takes over the children and
            // replaces the point that owns this list.
            kids = *list;
            // A missing linker is logged but not fatal: the chain gets a default setting instead.
            std::shared_ptr<SwayPhysicsSetting> setting =
                linker ? linker->GetSetting(point->keyWord) : std::make_shared<SwayPhysicsSetting>();
            if (!linker) engine::Debug::LogError("the linker " + std::string(kLow) + " is missing");
            SwayChainProcessor* chain = SwayChainProcessor::CreateSwayChainProcessor(point, setting);
            chain->isUseLocalRadiusAndColliderMask = true;
            chains.push_back(chain);
            seen.insert(chain);
        } else {
            // A parent is popped before its children are pushed, so its depth is already final:
            // below a point of depth 2 this gives 3.
            point->SetDepth(point->Parent()->depth + 1);
            if (auto& list = point->ChildPoints()) kids = *list;
        }
        // Pushed in reverse so that they are popped in list order: children A, B, C go on as C, B,
        // A, and A's whole subtree is handled before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

void SwayPMXRuntimeGenerate::GenerateCollider(const SwayPMXModelView& model, const std::vector<SwayRuntimePoint*>& points) {
    std::unordered_set<Transform*> pointBones;
    for (SwayRuntimePoint* p : points) {
        engine::Ref<SwayRuntimePoint> ref(p);
        if (ref) pointBones.insert(p->transform());
    }
    const int boneCount = static_cast<int>(model.bones.size());
    // Body positions are relative to the model, so its position is needed below to bring the bone
    // into the same frame.
    engine::Vector3 modelPos = model.modelObject ? model.modelObject->transform()->position() : engine::Vector3();
    for (const MMDRigidBody& body : model.raw->Rigidbodies) {
        if (body.AssociatedBoneIndex < 0 || body.AssociatedBoneIndex >= boneCount) continue;
        Transform* target = model.bones[body.AssociatedBoneIndex];
        if (!target) continue;
        // A bone with an alternative passes its collider to that one, and the chain test below
        // then uses the alternative too.
        if (auto it = model.altOriginalBone.find(target); it != model.altOriginalBone.end() && it->second)
            target = it->second;
        bool inChain = false;
        // The test includes the bone itself and every ancestor, so a body anywhere below a point's
        // bone gets no collider.
        for (Transform* t = target; t && !inChain; t = t->parent()) inChain = pointBones.count(t) != 0;
        if (inChain) continue;

        auto* go = engine::GameObject::Create(ColliderNameHead + body.Name, target);
        // With the model at (5, 0, 0), the bone at (5, 9, 0) and the body at (0, 10, 1), the bone
        // offset is (0, 9, 0) and the local position (0, 1, 1).
        go->transform()->SetLocalPosition(body.Position - (target->position() - modelPos));
        go->transform()->SetLocalRotation(
            engine::Quaternion::Euler(Finite(body.Rotation.x), Finite(body.Rotation.y), Finite(body.Rotation.z)));
        engine::Vector3 d(Finite(body.Dimemsions.x), Finite(body.Dimemsions.y), Finite(body.Dimemsions.z));
        switch (body.Shape) {
            case RigidBodyShape::RigidShapeSphere: go->AddComponent<engine::SphereCollider>()->radius = d.x; break;
            // The file stores half extents and the engine wants full size: (1, 2, 3) becomes (2,
            // 4, 6).
            case RigidBodyShape::RigidShapeBox: go->AddComponent<engine::BoxCollider>()->size = d * 2.0f; break;
            case RigidBodyShape::RigidShapeCapsule: {
                auto* c = go->AddComponent<engine::CapsuleCollider>();
                // The file's height joins the two cap centres; the engine capsule's height is its whole length.
                c->radius = d.x;
                // A file height of 1 with radius 0.5 gives 2; the reader later subtracts both caps
                // and arrives at 1 again.
                c->height = d.y + 2.0f * d.x;
                break;
            }
            // An unknown shape adds no engine collider.
            default: break;
        }
        auto* reader = go->AddComponent<SwayColliderReader>();
        // Wraps the group into 0 to 31 so the shift stays in range, also for negative values: 33
        // becomes bit 1, and -1 becomes bit 31.
        reader->colliderMask = static_cast<ColliderChoice>(1 << (((body.CollisionGroup % 32) + 32) % 32));
    }
}

}  // namespace SwayRuntime::Mono
