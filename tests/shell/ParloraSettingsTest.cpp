/*
 * Checks the endpoint addresses and starting values of ParloraSettings, the stored chat memory
 * mode, and how JSON text turns into records. The address test builds a TestApp on a FakeBackend
 * and compares the static URL strings while the app lives and after it is gone. The JSON tests
 * need no app: they read literal text and partly write it back to see which members survive. The
 * settings are process-wide, so a test that moves the base address relies on the end of its
 * TestApp to restore it.
 */
#include <engine/PlayerPrefs.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "FakeBackend.h"
#include "TestApp.h"
#include "shell/GlobalConstants.h"
#include "shell/GlobalValue.h"
#include "shell/JsonUtil.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"

namespace {
struct Item {
    std::string name;
    int emo = 0;
};
JSON_RECORD(Item, name, emo)

struct SimpleNpcLike {
    int id = 0;
    std::string name;
};
JSON_RECORD(SimpleNpcLike, id, name)
}  // namespace

TEST(ParloraSettings, EveryEndpointFollowsTheBaseAddress) {
    FakeBackend server;
    {
        // The address goes in with a trailing slash and BASE_URL must come out without it, or
        // joined paths would read "//api/front/...".
        TestApp app(server.BaseUrl() + "/");
        EXPECT_EQ(ParloraSettings::BASE_URL, server.BaseUrl());
        EXPECT_EQ(ParloraSettings::LLM_URL, server.BaseUrl() + "/api/front/ai/chat/text");
        EXPECT_EQ(ParloraSettings::USER_NPC_SHARE_PUB_LIST_URL_V2,
                  server.BaseUrl() + "/api/front/v2/user/npc/share/pub/list");
        EXPECT_EQ(ParloraSettings::LIVE_HEARTBEAT_URL, server.BaseUrl() + "/api/front/user/live/bili/heartbeat");
    }
    // The inner scope has ended the TestApp, so the endpoints must be back on the default address
    // and not on the port of this test's server.
    EXPECT_EQ(ParloraSettings::USER_URL, std::string(PARLORA_DEFAULT_BASE_URL) + "/api/front/user");
}

TEST(ParloraSettings, BaseAddressChosenFromOptionThenEnvironment) {
    ::setenv("PARLORA_BASE_URL", "http://env.test:1", 1);
    EXPECT_EQ(ParloraSettings::ChooseBaseUrl("http://opt.test:2"), "http://opt.test:2");
    // An empty option counts as not given, so the environment is asked next and the built-in
    // default comes last.
    EXPECT_EQ(ParloraSettings::ChooseBaseUrl(""), "http://env.test:1");
    ::unsetenv("PARLORA_BASE_URL");
    EXPECT_EQ(ParloraSettings::ChooseBaseUrl(""), PARLORA_DEFAULT_BASE_URL);
}

TEST(ParloraSettings, StartsEmptyAndWithTheDefaults) {
    // Read before this test makes a TestApp, so the checks hold only if earlier tests in the
    // process left these statics as they were.
    EXPECT_FALSE(ParloraSettings::appInfoResponse);
    EXPECT_EQ(ParloraSettings::sLastAudioTempPath, "");
    EXPECT_EQ(ParloraSettings::sTTSAudioType, engine::AudioType::MPEG);
    EXPECT_FALSE(GlobalValue::isDramaMode || GlobalValue::is2D || GlobalValue::isCaptureMode);

    TestApp app;
    // The default of 1 belongs to this getter; a plain GetInt on a key with nothing stored gives
    // 0.
    EXPECT_EQ(GlobalConstants::GetChatMemMode(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_NPC_CHAT_MODE), 0);  // plain read
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MEM_MODE, 7);
    EXPECT_EQ(GlobalConstants::GetChatMemMode(), 7);  // no range check
}

TEST(ParloraSettings, AppInfoReplyKeepsOnlyDeclaredMembers) {
    auto info = engine::json::Read<AppInfoResponse>(
        R"({"help":"h","song":"s","extra":1,"feedback":{"dialog_msg":"d","qq_group":"q","more":[]}})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->help, "h");
    EXPECT_EQ(info->feedback->qq_group, "q");
    EXPECT_EQ(engine::json::Write(*info), R"({"help":"h","song":"s","feedback":{"dialog_msg":"d","qq_group":"q"}})");
}

TEST(JsonUtil, FromJsonArrayWrapsBareArrays) {
    engine::LogCapture log;
    auto items = JsonUtil::FromJsonArray<Item>(R"([{"name":"a","emo":10},{"name":"b"}])");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[1].name, "b");
    // The log shows how it works: the bare array is put under an "array" key, which makes it an
    // object that can be read as a record.
    EXPECT_EQ(log.Count(R"(FromJsonArray newJson={"array":[{"name":"a","emo":10},{"name":"b"}]})"), 1);

    // No elements is a valid result, while unreadable or empty text gives no result at all, so
    // callers can tell the two apart.
    auto empty = JsonUtil::FromJsonArray<Item>("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(JsonUtil::FromJsonArray<Item>("not an array"));
    EXPECT_FALSE(JsonUtil::FromJsonArray<Item>(""));
}

TEST(Response, EnvelopesAndPagedLists) {
    // The sample adds up: 41 records at 20 a page make 3 pages (20 + 20 + 1).
    auto page = engine::json::Read<ParloraResponse<ParloraListPageData<SimpleNpcLike>>>(
        R"({"code":200,"message":"ok","data":{"page":2,"limit":20,"totalPage":3,"total":41,"list":[{"id":5,"name":"n"}]}})");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->data.page, 2);
    EXPECT_EQ(page->data.total, 41);
    ASSERT_EQ(page->data.list.size(), 1u);
    EXPECT_EQ(page->data.list[0].id, 5);

    // One member of the wrong type does not fail the whole read, so code stays usable.
    auto r = engine::json::Read<Response>(R"({"code":401,"message":"m","data":{"not":"a string"}})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 401);
    EXPECT_EQ(r->data, "");  // wrong type reads as missing
    EXPECT_EQ(engine::json::Write(ResponseData{}), R"({"code":0,"message":""})");
}
