/*
 * Checks how character records turn into JSON and back, and which of their members reach a
 * character's property component. The first test compares complete JSON texts, then reads a record
 * with unknown, missing and mistyped members. The second applies a list entry, a full record and a
 * property-to-property copy in turn to the same property, so each step builds on the values the
 * earlier ones left.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "character/NPCProperty.h"
#include "character/NpcRecords.h"
#include "engine/GameObject.h"

TEST(NpcRecords, WireFormInMemberOrderWithMissingMembersAtTheirDefaults) {
    // The whole text is compared, so reordering, renaming or adding a member in the record changes
    // the result.
    EXPECT_EQ(engine::json::Write(Npc{}),
              R"({"npcId":0,"modify":0,"name":"","calluser":"","sex":0,"voiceid":0,"pos":"","imagepath":"",)"
              R"("modelpath":"","prompt":"","detail":"","favorPercent":0})");
    EXPECT_EQ(engine::json::Write(SimpleNpc{}),
              R"({"npcId":0,"name":"","sex":0,"modify":0,"pos":"","imagepath":"","modelpath":"","voiceid":0,)"
              R"("favorPercent":0,"stickie":0})");
    EXPECT_EQ(engine::json::Write(UserNPCInfoRequest(42)), R"({"npcId":42})");

    // The unknown `extra` is skipped, and a string where a number belongs does not make the whole
    // read fail.
    auto npc = engine::json::Read<Npc>(R"({"npcId":5,"name":"Mio","sex":1,"extra":[1],"favorPercent":"high"})");
    ASSERT_TRUE(npc);
    EXPECT_EQ(npc->npcId, 5);
    EXPECT_EQ(npc->name, "Mio");
    EXPECT_EQ(npc->sex, 1);
    EXPECT_EQ(npc->favorPercent, 0);  // wrong type reads as missing
    EXPECT_EQ(npc->modelpath, "");
}

TEST(NpcRecords, CopyRulesOntoACharactersProperty) {
    TestApp app;
    auto* property = engine::GameObject::Create("npc")->AddComponent<NPCProperty>();
    property->calluser = "哥哥";
    property->prompt = "old prompt";
    property->detail = "old detail";
    property->favorPercent = 10;
    property->tempModelPath = "/cache/a.pmx";

    // The list entry keeps what it does not carry.
    SimpleNpc entry;
    entry.npcId = 3;
    entry.name = "Rin";
    entry.modelpath = "/m/x.vrm";
    entry.voiceid = 4;
    entry.favorPercent = 90;
    // The entry's affection of 90 is not taken over: the property still has 10 afterwards.
    property->CopyFrom(entry);
    EXPECT_EQ(property->npcId, 3);
    EXPECT_EQ(property->name, "Rin");
    EXPECT_EQ(property->voiceid, 4);
    EXPECT_EQ(property->calluser, "哥哥");
    EXPECT_EQ(property->prompt, "old prompt");
    EXPECT_EQ(property->detail, "old detail");
    EXPECT_EQ(property->favorPercent, 10);
    EXPECT_TRUE(property->isModelPathCustom());

    Npc full;
    full.npcId = 3;
    full.calluser = "你";
    full.prompt = "p";
    full.favorPercent = 55;
    // The second argument decides whether affection is copied: with false it stays 10, with true
    // it becomes 55.
    property->CopyFrom(full, false);
    EXPECT_EQ(property->calluser, "你");
    EXPECT_EQ(property->favorPercent, 10);
    EXPECT_FALSE(property->isModelPathCustom());  // absent modelpath
    property->CopyFrom(full, true);
    EXPECT_EQ(property->favorPercent, 55);

    // copyTo leaves the target's own model file and affection.
    auto* target = engine::GameObject::Create("copy")->AddComponent<NPCProperty>();
    target->favorPercent = 1;
    // A model path of "0" counts as not custom, just like the empty path above.
    property->modelpath = "0";
    property->copyTo(target);
    // A null target is accepted and does nothing.
    property->copyTo(nullptr);
    EXPECT_EQ(target->calluser, "你");
    EXPECT_EQ(target->modelpath, "0");
    EXPECT_EQ(target->tempModelPath, "");
    EXPECT_EQ(target->favorPercent, 1);
    EXPECT_FALSE(target->isModelPathCustom());
}
