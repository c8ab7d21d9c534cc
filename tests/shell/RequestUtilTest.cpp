/*
 * Checks RequestUtil::RequestUserInfo against a local FakeBackend: the token it sends, which of
 * its two callbacks it calls, and its silence once the host object is destroyed. Request starts
 * the call on the host, and Finish runs the app until an outcome has landed in the shared record.
 */
#include <engine/GameObject.h>
#include <engine/MonoBehaviour.h>
#include <engine/PlayerPrefs.h>

#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "shell/GlobalConstants.h"
#include "shell/RequestUtil.h"

namespace {

struct Host : engine::MonoBehaviour {};

struct Outcome {
    std::vector<UserResponse> successes;
    std::vector<std::string> errors;
    int count() const { return static_cast<int>(successes.size() + errors.size()); }
};

class RequestUtilTest : public ::testing::Test {
protected:
    FakeBackend server;
    // Members are built in this order: the app needs the server's address, and the host is created
    // once the app exists.
    TestApp app{server.BaseUrl()};
    Host* host = engine::GameObject::Create("UserCenter")->AddComponent<Host>();
    Outcome out;

    void Request() {
        RequestUtil::RequestUserInfo(
            host, [this](const UserResponse& r) { out.successes.push_back(r); },
            [this](const std::string& e) { out.errors.push_back(e); });
    }
    // The extra half second gives a second callback time to arrive, so a count of 1 means exactly
    // once. A failed ASSERT leaves only this helper, which is why callers check the sizes again
    // before indexing.
    void Finish() {
        ASSERT_TRUE(app.RunUntil([&] { return out.count() > 0; }));
        app.RunFor(0.5);
        ASSERT_EQ(out.count(), 1);
    }
};

}  // namespace

TEST_F(RequestUtilTest, UserRecordWithTheStoredToken) {
    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "abc");
    server.On("GET", "/api/front/user",
              Reply::Json(R"({"code":200,"message":"","data":{"nickname":"小明","integral":12,"level":3,"x":1}})"));
    Request();
    Finish();
    ASSERT_EQ(out.successes.size(), 1u);
    EXPECT_EQ(out.successes[0].data.nickname, "小明");
    EXPECT_EQ(out.successes[0].data.integral, 12);
    EXPECT_EQ(out.successes[0].data.level, 3);
    EXPECT_EQ(server.Last("/api/front/user").Header("Authori-zation"), "abc");
}

TEST_F(RequestUtilTest, OutcomesGoToOneCallback) {
    struct Case {
        const char* name;
        Reply reply;
        int code;           // on success
        std::string error;  // on error
    } cases[] = {
        {"code 401 is still a reply", Reply::Json(R"({"code":401,"message":"expired"})"), 401, ""},
        {"HTTP 500", Reply::Json(R"({"code":500})", 500), 0, "HTTP/1.1 500 Internal Server Error"},
        {"broken JSON", Reply::Json("{oops"), 0, RequestUtil::kUnreadableReply},
        {"empty body", Reply::Json(""), 0, RequestUtil::kUnreadableReply},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the previous outcome would end the wait in Finish at once.
        out = {};
        server.On("GET", "/api/front/user", c.reply);
        Request();
        Finish();
        if (c.error.empty()) {
            ASSERT_EQ(out.successes.size(), 1u);
            EXPECT_EQ(out.successes[0].code, c.code);
        } else {
            ASSERT_EQ(out.errors.size(), 1u);
            EXPECT_EQ(out.errors[0], c.error);
        }
    }
}

TEST_F(RequestUtilTest, NothingOnceTheHostIsGone) {
    // The reply is still under way when the host is destroyed, and the full second below outlasts
    // the 0.05 delay, so a count of 0 means dropped and not merely late.
    server.On("GET", "/api/front/user", Reply::Json(R"({"code":200})").Delay(0.05));
    Request();
    engine::Object::Destroy(host->gameObject());
    app.RunFor(1.0);
    EXPECT_EQ(out.count(), 0);
}
