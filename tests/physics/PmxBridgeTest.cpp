/*
 * Builds model files from hand-made records or loads real ones, turns them into bone objects with
 * PmxScene, runs Generate on the scene's view and checks the components that appear. The records
 * must be complete before the PmxScene is made, because its constructor creates one object per
 * bone, and an index returned by FileBuilder is then also the index into scene.view.bones. The
 * hand-made cases pin single rules and broken input. The real models are checked against Derive,
 * which works the same rules out from the records, while Count reads what the scene holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "ModelFixtures.h"
#include "PmxScene.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "model/ModelReader.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayPhysicsSettingSwitcher.h"
#include "physics/SwayRuntimeController.h"

using namespace physics_test;
using Figura::Model::Bone;
using Figura::Model::Joint;
using Figura::Model::MMDRigidBody;
using Figura::Model::RawMMDModel;
using Figura::Model::RigidBodyShape;
using Figura::Model::RigidBodyType;
using engine::Vector3;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayColliderReader;
using SwayRuntime::Mono::SwayPMXRuntimeGenerate;
using SwayRuntime::Mono::SwayRuntimeController;
using SwayRuntime::Mono::SwayRuntimePoint;

namespace {

// A small file: bones, bodies and joints given by hand.
struct FileBuilder {
    // Shared, so that a PmxScene made from it keeps the same records alive, and a test can still
    // edit them through this pointer before the scene is built.
    std::shared_ptr<RawMMDModel> raw = std::make_shared<RawMMDModel>();
    int AddBone(const std::string& name, int parent, Vector3 pos) {
        Bone b;
        b.Name = name;
        b.ParentIndex = parent;
        b.Position = pos;
        raw->Bones.push_back(b);
        return static_cast<int>(raw->Bones.size()) - 1;
    }
    // The one radius fills all three dimensions, so a box gets equal sides and a capsule gets a
    // height equal to its radius. The result is the index that AddJoint expects.
    int AddBody(const std::string& name, int bone, RigidBodyType type, float radius = 0.04f, int group = 0,
                uint16_t mask = 0xFFFF, RigidBodyShape shape = RigidBodyShape::RigidShapeSphere) {
        MMDRigidBody r;
        r.Name = name;
        r.AssociatedBoneIndex = bone;
        r.Type = type;
        r.Dimemsions = Vector3(radius, radius, radius);
        r.CollisionGroup = group;
        r.CollisionMask = mask;
        r.Shape = shape;
        // A body starts at its bone, so the bone has to be added first. An index without a bone is
        // kept in the record but leaves the position at its default, which lets tests pass bad
        // indexes on purpose.
        if (bone >= 0 && bone < static_cast<int>(raw->Bones.size())) r.Position = raw->Bones[bone].Position;
        raw->Rigidbodies.push_back(r);
        return static_cast<int>(raw->Rigidbodies.size()) - 1;
    }
    // The order matters: the bone of b is hung under the bone of a. Neither index is checked here.
    void AddJoint(int a, int b) {
        Joint j;
        j.AssociatedRigidBodyIndex = {a, b};
        raw->Joints.push_back(j);
    }
};

// Searches by reader and not by engine collider, so an object whose shape produced no collider is
// still listed.
std::vector<engine::GameObject*> CollidersUnder(engine::Transform* t) {
    std::vector<engine::GameObject*> out;
    for (auto* r : t->gameObject()->GetComponentsInChildren<SwayColliderReader>(true)) out.push_back(r->gameObject());
    return out;
}

// The player is a fixture member, so it exists before a test body creates its first object and
// outlives the scene declared in that body.
class Bridge : public ::testing::Test {
protected:
    engine::Player player;
    FileBuilder f;
    int center = 0, head = 0, hair1 = 0, hair2 = 0, hair3 = 0;
    int headBody = 0, h1 = 0, h2 = 0, h3 = 0;

    // Five bones in a line of parents and four bodies, joined head to H1 to H2 to H3. The head
    // body is kinematic and the rest are physics bodies. The index members hold real values after
    // this call; before it they are all 0. H1 alone has mask 0x0001, so that a test can tell its
    // mask from the default 0xFFFF.
    void HairStrand() {
        center = f.AddBone("センター", -1, {0, 1, 0});
        head = f.AddBone("頭", center, {0, 1.5f, 0});
        hair1 = f.AddBone("髪1", head, {0, 1.45f, -0.1f});
        hair2 = f.AddBone("髪2", hair1, {0, 1.35f, -0.1f});
        hair3 = f.AddBone("髪3", hair2, {0, 1.25f, -0.1f});
        headBody = f.AddBody("頭", head, RigidBodyType::RigidTypeKinematic, 0.1f, 0);
        h1 = f.AddBody("H1", hair1, RigidBodyType::RigidTypePhysics, 0.04f, 1, 0x0001);
        h2 = f.AddBody("H2", hair2, RigidBodyType::RigidTypePhysics);
        h3 = f.AddBody("H3", hair3, RigidBodyType::RigidTypePhysics);
        f.AddJoint(headBody, h1);
        f.AddJoint(h1, h2);
        f.AddJoint(h2, h3);
    }
};

}  // namespace

TEST_F(Bridge, AHairStrandBecomesOneChainOnTheHeadWithTheHeadCollider) {
    HairStrand();
    PmxScene scene(f.raw);
    SwayPMXRuntimeGenerate::Generate(scene.view);

    auto* chain = scene.view.bones[head]->gameObject()->GetComponent<SwayChainProcessor>();
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->keyWord, "Head");
    EXPECT_TRUE(chain->isUseLocalRadiusAndColliderMask);
    EXPECT_EQ(scene.view.bones[head]->gameObject()->GetComponents<SwayRuntimePoint>().size(), 1u);  // the chain only
    // Depth counts from the first hanging bone, not from the head that carries the chain.
    const int expectedDepth[] = {0, 1, 2};
    const int bones[] = {hair1, hair2, hair3};
    for (int i = 0; i < 3; ++i) {
        auto* p = scene.view.bones[bones[i]]->gameObject()->GetComponent<SwayRuntimePoint>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->depth, expectedDepth[i]);
        EXPECT_EQ(p->keyWord, "Head");
    }
    auto* h1Point = scene.view.bones[hair1]->gameObject()->GetComponent<SwayRuntimePoint>();
    EXPECT_EQ(h1Point->pointRead.colliderMask, 1);
    // A point gets half the body's radius: 0.04 in the file becomes 0.02.
    EXPECT_FLOAT_EQ(h1Point->pointRead.radius, 0.02f);
    // Three hair bones plus one virtual end after hair3 make 4; the head is not in the list.
    EXPECT_EQ(chain->allPointList.size(), 4u);  // and the virtual end

    auto colliders = CollidersUnder(scene.model->transform());
    // Four bodies but one collider: the three hair bodies sit on bones that the chain moves, so
    // the head's body is the one left.
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_EQ(colliders[0]->name, "MMDCollider頭");
    EXPECT_EQ(colliders[0]->transform()->parent(), scene.view.bones[head]);
    EXPECT_TRUE(colliders[0]->GetComponent<engine::SphereCollider>());

    auto* controller = scene.model->GetComponent<SwayRuntimeController>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->colliderCollisionType, ColliderCollisionType::Point);
    auto* sw = scene.model->GetComponent<SwayRuntime::Mono::SwayPhysicsSettingSwitcher>();
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->targetLinkers.size(), 3u);
    EXPECT_EQ(sw->index, 0);
    EXPECT_EQ(sw->currentLinker, sw->targetLinkers[0]);
}

// The joints are order-dependent, since the first one that hangs a bone decides its parent. The
// chain hangs on a bone whose name and whose parent's name have no humanoid keyword, which gives
// "Other".
TEST_F(Bridge, KinematicSecondBodiesSharedBonesGroupsShapesAndKeywords) {
    int root = f.AddBone("root", -1, {0, 0, 0});
    int other = f.AddBone("飾り", root, {0, 1, 0});
    int tail1 = f.AddBone("尾1", other, {0, 0.9f, 0});
    int tail2 = f.AddBone("尾2", tail1, {0, 0.8f, 0});
    int ankle = f.AddBone("左足首", root, {0.1f, 0.1f, 0});
    // PmxScene maps a name with this ornament part and the sign for left to the left ankle bone,
    // so the collider of this bone's body is expected there and not on the bone itself.
    int ornament = f.AddBone("左鞋飾り", root, {0.1f, 0.05f, 0.05f});
    int kin = f.AddBone("kin", tail2, {0, 0.7f, 0});
    int a = f.AddBody("A", other, RigidBodyType::RigidTypeKinematic);
    // T1 and T1b differ in radius and mask, so the checks on p1 show which body made the point:
    // the first gives 0.02 / 2 = 0.01 and 0x00F0, the later one would give 0.25 and 0x000F.
    int t1 = f.AddBody("T1", tail1, RigidBodyType::RigidTypePhysics, 0.02f, 0, 0x00F0);
    int t1b = f.AddBody("T1b", tail1, RigidBodyType::RigidTypePhysics, 0.5f, 0, 0x000F);  // same bone, later
    int t2 = f.AddBody("T2", tail2, RigidBodyType::RigidTypePhysics);
    // K gets no point, yet its bone is a child of tail2, which the chain moves. That is why no
    // collider is expected for it either.
    int k = f.AddBody("K", kin, RigidBodyType::RigidTypeKinematic);
    f.AddBody("Group40", ornament, RigidBodyType::RigidTypeKinematic, 0.03f, 40);
    // A value outside the sphere, box and capsule shapes used here. The object and its reader are
    // still made, but no engine collider is put on it.
    f.AddBody("Shape3", ankle, RigidBodyType::RigidTypeKinematic, 0.03f, 0, 0xFFFF, static_cast<RigidBodyShape>(3));
    f.AddBody("NoBone", -1, RigidBodyType::RigidTypeKinematic);
    f.AddJoint(a, t1);
    f.AddJoint(t1b, t2);  // t1b's bone already has t1's point
    f.AddJoint(t2, k);    // a kinematic second body is never hung
    f.AddJoint(a, t2);    // t2 already hangs under T1
    PmxScene scene(f.raw);
    SwayPMXRuntimeGenerate::Generate(scene.view);

    auto* chain = scene.view.bones[other]->gameObject()->GetComponent<SwayChainProcessor>();
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->keyWord, "Other");
    auto* p1 = scene.view.bones[tail1]->gameObject()->GetComponent<SwayRuntimePoint>();
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->pointRead.colliderMask, 0x00F0);
    EXPECT_FLOAT_EQ(p1->pointRead.radius, 0.01f);
    auto* p2 = scene.view.bones[tail2]->gameObject()->GetComponent<SwayRuntimePoint>();
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->Parent(), p1);
    EXPECT_FALSE(scene.view.bones[kin]->gameObject()->GetComponent<SwayRuntimePoint>()) << "K hangs nowhere";

    std::map<std::string, engine::GameObject*> byName;
    // Objects of equal name would fall into one entry, so the size check below relies on each body
    // here having its own name.
    for (auto* go : CollidersUnder(scene.model->transform())) byName[go->name] = go;
    // The chain root's own body keeps its collider; bodies in the chain and the boneless one get none.
    EXPECT_EQ(byName.size(), 3u);
    EXPECT_TRUE(byName.count("MMDColliderA"));
    ASSERT_TRUE(byName.count("MMDColliderGroup40"));
    EXPECT_EQ(byName["MMDColliderGroup40"]->transform()->parent(), scene.view.bones[ankle]) << "alt-mapped bone";
    // A group beyond 31 wraps into the 32 bits of the mask: 40 - 32 = 8, so bit 8 is set.
    EXPECT_EQ(static_cast<int>(byName["MMDColliderGroup40"]->GetComponent<SwayColliderReader>()->colliderMask), 1 << 8);
    ASSERT_TRUE(byName.count("MMDColliderShape3"));
    EXPECT_FALSE(byName["MMDColliderShape3"]->GetComponent<engine::Collider>());
}

// Without a joint there is no chain, so no controller is made, and even a physics body gets its
// collider: what takes a collider away is a place inside a chain, not the body type.
TEST_F(Bridge, NoJointsGiveCollidersOnlyAndNoController) {
    int b = f.AddBone("頭", -1, {0, 1.5f, 0});
    f.AddBody("box", b, RigidBodyType::RigidTypeKinematic, 0.1f, 2, 0xFFFF, RigidBodyShape::RigidShapeBox);
    f.AddBody("capsule", b, RigidBodyType::RigidTypePhysics, 0.1f, 2, 0xFFFF, RigidBodyShape::RigidShapeCapsule);
    PmxScene scene(f.raw);
    SwayPMXRuntimeGenerate::Generate(scene.view);
    EXPECT_FALSE(scene.model->GetComponent<SwayRuntimeController>());
    auto colliders = CollidersUnder(scene.model->transform());
    ASSERT_EQ(colliders.size(), 2u);
    auto* box = colliders[0]->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    // The file gives a box as half sizes, so 0.1 becomes a side of 0.2.
    EXPECT_TRUE(box->size == Vector3(0.2f, 0.2f, 0.2f));
    auto* capsule = colliders[1]->GetComponent<engine::CapsuleCollider>();
    ASSERT_TRUE(capsule);
    EXPECT_FLOAT_EQ(capsule->radius, 0.1f);
}

// Feeds in depth, crowding, cycles, bad indexes and non-finite numbers at once, then lets the
// physics run. Building must finish, and each bone must still have a finite pose after the model
// has been moved.
TEST_F(Bridge, HostileJointsAndBodiesNeitherHangNorOverflowNorPoison) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    int root = f.AddBone("頭", -1, {0, 1.5f, 0});
    // A strand 3000 bodies deep.
    int prevBone = root, prevBody = f.AddBody("root", root, RigidBodyType::RigidTypeKinematic);
    // Each bone lies 1 mm below the last, so the strand ends at 1.5 - 3 = -1.5. Every seventh
    // body, starting with the first, has a NaN radius, which mixes bad points in among good ones
    // along the same chain.
    for (int i = 0; i < 3000; ++i) {
        int b = f.AddBone("s" + std::to_string(i), prevBone, {0, 1.5f - 0.001f * (i + 1), 0});
        int body = f.AddBody("s", b, RigidBodyType::RigidTypePhysics, i % 7 == 0 ? nan : 0.01f);
        f.AddJoint(prevBody, body);
        prevBone = b;
        prevBody = body;
    }
    // Thousands of bodies on one bone, jointed to each other and to themselves.
    int crowd = f.AddBone("crowd", root, {0.3f, 1.4f, 0});
    int firstCrowd = f.AddBody("c", crowd, RigidBodyType::RigidTypePhysics, inf);
    // Both ends of each of these joints lie on the same bone, so following one would hang the bone
    // under itself.
    for (int i = 0; i < 2000; ++i) f.AddJoint(firstCrowd, f.AddBody("c", crowd, RigidBodyType::RigidTypePhysics, nan));
    // A cycle, out-of-range indexes, NaN sizes and positions on colliders.
    int c1 = f.AddBone("c1", root, {-0.3f, 1.4f, 0}), c2 = f.AddBone("c2", c1, {-0.3f, 1.3f, 0});
    int b1 = f.AddBody("b1", c1, RigidBodyType::RigidTypePhysics), b2 = f.AddBody("b2", c2, RigidBodyType::RigidTypePhysics);
    // The first joint hangs c2 under c1. The second asks for the opposite, which would put c1
    // below its own descendant and close a loop.
    f.AddJoint(b1, b2);
    f.AddJoint(b2, b1);
    f.AddJoint(-1, 5);
    f.AddJoint(0, 1 << 30);
    int bad = f.AddBody("bad", root, RigidBodyType::RigidTypeKinematic, nan, -7);
    // Set after AddBody, which has just copied the bone's valid position into the record.
    f.raw->Rigidbodies[bad].Position = Vector3(nan, nan, nan);
    f.raw->Rigidbodies[bad].Rotation = Vector3(inf, nan, 0);
    f.AddBody("far", 1 << 20, RigidBodyType::RigidTypeKinematic);

    engine::Player& p = player;
    PmxScene scene(f.raw);
    SwayPMXRuntimeGenerate::Generate(scene.view);
    auto* controller = scene.model->GetComponent<SwayRuntimeController>();
    ASSERT_TRUE(controller);
    p.RunFor(1.0);
    // A jump of half a metre in one go, so that the chains have to react to a sudden move and not
    // just hang at rest.
    scene.model->transform()->Translate(Vector3(0.5f, 0, 0));
    p.RunFor(0.5);
    // Makes sure that the physics really ran; otherwise the finite checks below would say nothing
    // about the solver.
    EXPECT_GT(controller->stepsRun(), 30);
    for (auto* t : scene.view.bones) {
        engine::Quaternion q = t->localRotation();
        // One NaN or infinite component makes the whole sum non-finite, so a single check covers
        // all four.
        ASSERT_TRUE(std::isfinite(q.x + q.y + q.z + q.w)) << t->gameObject()->name;
        Vector3 v = t->position();
        ASSERT_TRUE(std::isfinite(v.x + v.y + v.z)) << t->gameObject()->name;
    }
}

// ------------------------------------------------------------------ the real models

namespace {

// What the rules give for a file, worked out from its records alone.
struct Derived {
    int points = 0;  // simulated points of all chains, virtual ends included
    int chains = 0;
    int colliders = 0;
    std::map<std::string, std::string> chainKeyword;  // root bone name -> keyword
};

// Works from the joints to a parent for each hung bone, from those to chains and points, and last
// to the bodies that keep a collider. The scene is used just for its alternative bone map. The
// point bones are kept as indexes in sets and maps, so a bone shared by several bodies counts
// once.
Derived Derive(const RawMMDModel& raw, const PmxScene& scene) {
    const int n = static_cast<int>(raw.Bones.size());
    const int bodies = static_cast<int>(raw.Rigidbodies.size());
    std::set<int> pointBones;
    std::map<int, int> parentOf;
    for (const Joint& j : raw.Joints) {
        int a = j.AssociatedRigidBodyIndex[0], b = j.AssociatedRigidBodyIndex[1];
        // A joint with a bad body or bone index is dropped whole: neither of its ends becomes a
        // point bone.
        if (a < 0 || a >= bodies || b < 0 || b >= bodies) continue;
        int ba = raw.Rigidbodies[a].AssociatedBoneIndex, bb = raw.Rigidbodies[b].AssociatedBoneIndex;
        if (ba < 0 || ba >= n || bb < 0 || bb >= n) continue;
        // Both ends are noted before the tests on hanging, so a joint that hangs nothing can still
        // leave point bones behind. Those with neither a parent nor children are passed over
        // further down.
        pointBones.insert(ba);
        pointBones.insert(bb);
        // The first joint to hang a bone wins, and later ones for the same bone are ignored.
        if (ba == bb || parentOf.count(bb) || raw.Rigidbodies[b].Type == RigidBodyType::RigidTypeKinematic) continue;
        bool bbAboveBa = false;  // a bone is never hung below its own descendant
        // Climbs the file's parents from ba in search of bb. For joint (b2, b1) with c2 below c1,
        // ba is c2, the first step up reaches c1, which is bb, and the joint is refused. The guard
        // ends the climb after n steps if the file's parents form a loop.
        for (int up = raw.Bones[ba].ParentIndex, guard = 0; up >= 0 && up < n && guard < n && !bbAboveBa;
             up = raw.Bones[up].ParentIndex, ++guard)
            bbAboveBa = up == bb;
        if (!bbAboveBa) parentOf[bb] = ba;
    }
    std::map<int, std::vector<int>> kids;
    for (auto [child, parent] : parentOf) kids[parent].push_back(child);
    const auto& inverse = SwayPMXRuntimeGenerate::MMDBoneNameDictionaryInverse();
    Derived d;
    std::set<int> survivors;  // point bones whose point is neither a chain root nor removed
    for (int b : pointBones) {
        // A bone that hangs under another belongs to that chain. A chain starts at a bone that has
        // children here but no parent.
        if (parentOf.count(b)) {
            survivors.insert(b);
            continue;
        }
        if (!kids.count(b)) continue;
        ++d.chains;
        std::string keyword = "Other";
        // Starts at the chain root itself, so a strand on the head bone gets the head's own
        // keyword; otherwise the nearest ancestor with a known name decides, and "Other" stays if
        // there is none.
        for (int up = b, guard = 0; up >= 0 && up < n && guard < n; up = raw.Bones[up].ParentIndex, ++guard)
            if (auto it = inverse.find(raw.Bones[up].Name); it != inverse.end()) {
                keyword = it->second;
                break;
            }
        // Roots of equal name share one entry, in Count as well, so the number of chains is
        // compared separately.
        d.chainKeyword[raw.Bones[b].Name] = keyword;
        // Starts from the children because the root is not a simulated point. For the hair strand
        // this gives 3 bones + 1 virtual end = 4. Each bone has one parent, so none is visited
        // twice, and a loop of parents has no root from which it could be entered.
        std::vector<int> stack = kids[b];
        while (!stack.empty()) {
            int x = stack.back();
            stack.pop_back();
            ++d.points;
            if (!kids.count(x)) ++d.points;  // its virtual end
            // Indexing adds an empty list for a leaf, so the leaf test above has to come first.
            // The new entry cannot turn the leaf into a chain root, because it has a parent in
            // parentOf.
            for (int c : kids[x]) stack.push_back(c);
        }
    }
    for (const MMDRigidBody& body : raw.Rigidbodies) {
        if (body.AssociatedBoneIndex < 0 || body.AssociatedBoneIndex >= n) continue;
        engine::Transform* target = scene.view.bones[body.AssociatedBoneIndex];
        int t = body.AssociatedBoneIndex;
        // The collider goes on the mapped bone, so that bone's place in the skeleton decides
        // whether it is kept.
        if (auto it = scene.view.altOriginalBone.find(target); it != scene.view.altOriginalBone.end())
            for (int i = 0; i < n; ++i)
                if (scene.view.bones[i] == it->second) t = i;
        // A body loses its collider if its target bone or any ancestor is a hung point. Chain
        // roots are not survivors, so the head keeps its collider while the hair below it gets
        // none.
        bool inside = false;
        for (int up = t, guard = 0; up >= 0 && up < n && guard < n && !inside; up = raw.Bones[up].ParentIndex, ++guard)
            inside = survivors.count(up) != 0;
        if (!inside) ++d.colliders;
    }
    return d;
}

// The same four results as Derived, but read from the scene, so the two can be compared field by
// field.
struct Built {
    int points = 0, chains = 0, colliders = 0;
    std::map<std::string, std::string> chainKeyword;
};

// The lengths of allPointList include the virtual ends, as Derive's points do. Readers count if
// their object's name starts with the collider prefix; the comparison yields 0 or 1, which is
// added up.
Built Count(const PmxScene& scene) {
    Built b;
    for (auto* c : scene.model->GetComponentsInChildren<SwayChainProcessor>(true)) {
        ++b.chains;
        b.points += static_cast<int>(c->allPointList.size());
        b.chainKeyword[c->gameObject()->name] = c->keyWord;
    }
    for (auto* r : scene.model->GetComponentsInChildren<SwayColliderReader>(true))
        b.colliders += r->gameObject()->name.rfind(SwayPMXRuntimeGenerate::ColliderNameHead, 0) == 0;
    return b;
}

// The parameter is the fixture path of the model file.
class RealModels : public ::testing::TestWithParam<const char*> {
protected:
    engine::Player player;
};

}  // namespace

TEST_P(RealModels, ChainsAndCollidersMatchTheRulesAppliedToTheFile) {
    PARLORA_REQUIRE_FIXTURE(path, GetParam());
    auto raw = Figura::Reader::ModelReader::LoadMmdModel(path, {});
    ASSERT_TRUE(raw);
    ASSERT_FALSE(raw->Joints.empty());
    PmxScene scene(raw);
    SwayPMXRuntimeGenerate::Generate(scene.view);
    Derived want = Derive(*raw, scene);
    Built got = Count(scene);
    // Equal counts of zero would also match, so at least one chain is required.
    EXPECT_GT(want.chains, 0);
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.chains, want.chains);
    EXPECT_EQ(got.colliders, want.colliders);
    EXPECT_EQ(got.chainKeyword, want.chainKeyword);
    // This check does not depend on Derive: each keyword must be a value of the bone dictionary or
    // "Other".
    std::set<std::string> humanoid;
    for (auto& [mmd, name] : SwayPMXRuntimeGenerate::MMDBoneNameDictionaryInverse()) humanoid.insert(name);
    for (auto& [bone, keyword] : got.chainKeyword)
        EXPECT_TRUE(keyword == "Other" || humanoid.count(keyword)) << bone << " " << keyword;
    std::printf("%s: %d points, %d chains, %d colliders\n", GetParam(), got.points, got.chains, got.colliders);
}

TEST_P(RealModels, CapsulesKeepTheFileLengthOfHeightPlusBothCaps) {
    PARLORA_REQUIRE_FIXTURE(path, GetParam());
    auto raw = Figura::Reader::ModelReader::LoadMmdModel(path, {});
    ASSERT_TRUE(raw);
    PmxScene scene(raw);
    SwayPMXRuntimeGenerate::Generate(scene.view);
    // A file's capsule height is the distance between its cap centres.
    std::map<std::string, std::vector<std::pair<float, float>>> fileCapsules;  // name: (radius, height)
    // Several bodies may share a name, so all their sizes are kept and a collider has to match one
    // of them.
    for (const MMDRigidBody& body : raw->Rigidbodies)
        if (body.Shape == RigidBodyShape::RigidShapeCapsule)
            fileCapsules[SwayPMXRuntimeGenerate::ColliderNameHead + body.Name].push_back(
                {body.Dimemsions.x, body.Dimemsions.y});
    int capsules = 0;
    for (auto* reader : scene.model->GetComponentsInChildren<SwayColliderReader>(true)) {
        auto* c = reader->GetComponent<engine::CapsuleCollider>();
        if (!c) continue;
        ++capsules;
        const auto& name = reader->gameObject()->name;
        // Has to come before the lookup below, which would add an empty entry for an unknown name.
        ASSERT_TRUE(fileCapsules.count(name)) << name;
        bool matched = false;
        for (auto [radius, height] : fileCapsules[name])
            matched |= c->radius == radius && std::fabs(c->height - (height + 2 * radius)) < 1e-6f;
        EXPECT_TRUE(matched) << name << " radius " << c->radius << " length " << c->height;
        // This test runs no frames, so the runtime record is built by direct call before it is
        // read.
        reader->CheckAndBuildSwayRuntimeCollider();
        ASSERT_TRUE(reader->runtimeCollider) << name;
        const auto& read = reader->runtimeCollider->colliderRead;
        // A capsule no longer than its diameter is a sphere in shape, so its type is left
        // unchecked.
        if (c->height > 2 * c->radius) EXPECT_EQ(read.colliderType, ColliderType::Capsule) << name << " became a sphere";
        // The runtime record goes back to the distance between cap centres. With radius 0.05 and
        // file height 0.2 the collider is 0.3 long, and the record must again give 0.2 + 2 * 0.05.
        EXPECT_NEAR(read.originHeight + 2 * read.originRadius, c->height, 1e-5f) << name;
    }
    EXPECT_GT(capsules, 0);
}

// Runs both tests above on each model, one in each of the two file formats.
INSTANTIATE_TEST_SUITE_P(Fixtures, RealModels,
                         ::testing::Values("models/school-uniform/School Uniform Miku.pmx", "models/miku-v2/miku_v2.pmd"));
