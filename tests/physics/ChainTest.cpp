/*
 * Builds strands of points by hand under a chain root, runs Initialize and checks what the chain
 * derives from them: point order and indices, virtual ends, masses and constraints. The fixture's
 * setting decides which constraint families and virtual ends are made, so its switches are set
 * before Initialize runs. Other cases follow the links between points when a component is
 * destroyed, and the change of a plain root point into a chain.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Debug.h"
#include "engine/Jobs.h"
#include "engine/Mathf.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "physics/SwayChainProcessor.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using SwayRuntime::SwayPhysicsSetting;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayRuntimePoint;

namespace {

class Chains : public ::testing::Test {
protected:
    engine::Player player;
    std::shared_ptr<SwayPhysicsSetting> setting = std::make_shared<SwayPhysicsSetting>();

    // A strand of `n` bones hanging from `root` at `offset`, each `step` below the last, each
    // with a point; the first is fixed.
    std::vector<SwayRuntimePoint*> Strand(SwayChainProcessor* chain, const std::string& name, int n, Vector3 offset,
                                          Vector3 step = {0, -0.2f, 0}) {
        std::vector<SwayRuntimePoint*> points;
        Transform* parent = chain->transform();
        // The loop index doubles as the point's depth. Points are linked through AddChild as well
        // as by their transforms: the first goes under the chain, which is itself a point, the
        // later ones under the point before.
        for (int i = 0; i < n; ++i) {
            auto* go = GameObject::Create(name + std::to_string(i), parent);
            go->transform()->SetLocalPosition(i == 0 ? offset : step);
            auto* p = SwayRuntimePoint::CreateRuntimePoint(go->transform(), i, "Head", true);
            (i == 0 ? static_cast<SwayRuntimePoint*>(chain) : points.back())->AddChild(p);
            points.push_back(p);
            parent = go->transform();
        }
        return points;
    }
    // Hands over the setting as it is at this moment, so a test that swaps the pointer, for
    // instance for nullptr, must do so first.
    SwayChainProcessor* NewChain() {
        auto* root = GameObject::Create("Root");
        return SwayChainProcessor::CreateSwayChainProcessor(root->transform(), "Head", setting);
    }
};

std::vector<std::pair<int, int>> Pairs(const std::vector<SwayRuntime::SwayRuntimeConstraint>& list) {
    std::vector<std::pair<int, int>> out;
    for (auto& c : list) out.emplace_back(c.constraintRead.indexA, c.constraintRead.indexB);
    return out;
}

}  // namespace

TEST_F(Chains, OneStrandGetsAVirtualEndAndTheSettingsRecords) {
    SwayChainProcessor* chain = NewChain();
    // Offsets are local and add up: the bones stand at x = 0, 0.2 and 0.4, and the virtual end
    // comes 0.1 further on, at 0.5.
    auto strand = Strand(chain, "Hair", 3, {0, 0, 0}, {0.2f, 0, 0});  // along +X
    chain->Initialize();
    chain->Initialize();  // a second pass finds the virtual end and makes no other

    ASSERT_EQ(chain->allPointList.size(), 4u);
    SwayRuntimePoint* tip = chain->allPointList[3].get();
    EXPECT_EQ(tip->gameObject()->name, "Hair2 virtual");
    EXPECT_EQ(tip->transform()->parent(), strand[2]->transform());
    EXPECT_TRUE((tip->transform()->position() - Vector3(0.5f, 0, 0)).magnitude() < 1e-5f);
    EXPECT_FALSE(tip->allowCreateAllConstraint);
    EXPECT_EQ(Pairs(chain->constraintsStructuralVertical),
              (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
    // The depth divided by the greatest depth, which is 3 here because the virtual end counts as a
    // level.
    const float rates[] = {0, 1.0f / 3, 2.0f / 3, 1};
    for (int i = 0; i < 4; ++i) {
        const PointRead& p = chain->pointReadList[i];
        EXPECT_EQ(chain->allPointList[i]->index, i);
        EXPECT_NEAR(chain->allPointList[i]->pointDepthRateMaxPointDepth, rates[i], 1e-6f) << i;
        // The chain's own point is not in the list, so the top bone gets -1 as its parent.
        EXPECT_EQ(p.parentIndex, i - 1);
        EXPECT_EQ(p.fixedIndex, 0);
        EXPECT_FLOAT_EQ(p.structuralShrinkVertical, 0.5f);
        EXPECT_FLOAT_EQ(p.circumferenceStretch, 0.5f);
        EXPECT_FLOAT_EQ(p.damping, 0.995f);
        EXPECT_FLOAT_EQ(p.stiffnessLocal, 0.0f);
        EXPECT_TRUE(p.gravity == Vector3(0, -9.81f, 0));
        EXPECT_GT(p.mass, 0);
    }
    // A NaN differs from itself, so this fails if the mass is NaN.
    EXPECT_EQ(chain->pointReadList[0].mass, chain->pointReadList[0].mass);
    EXPECT_GT(chain->pointReadList[0].mass, 1e8f);  // fixed
    EXPECT_EQ(chain->pointReadList[1].childFirstIndex, 2);
    EXPECT_EQ(chain->pointReadList[3].childFirstIndex, -1);
    // The bones span 0.2 + 0.2 + 0.1 = 0.5, and the chain adds a tenth on top, giving 0.55.
    EXPECT_NEAR(chain->maxChainLength, 0.5f * 1.1f, 1e-5f);
    // The worker groups come first, then the one family switched on.
    ASSERT_EQ(chain->constraintList.size(), static_cast<size_t>(engine::jobs::WorkerCount()) + 1);
    EXPECT_EQ(chain->constraintList.back().size(), 3u);
    EXPECT_NEAR(chain->constraintList.back()[0].length, 0.2f, 1e-6f);
}

TEST_F(Chains, TwoStrandsAreTiedLevelByLevelAndTheOpenClosingPairNeverActs) {
    setting->isComputeStructuralHorizontal = true;
    setting->isComputeVirtual = false;
    SwayChainProcessor* chain = NewChain();
    Strand(chain, "L", 3, {-0.1f, 0, 0});
    Strand(chain, "R", 3, {0.1f, 0, 0});
    chain->Initialize();
    ASSERT_EQ(chain->allPointList.size(), 6u);
    auto& h = chain->constraintsStructuralHorizontal;
    // Levels 1 and 2 are joined (the fixed points follow their bones), once in each order of
    // the two columns; the second, closing, join is inert.
    ASSERT_EQ(h.size(), 4u);
    // The first join fills entries 0 and 1, one for each level, and the closing join entries 2 and
    // 3. The strands stand at x = -0.1 and 0.1, so the length is 0.2 on both levels.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(h[i].constraintRead.stretch, 1.0f);
        EXPECT_FLOAT_EQ(h[2 + i].constraintRead.stretch, 3.4028235e38f);
        EXPECT_NEAR(h[i].constraintRead.length, 0.2f, 1e-6f);
        EXPECT_EQ(h[i].pointA->depth, h[i].pointB->depth);
    }
}

TEST_F(Chains, FixedPointsAreOrderedByAngleAroundTheUpAxis) {
    setting->isComputeVirtual = false;
    SwayChainProcessor* chain = NewChain();
    // The centre of the three is (0, 0, -1/3). Seen from there Left lies at (-1, 0, 1/3), which is
    // atan2(-1, 1/3) = -71.565 degrees from +Z, Right at the same angle with a plus sign and Back
    // at 180. They are created in the opposite order, so creation order alone would not give Left,
    // Right, Back.
    auto back = Strand(chain, "Back", 1, {0, 0, -1});
    auto right = Strand(chain, "Right", 1, {1, 0, 0});
    auto left = Strand(chain, "Left", 1, {-1, 0, 0});
    chain->Initialize();
    auto& fixed = *chain->fixedPointList();
    ASSERT_EQ(fixed.size(), 3u);
    EXPECT_EQ(fixed[0].get(), left[0]);
    EXPECT_EQ(fixed[1].get(), right[0]);
    EXPECT_EQ(fixed[2].get(), back[0]);
    EXPECT_NEAR(fixed[0]->centerPointDirectionRotates, -71.565f, 1e-2f);
    EXPECT_NEAR(fixed[2]->centerPointDirectionRotates, 180.0f, 1e-3f);
}

TEST_F(Chains, PointChildrenFollowTheirComponents) {
    auto* a = SwayRuntimePoint::CreateRuntimePoint(GameObject::Create("A")->transform(), 0, "k", true);
    auto* b = SwayRuntimePoint::CreateRuntimePoint(GameObject::Create("B")->transform(), 1, "k", true);
    auto* c = SwayRuntimePoint::CreateRuntimePoint(GameObject::Create("C")->transform(), 1, "k", true);
    auto* gone = SwayRuntimePoint::CreateRuntimePoint(GameObject::Create("D")->transform(), 1, "k", true);
    // The reference is taken while the point lives and used once it is destroyed; adding it leaves
    // the child list unmade, not merely empty.
    engine::Ref<SwayRuntimePoint> goneRef(gone);
    engine::Object::DestroyImmediate(gone);
    a->AddChild(goneRef);
    EXPECT_FALSE(a->childPoints.has_value());
    // A point given twice is stored twice. Destroying b then drops both of its entries, so the
    // count goes from 3 to 1.
    a->AddChild(std::vector<SwayRuntimePoint*>{b, c, b});
    EXPECT_EQ(a->ChildPoints()->size(), 3u);
    engine::Object::DestroyImmediate(b);
    ASSERT_EQ(a->ChildPoints()->size(), 1u);
    EXPECT_EQ((*a->ChildPoints())[0].get(), c);
    EXPECT_EQ(c->Parent(), a);
    EXPECT_TRUE(a->isFixed());
    EXPECT_TRUE(SwayChainProcessor::CreateSwayChainProcessor(a->transform(), "k", nullptr)->isRoot());
}

TEST_F(Chains, RootPointBecomesAChainAndTinyWeightsAreRaised) {
    engine::LogCapture log;
    setting->isComputeVirtual = false;
    auto* root = GameObject::Create("Root");
    auto* rp = SwayRuntimePoint::CreateRuntimePoint(root->transform(), 0, "Hips", true);
    auto* f = GameObject::Create("F", root->transform());
    auto* t = GameObject::Create("T", f->transform());
    // The bone sits only 0.0005 below its parent, which leaves it a weight under the accepted
    // minimum; Initialize raises the weight and logs the bone's name.
    t->transform()->SetLocalPosition({0, -0.0005f, 0});
    auto* fp = SwayRuntimePoint::CreateRuntimePoint(f->transform(), 0, "Hips", true);
    auto* tp = SwayRuntimePoint::CreateRuntimePoint(t->transform(), 1, "Hips", true);
    rp->AddChild(fp);
    fp->AddChild(tp);
    // The chain takes over the key and the children of the old root point, and the children's
    // parent link moves to it. The old point is gone afterwards, so rp must not be used past this
    // call.
    SwayChainProcessor* chain = SwayChainProcessor::CreateSwayChainProcessor(rp, setting);
    EXPECT_EQ(root->GetComponents<SwayRuntimePoint>().size(), 1u);  // the chain replaced the point
    EXPECT_EQ(chain->keyWord, "Hips");
    EXPECT_EQ(fp->Parent(), chain);
    chain->Initialize();
    EXPECT_EQ(log.Count("T weight is too small "), 1);
    EXPECT_GT(chain->pointReadList[1].mass, 0);
    EXPECT_TRUE(std::isfinite(chain->pointReadList[1].mass));
}

TEST_F(Chains, FamiliesFollowTheirSwitchesOnASkirt) {
    setting->isComputeStructuralHorizontal = true;
    setting->isComputeShear = true;
    setting->isComputeBendingVertical = true;
    setting->isComputeBendingHorizontal = true;
    setting->isComputeCircumference = true;
    SwayChainProcessor* chain = NewChain();
    const int columns = 6;
    for (int c = 0; c < columns; ++c) {
        float a = 2 * engine::Mathf::PI * c / columns;
        Strand(chain, "Skirt" + std::to_string(c) + "_", 3, {std::sin(a) * 0.3f, 0, std::cos(a) * 0.3f});
    }
    chain->Initialize();
    EXPECT_EQ(chain->allPointList.size(), 24u);  // 6 columns of 3 plus a virtual end each
    // Three links per column, the last one to the virtual end, make 6 * 3 = 18. The rings add 6
    // links on each of two levels; the virtual ends are not tied sideways.
    EXPECT_EQ(chain->constraintsStructuralVertical.size(), 18u);
    EXPECT_EQ(chain->constraintsStructuralHorizontal.size(), 12u);  // closed rings on levels 1 and 2
    EXPECT_FALSE(chain->constraintsShear.empty());
    EXPECT_FALSE(chain->constraintsBendingVertical.empty());
    EXPECT_FALSE(chain->constraintsBendingHorizontal.empty());
    EXPECT_FALSE(chain->constraintsCircumference.empty());
    // Six families are on: the five set above plus the vertical one, which a default setting
    // already switches on.
    EXPECT_EQ(chain->constraintList.size(), static_cast<size_t>(engine::jobs::WorkerCount()) + 6);
    for (auto type : {ConstraintType::Structural_Vertical, ConstraintType::Shear, ConstraintType::Circumference})
        for (auto& c : chain->GetConstraint(type)) {
            EXPECT_EQ(c.constraintRead.type, type);
            EXPECT_GT(c.constraintRead.length, 0) << c.ToString();
        }
    engine::LogCapture log;
    EXPECT_TRUE(chain->GetConstraint(static_cast<ConstraintType>(9)).empty());
    EXPECT_EQ(log.Count("can not find the constraint"), 1);
}

TEST_F(Chains, NoSettingMeansNoVirtualPointsNoConstraintsNoMasses) {
    setting = nullptr;
    SwayChainProcessor* chain = NewChain();
    Strand(chain, "S", 2, {0, 0, 0});
    chain->Initialize();
    EXPECT_EQ(chain->allPointList.size(), 2u);
    EXPECT_TRUE(chain->constraintList.empty());
    // Masses are worked out with the setting, so without one the mass stays 0 even though the
    // chain counts as initialized.
    EXPECT_EQ(chain->pointReadList[1].mass, 0);
    EXPECT_TRUE(chain->isInitialize);
}
