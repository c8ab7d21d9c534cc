/*
 * Sends real HTTP requests to a server inside the test process and checks what the caller gets
 * back. Most tests register a reply on the FakeBackend, start the Fetch coroutine on the host
 * object and drive the player until the coroutine has filled an Outcome; a few call Start with a
 * callback instead. Replies travel in real time while time-outs follow the player's clock, so
 * tests must advance the player for anything to complete. The server's record of the request then
 * shows what was really sent.
 */
#include <engine/Debug.h>
#include <engine/GameObject.h>
#include <engine/MonoBehaviour.h>
#include <engine/Player.h>
#include <engine/Routine.h>
#include <engine/WebRequest.h>

#include <gtest/gtest.h>

#include "FakeBackend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace engine;

namespace {

// Gives the coroutines a component to run on. Destroying its object ends them, which the release
// test relies on.
struct Host : MonoBehaviour {};

// Shared between the coroutine and the test, so it can still be read after the coroutine has been
// destroyed. The starting values show a request that has not come back: resumed 0 and InProgress.
struct Outcome {
    int resumed = 0;
    bool onMainThread = false;
    WebRequest::Result result = WebRequest::Result::InProgress;
    long code = 0;
    std::string error, text;
    std::optional<std::string> contentType;
};

// Both parameters are taken by value, so they live in the coroutine's frame across the suspension;
// references to the caller's temporaries would dangle. It also ties the request's life to the
// routine: destroying the frame destroys the request.
Routine Fetch(WebRequest request, std::shared_ptr<Outcome> out) {
    co_await request.Send();
    // Nothing suspends after this point, so a test that sees resumed above 0 on the main thread
    // also finds the other fields filled in.
    ++out->resumed;
    out->onMainThread = Player::IsMainThread();
    out->result = request.result();
    out->code = request.responseCode();
    out->error = request.error();
    out->text = request.text();
    out->contentType = request.GetResponseHeader("content-type");
}

class WebRequestTest : public ::testing::Test {
protected:
    // Members are built in this order, so the player exists before the host object is created and
    // its coroutines start.
    Player player;
    FakeBackend server;
    Host* host = GameObject::Create("Host")->AddComponent<Host>();

    std::string Url(const std::string& path) { return server.BaseUrl() + path; }

    // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value. When the limit runs out the caller still gets an Outcome, with resumed 0 and
    // InProgress, and its own checks fail as well.
    std::shared_ptr<Outcome> Run(WebRequest request, double limit = 10.0) {
        auto out = std::make_shared<Outcome>();
        host->StartCoroutine(Fetch(std::move(request), out));
        EXPECT_TRUE(player.RunUntil([&] { return out->resumed > 0; }, limit));
        return out;
    }
};

}  // namespace

TEST_F(WebRequestTest, GetReturnsStatusBodyAndHeadersOnTheMainThread) {
    server.On("GET", "/api/thing", Reply::Json(R"({"code":200})").Header("X-Reply", "yes"));
    auto request = WebRequest::Get(Url("/api/thing?page=2&q=a%20b"));
    request.SetRequestHeader("X-Custom", "first");
    request.SetRequestHeader("x-custom", "second");  // the same header: last value wins
    auto out = Run(std::move(request));
    EXPECT_EQ(out->resumed, 1);
    EXPECT_TRUE(out->onMainThread);
    EXPECT_EQ(out->result, WebRequest::Result::Success);
    EXPECT_EQ(out->code, 200);
    EXPECT_EQ(out->error, "");
    EXPECT_EQ(out->text, R"({"code":200})");
    EXPECT_EQ(out->contentType, "application/json");

    auto got = server.Last("/api/thing");
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.Query("page"), "2");
    EXPECT_EQ(got.Query("q"), "a b");
    EXPECT_EQ(got.Header("X-Custom"), "second");
    EXPECT_EQ(got.headers.count("X-Custom"), 1u);
}

TEST_F(WebRequestTest, MethodsAndRawBodies) {
    // A null contentType means the header is not checked for that method. The form case shows the
    // escaping: the space becomes %20 and the & becomes %26, otherwise "c" would be read as a
    // further field.
    struct Case {
        const char* method;
        std::function<WebRequest(std::string)> make;
        const char* body;
        const char* contentType;
    } cases[] = {
        {"POST", [](std::string u) { return WebRequest::Post(u, R"({"a":"你"})", "application/json"); },
         R"({"a":"你"})", "application/json"},
        {"PUT", [](std::string u) { return WebRequest::Put(u, std::string("\0\1\2", 3)); }, "\0\1\2",
         "application/octet-stream"},
        {"DELETE", [](std::string u) { return WebRequest::Delete(u); }, "", nullptr},
        {"POST", [](std::string u) { return WebRequest::PostForm(u, {{"npcId", "7"}, {"name", "a b&c"}}); },
         "npcId=7&name=a%20b%26c", "application/x-www-form-urlencoded"},
    };
    for (const auto& c : cases) {
        server.On(c.method, "/m", Reply::Text("ok"));
        // The cases share one path and the server's count keeps growing, so each is measured
        // against the count just before it.
        const int before = server.Count("/m");
        auto out = Run(c.make(Url("/m")));
        EXPECT_EQ(out->result, WebRequest::Result::Success) << c.method;
        ASSERT_EQ(server.Count("/m"), before + 1);
        auto got = server.Last("/m");
        EXPECT_EQ(got.method, c.method);
        // The PUT body begins with a zero byte, so strlen would give 0 and the comparison would
        // pass for an empty body. Its length of 3 is given by hand.
        const size_t bodyLen = std::string(c.method) == "PUT" ? 3 : std::strlen(c.body);
        EXPECT_EQ(got.body, std::string(c.body, bodyLen)) << c.method;
        if (c.contentType) {
            EXPECT_EQ(got.Header("Content-Type"), c.contentType) << c.method;
        }
    }
    // The form was the last case sent, so the last request on the path is the one to decode.
    EXPECT_EQ(server.Last("/m").Form().find("name")->second, "a b&c");
}

TEST_F(WebRequestTest, MultipartFormParts) {
    server.On("POST", "/upload", Reply::Json("{}"));
    // The explicit length keeps the zero byte and what follows it; built from the bare literal,
    // the string would end after "ID3".
    const std::string mp3("ID3\0\xFF\xFB", 6);
    auto request = WebRequest::Post(Url("/upload"), {MultipartFormSection::Field("npcId", "12"),
                                                     MultipartFormSection::File("file", mp3, "rec.mp3", "audio/mpeg")});
    request.SetRequestHeader("Authori-zation", "t");
    EXPECT_EQ(Run(std::move(request))->result, WebRequest::Result::Success);
    auto got = server.Last("/upload");
    // Stops the test on a missing part, since the next lines dereference the pointer.
    ASSERT_NE(got.Part("file"), nullptr);
    EXPECT_EQ(got.Part("file")->data, mp3);
    EXPECT_EQ(got.Part("file")->filename, "rec.mp3");
    EXPECT_EQ(got.Part("file")->contentType, "audio/mpeg");
    ASSERT_NE(got.Part("npcId"), nullptr);
    EXPECT_EQ(got.Part("npcId")->data, "12");
    // Searched for and not compared whole, because a boundary chosen by the sender follows the
    // type.
    EXPECT_NE(got.Header("Content-Type")->find("multipart/form-data"), std::string::npos);
}

// The four outcomes and their texts.
TEST_F(WebRequestTest, FailuresEndWithTheirResultAndText) {
    FakeBackend down;
    // The address is taken while the server runs. Stopping it afterwards leaves a URL with a real
    // port where nobody listens.
    const std::string downUrl = down.BaseUrl() + "/x";
    down.Stop();
    server.On("GET", "/500", Reply::Json(R"({"code":500})", 500));
    server.On("GET", "/404", Reply::Status(404, "missing"));
    server.On("GET", "/drop", Reply::Drop());
    // Announces gzip over a plain body, so decoding fails after the status line has arrived. That
    // is why this case ends in an error yet still carries code 200.
    server.On("GET", "/gzip", Reply::Text("not gzip at all").Header("Content-Encoding", "gzip"));
    // An empty text means the body is not compared. HTTP error statuses keep their code and body
    // for the caller, while the connection errors report code 0.
    struct Case {
        std::string url;
        WebRequest::Result result;
        long code;
        std::string error;
        std::string text;
    } cases[] = {
        {Url("/500"), WebRequest::Result::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error", R"({"code":500})"},
        {Url("/404"), WebRequest::Result::ProtocolError, 404, "HTTP/1.1 404 Not Found", "missing"},
        {downUrl, WebRequest::Result::ConnectionError, 0, "Cannot connect to destination host", ""},
        {Url("/drop"), WebRequest::Result::ConnectionError, 0, "Received no data in response", ""},
        {Url("/gzip"), WebRequest::Result::DataProcessingError, 200, "Data processing error", ""},
        {"file:///etc/passwd", WebRequest::Result::ConnectionError, 0, "Unsupported protocol", ""},
    };
    for (const auto& c : cases) {
        auto out = Run(WebRequest::Get(c.url));
        EXPECT_EQ(out->resumed, 1) << c.url;
        EXPECT_EQ(out->result, c.result) << c.url << " " << ToString(out->result);
        EXPECT_EQ(out->code, c.code) << c.url;
        EXPECT_EQ(out->error, c.error) << c.url;
        if (!c.text.empty()) {
            EXPECT_EQ(out->text, c.text) << c.url;
        }
    }
}

// A reply that ends before its announced Content-Length is a failed transfer, whatever was sent.
TEST_F(WebRequestTest, AReplyCutShortIsAConnectionErrorOnEveryKind) {
    const std::string body(4000, 'x');
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) server.On(method, "/cut", Reply::Bytes(body).CutShort());
    // Each entry builds its request in a lambda because running it consumes the request. The kinds
    // differ in how the body is supplied, and the result must not depend on that.
    struct Case {
        const char* name;
        std::function<WebRequest()> make;
    } cases[] = {
        {"get", [&] { return WebRequest::Get(Url("/cut")); }},
        {"json", [&] { return WebRequest::Post(Url("/cut"), "{}", "application/json"); }},
        {"empty post", [&] { return WebRequest(Url("/cut"), "POST"); }},
        {"form", [&] { return WebRequest::PostForm(Url("/cut"), {{"a", "1"}}); }},
        {"multipart", [&] { return WebRequest::Post(Url("/cut"), {MultipartFormSection::Field("a", "1")}); }},
        {"put", [&] { return WebRequest::Put(Url("/cut"), "x"); }},
        {"delete", [&] { return WebRequest::Delete(Url("/cut")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = Run(c.make());
        EXPECT_EQ(out->resumed, 1);
        EXPECT_EQ(out->result, WebRequest::Result::ConnectionError) << ToString(out->result);
        EXPECT_EQ(out->error, "Failed to receive data");
        EXPECT_TRUE(out->text.empty());  // the half that arrived is not handed on
    }
}

// Time-outs run on the engine's clock: a test covers a minute of waiting in well under a second.
TEST_F(WebRequestTest, TimeoutsOnTheVirtualClock) {
    server.On("POST", "/hang", Reply::NeverAnswer());
    for (int seconds : {15, 60}) {
        auto request = WebRequest::Post(Url("/hang"), "{}", "application/json");
        request.SetTimeout(seconds);
        auto out = std::make_shared<Outcome>();
        // Started by hand instead of through Run, which would wait for the end and hide when it
        // came. For 15 seconds the routine must still be waiting at 14.9 and be done at 15.1.
        host->StartCoroutine(Fetch(std::move(request), out));
        player.RunFor(seconds - 0.1);
        EXPECT_EQ(out->resumed, 0) << seconds;
        player.RunFor(0.2);
        EXPECT_EQ(out->resumed, 1) << seconds;
        EXPECT_EQ(out->result, WebRequest::Result::ConnectionError);
        EXPECT_EQ(out->error, "Request timeout");
    }
    EXPECT_EQ(WebRequest::InFlightCount(), 0);
}

TEST_F(WebRequestTest, NoTimeoutByDefaultAndAPromptReplyBeatsItsTimeout) {
    server.On("GET", "/hang", Reply::NeverAnswer());
    server.On("GET", "/slow", Reply::Text("late").Delay(0.05));
    auto hanging = std::make_shared<Outcome>();
    host->StartCoroutine(Fetch(WebRequest::Get(Url("/hang")), hanging));
    auto slow = WebRequest::Get(Url("/slow"));
    slow.SetTimeout(1);  // one virtual second; the reply takes 50 ms of real time
    // Waiting must not let the virtual clock run far ahead of the real one: if a whole virtual
    // second passed within the 50 ms, the request would time out and the test would fail.
    auto out = Run(std::move(slow));
    EXPECT_EQ(out->result, WebRequest::Result::Success);
    EXPECT_EQ(out->text, "late");
    player.RunFor(120);
    EXPECT_EQ(hanging->resumed, 0);
    // The hanging request is still the one in flight after two virtual minutes, so it was neither
    // ended nor dropped.
    EXPECT_EQ(WebRequest::InFlightCount(), 1);
}

// A routine destroyed mid-request releases the request; nothing resumes and no callback runs.
TEST_F(WebRequestTest, DestroyedRoutineReleasesTheRequest) {
    server.On("GET", "/hang", Reply::NeverAnswer());
    server.On("GET", "/soon", Reply::Text("x").Delay(0.05));
    auto a = std::make_shared<Outcome>(), b = std::make_shared<Outcome>();
    host->StartCoroutine(Fetch(WebRequest::Get(Url("/hang")), a));
    host->StartCoroutine(Fetch(WebRequest::Get(Url("/soon")), b));
    // Waits until the server has seen both requests, so the destruction hits transfers that are
    // under way and not ones still to be sent.
    ASSERT_TRUE(player.RunUntil([&] { return server.Count("/hang") == 1 && server.Count("/soon") == 1; }));
    EXPECT_EQ(WebRequest::InFlightCount(), 2);
    Object::Destroy(host->gameObject());
    // Gives the destruction a frame to take effect before the count is read.
    player.Step(0.02);
    EXPECT_EQ(WebRequest::InFlightCount(), 0);
    player.RunFor(1.0);
    EXPECT_EQ(a->resumed + b->resumed, 0);

    int callbacks = 0;
    {
        auto request = WebRequest::Get(Url("/soon"));
        // The callback form has no coroutine to end it, so here the request object's own
        // destructor must cancel the callback.
        request.Start([&] { ++callbacks; });
    }  // destroyed before the reply
    player.RunFor(1.0);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(WebRequestTest, CompletionCallbackRunsOnceOnTheMainThread) {
    server.On("GET", "/a", Reply::Text("a"));
    auto request = WebRequest::Get(Url("/a"));
    int calls = 0;
    bool onMain = false;
    request.Start([&] {
        ++calls;
        onMain = Player::IsMainThread();
    });
    // Completion is handed over while the player runs, so the request cannot be done straight
    // after Start.
    EXPECT_FALSE(request.isDone());
    ASSERT_TRUE(player.RunUntil([&] { return request.isDone(); }));
    // Keeps running after completion so that a second call of the callback would be counted.
    player.RunFor(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(request.text(), "a");
}

TEST_F(WebRequestTest, HeaderWithALineBreakIsRefused) {
    server.On("GET", "/h", Reply::Text("ok"));
    LogCapture log;
    auto request = WebRequest::Get(Url("/h"));
    // Sent as it stands, the line break would end this header and start another one called
    // X-Injected. The whole header is dropped instead of being cut, and the request still goes
    // out.
    request.SetRequestHeader("Authori-zation", "token\r\nX-Injected: 1");
    EXPECT_EQ(Run(std::move(request))->result, WebRequest::Result::Success);
    auto got = server.Last("/h");
    EXPECT_FALSE(got.Header("X-Injected"));
    EXPECT_FALSE(got.Header("Authori-zation"));
    EXPECT_EQ(log.Count(LogType::Error), 1);
    // The error message must not repeat the refused value, which may be a credential.
    EXPECT_FALSE(log.Contains("token"));
}

// The fake back-end cannot see a header with an empty value, so a bare socket reads the request.
TEST_F(WebRequestTest, EmptyHeaderValueIsSent) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port stays 0, so the system picks a free one, and getsockname reads it back for the URL.
    // Listening starts before the request is made, so the connection can queue even if the thread
    // has not reached accept yet.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string head;
    std::thread serve([&] {
        int c = ::accept(listener, nullptr, nullptr);
        char buf[4096];
        // One read may return only part of the request, so it goes on until the blank line that
        // ends the headers.
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        // The array includes the closing zero byte, hence the minus 1 when writing. Content-Length
        // 2 matches "ok".
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)!::write(c, reply, sizeof reply - 1);
        ::close(c);
    });
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/u");
    request.SetRequestHeader("Authori-zation", "");
    auto out = Run(std::move(request));
    // The thread writes head, so it must have finished before head is read below.
    serve.join();
    ::close(listener);
    EXPECT_EQ(out->text, "ok");
    // The line breaks on both sides pin the match to a complete header line with nothing after the
    // colon.
    EXPECT_NE(head.find("\r\nAuthori-zation:\r\n"), std::string::npos) << head;
}
