/*
 * Checks how ServerRequest builds web requests and how it judges and reports their results, using
 * exchanges with a FakeBackend. A test builds a request, Send starts it and runs the app until it
 * is done, and the server's record of the last request on a path shows what went over the wire.
 * The outcome tests then compare the predicates on one good and several failed transfers.
 */
#include <engine/Debug.h>
#include <engine/PlayerPrefs.h>
#include <engine/Toast.h>

#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"

using engine::WebRequest;

namespace {

struct Body {
    std::string text;
    int npcId = 0;
};
JSON_RECORD(Body, text, npcId)

class ServerRequestTest : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};

    // Takes a reference because tests go on to inspect the same request. Done covers failure too,
    // so a transfer that cannot connect also ends the wait.
    void Send(WebRequest& request) {
        request.Start();
        ASSERT_TRUE(app.RunUntil([&] { return request.isDone(); }));
    }
};

}  // namespace

// What each kind of request puts on the wire; the token is read when the request is built.
TEST_F(ServerRequestTest, EachKindSendsTheConvention) {
    const std::string path = "/api/front/ai/chat/tts";
    server.On("GET", path, Reply::Json("{}"));
    server.On("POST", path, Reply::Json("{}"));

    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "old");
    // Built while "old" is stored and sent after "tok" has replaced it, so the header tells which
    // moment counts.
    auto get = ServerRequest::Get(ParloraSettings::TTS_URL);
    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
    Send(get);
    auto got = server.Last(path);
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.Header("Authori-zation"), "old");

    auto json = ServerRequest::PostRecord(ParloraSettings::TTS_URL, Body{"你好", 7});
    Send(json);
    got = server.Last(path);
    EXPECT_EQ(got.Header("Authori-zation"), "tok");
    EXPECT_EQ(got.Header("Content-Type"), "application/json");
    EXPECT_EQ(got.body, R"({"text":"你好","npcId":7})");

    // Turning the token off leaves the header out altogether instead of sending it blank, and
    // without a body no Content-Type is sent.
    auto empty = ServerRequest::PostEmpty(ParloraSettings::TTS_URL, {.withToken = false});
    Send(empty);
    got = server.Last(path);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, "");
    EXPECT_FALSE(got.Header("Authori-zation"));
    EXPECT_FALSE(got.Header("Content-Type"));

    // The space and the & would split or change the value if the form were not encoded; the server
    // must decode it to the same text.
    auto form = ServerRequest::PostForm(ParloraSettings::TTS_URL, {{"name", "a b&c"}});
    Send(form);
    got = server.Last(path);
    EXPECT_EQ(got.Form().find("name")->second, "a b&c");
    EXPECT_EQ(got.Header("Authori-zation"), "tok");

    auto multipart = ServerRequest::PostMultipart(
        ParloraSettings::TTS_URL, {engine::MultipartFormSection::File("file", "ID3", "a.mp3")}, {.timeoutSeconds = 9});
    EXPECT_EQ(multipart.timeout(), 9);
    Send(multipart);
    got = server.Last(path);
    ASSERT_NE(got.Part("file"), nullptr);
    EXPECT_EQ(got.Part("file")->data, "ID3");
    EXPECT_EQ(got.Header("Authori-zation"), "tok");

    // Without the option the timeout stays 0; the 9 given above belongs to that one request.
    EXPECT_EQ(ServerRequest::Get(ParloraSettings::TTS_URL).timeout(), 0);
}

TEST_F(ServerRequestTest, QueryValuesArePercentEncodedUtf8) {
    // Escaping works on UTF-8 bytes, so 中 becomes the three groups %E4%B8%AD. A space becomes %20,
    // not +, while letters and ~-._ pass unchanged.
    EXPECT_EQ(ServerRequest::EscapeQueryValue("a b&c=d/中~-._"), "a%20b%26c%3Dd%2F%E4%B8%AD~-._");
    EXPECT_EQ(ServerRequest::EscapeQueryValue(""), "");
    EXPECT_EQ(ServerRequest::Url("http://h/p", {}), "http://h/p");
    // Url joins the values as given, so the caller escapes them first; a second pass inside Url
    // would turn each % into %25.
    const std::string url = ServerRequest::Url(
        ParloraSettings::APP_NEWS, {{"page", "2"}, {"q", ServerRequest::EscapeQueryValue("小 明&x=1")}});
    EXPECT_EQ(url, ParloraSettings::APP_NEWS + "?page=2&q=%E5%B0%8F%20%E6%98%8E%26x%3D1");
    server.On("GET", "/api/front/app/info/news", Reply::Json("{}"));
    auto request = ServerRequest::Get(url, {.withToken = false});
    Send(request);
    auto got = server.Last("/api/front/app/info/news");
    EXPECT_EQ(got.Query("page"), "2");
    EXPECT_EQ(got.Query("q"), "小 明&x=1");
}

TEST_F(ServerRequestTest, TheFourOutcomeTests) {
    // A second backend, stopped once its address is taken, gives a URL where nothing answers.
    FakeBackend down;
    const std::string downUrl = down.BaseUrl() + "/x";
    down.Stop();
    server.On("GET", "/ok", Reply::Json("{}"));
    server.On("GET", "/500", Reply::Json("{}", 500));
    server.On("GET", "/gzip", Reply::Text("not gzip").Header("Content-Encoding", "gzip"));
    struct Case {
        std::string url;
        // The flags form a ladder: a body that cannot be decoded fails only the first, an HTTP
        // error the first two, and a missing connection all three.
        bool succeeded, noConnectionOrHttpError, noConnectionError;
    } cases[] = {
        {server.BaseUrl() + "/ok", true, true, true},
        {server.BaseUrl() + "/gzip", false, true, true},
        {server.BaseUrl() + "/500", false, false, true},
        {downUrl, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = ServerRequest::Get(c.url);
        EXPECT_FALSE(ServerRequest::Finished(request));
        // False here can also mean that the request has not ended, so check Finished before
        // reading it as a connection error.
        EXPECT_FALSE(ServerRequest::NoConnectionError(request));  // not before the end
        Send(request);
        EXPECT_TRUE(ServerRequest::Finished(request));
        EXPECT_EQ(ServerRequest::TransferSucceeded(request), c.succeeded);
        EXPECT_EQ(ServerRequest::NoConnectionOrHttpError(request), c.noConnectionOrHttpError);
        EXPECT_EQ(ServerRequest::NoConnectionError(request), c.noConnectionError);
    }
}

TEST_F(ServerRequestTest, FailureIsLoggedAndToasted) {
    server.On("GET", "/500", Reply::Json("{}", 500));
    auto request = ServerRequest::Get(server.BaseUrl() + "/500");
    Send(request);
    // Capturing starts after the transfer, so the logged line must come from ReportFailure and not
    // from the request itself.
    engine::LogCapture log;
    ServerRequest::ReportFailure(request);
    ASSERT_FALSE(engine::Toast::Shown().empty());
    EXPECT_EQ(engine::Toast::Shown().back(), "连接服务器失败。原因：HTTP/1.1 500 Internal Server Error");
    EXPECT_TRUE(log.Contains("HTTP/1.1 500 Internal Server Error"));
}
