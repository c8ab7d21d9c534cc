/*
 * Runs the chain generator on a small character whose hair and skirt bones hang from one hips
 * bone, and checks which bones get points, which chains they form and what reaches the log. Two
 * ways in are covered: finding bones by name keys through a linker, and starting from a given list
 * of bones with one setting. Both go through InitializeChain, so mode, keys, start bones and
 * setting must be in place before that call.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "physics/SwayChainGenerateTool.h"

using engine::GameObject;
using engine::Transform;
using SwayRuntime::SwayPhysicsSetting;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayRuntimePoint;
using namespace SwayRuntime::Mono::Tool;

namespace {

// The parent must exist first, since the bone is placed in its parent's space; without an offset
// it hangs 0.1 below the parent.
Transform* Bone(const std::string& name, Transform* parent, engine::Vector3 local = {0, -0.1f, 0}) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(local);
    return go->transform();
}

// body/hips/{hair_a1/hair_a2, hair_b1/hair_b2/Hair_IK, skirt1/skirt2}
struct Character {
    Transform* body;
    Transform* hips;
    Transform *a1, *a2, *b1, *b2, *ik, *s1, *s2;
    Character() {
        body = GameObject::Create("Character")->transform();
        hips = Bone("hips", body, {0, 1, 0});
        a1 = Bone("hair_a1", hips, {-0.1f, 0, 0});
        a2 = Bone("hair_a2", a1);
        b1 = Bone("hair_b1", hips, {0.1f, 0, 0});
        b2 = Bone("hair_b2", b1);
        ik = Bone("Hair_IK", b2);
        s1 = Bone("skirt1", hips, {0, 0, 0.1f});
        s2 = Bone("skirt2", s1);
    }
};

int Points(Transform* t) { return static_cast<int>(t->gameObject()->GetComponentsInChildren<SwayRuntimePoint>(true).size()); }

}  // namespace

TEST(ChainGenerateTool, KeywordChainsMergeByParentAndSettingAndStopAtTheBlackList) {
    engine::Player player;
    engine::LogCapture log;
    Character c;
    auto* tool = c.body->gameObject()->AddComponent<SwayChainGenerateTool>();
    tool->generatorMode = ChainGeneratorMode::SwayChain;
    // The key HAIR finds hair_a1 and hair_b1 and the chain reports it as hair, so keys match
    // whatever their case.
    tool->generateKeyWordWhiteList = std::vector<std::string>{"HAIR", "skirt"};
    tool->InitializeChain();

    ASSERT_TRUE(tool->linker);  // the default linker resource
    EXPECT_EQ(tool->linker->name, "SwayDefaultSettingLinker");
    // Both hair columns share the hips' chain; the skirt has a setting of its own.
    ASSERT_EQ(tool->allChain.size(), 2u);
    EXPECT_EQ(tool->allChain[0]->transform(), c.hips);
    EXPECT_EQ(tool->allChain[0]->keyWord, "hair");
    // The fixed points are the top bones of the two columns, hair_a1 and hair_b1; hair_a2 and
    // hair_b2 follow at depth 1.
    EXPECT_EQ(tool->allChain[0]->fixedPointList()->size(), 2u);
    // Passes both when the bone has no point and when its point is left at depth -1.
    EXPECT_FALSE(c.ik->gameObject()->GetComponent<SwayRuntimePoint>() &&
                 c.ik->gameObject()->GetComponent<SwayRuntimePoint>()->depth != -1)
        << "Hair_IK holds the black keyword ik";
    EXPECT_EQ(c.b2->gameObject()->GetComponent<SwayRuntimePoint>()->depth, 1);
    EXPECT_EQ(log.Count("Create SwayDefaultSettingLinker Swayrig 2 Chain Successful;"), 1);
    // hair: 4 bones + 2 virtual ends; skirt: 2 bones + 1 virtual end
    EXPECT_EQ(tool->GetPointCount(), "9");

    // A second run skips bones that already carry a point.
    const int before = Points(c.body);
    tool->InitializeChain();
    EXPECT_EQ(Points(c.body), before);

    tool->ClearBoneChain();
    EXPECT_TRUE(tool->allChain.empty());
    EXPECT_EQ(tool->GetPointCount(), "0");
}

TEST(ChainGenerateTool, StartBonesSelectionAndHelpers) {
    engine::Player player;
    Character c;
    auto* tool = c.body->gameObject()->AddComponent<SwayChainGenerateTool>();
    tool->generatorMode = ChainGeneratorMode::Swayrig;
    tool->setting = std::make_shared<SwayPhysicsSetting>();
    tool->setting->name = "rig";
    // The start bone becomes the fixed point and its parent, the hips, carries the chain; the hair
    // columns stay outside and count as cloth bones in the selection map.
    tool->generateTransformList = {c.s1};
    tool->InitializeChain();
    ASSERT_EQ(tool->allChain.size(), 1u);
    EXPECT_EQ(tool->allChain[0]->transform(), c.hips);
    EXPECT_EQ(tool->GetChainsInChildren().size(), 1u);
    auto& map = tool->UpdateSelectDictionary(true);
    EXPECT_EQ(map[c.s1].selectType, SelectType::GenerateFixedBone);
    EXPECT_EQ(map[c.s2].selectType, SelectType::GenerateBone);
    EXPECT_EQ(map[c.a1].selectType, SelectType::ClothBone);
    EXPECT_TRUE(map[c.s1].isOpen());
    EXPECT_FALSE(map[c.a1].isOpen());
    EXPECT_FLOAT_EQ(map[c.a1].scale(), 1.1f);
    EXPECT_EQ(map[c.hips].child.size(), 3u);

    // Select is not a generating mode, so asking it for chains throws instead of returning an
    // empty list.
    tool->generatorMode = ChainGeneratorMode::Select;
    EXPECT_THROW(tool->GetChainsInChildren(), std::logic_error);

    // With an empty start list the tool's own object is the start bone.
    Character d;
    auto* other = d.body->gameObject()->AddComponent<SwayChainGenerateTool>();
    other->generatorMode = ChainGeneratorMode::Swayrig;
    other->setting = tool->setting;
    other->InitializeChain();
    // The tool writes its own transform into the list, so the caller finds the list changed after
    // the run.
    ASSERT_EQ(other->generateTransformList.size(), 1u);
    EXPECT_EQ(other->generateTransformList[0], d.body);
}

TEST(ChainGenerateTool, NoWhiteKeysAndNoLinkerPreparesNothing) {
    engine::Player player;
    engine::LogCapture log;
    Character c;
    auto* tool = c.body->gameObject()->AddComponent<SwayChainGenerateTool>();
    tool->generatorMode = ChainGeneratorMode::SwayChain;
    // ListCheck is called by itself here: with no white keys it logs the warning once and leaves
    // the linker empty, where the first test, which has keys, ends up with the default one.
    tool->ListCheck();
    EXPECT_EQ(log.Count("The white key is null!Check the SwayChainGenerateTool or Value Setting!"), 1);
    EXPECT_FALSE(tool->linker);
}
