#pragma once
// A real HTTP server on 127.0.0.1 with an ephemeral port, standing in for the back-end server
// (the shared library fake_backend, used by the tests and by `parlora --local-backend`).
// Tests register the replies they need by method and path and inspect every request received.
//
//   FakeBackend server;
//   server.On("POST", "/api/front/ai/chat/text", Reply::Json(R"({"code":200,"message":"..."})"));
//   ... server.BaseUrl() ... server.Count("/api/front/ai/chat/text") ... server.Last(path).Json()

#include <engine/Json.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Reply {
    enum class Mode { Answer, Drop, Hang };

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    double delay = 0;  // seconds of real time before the answer (or the drop)
    Mode mode = Mode::Answer;
    bool cutShort = false;

    static Reply Json(std::string body, int status = 200);
    static Reply Text(std::string body, std::string contentType = "text/plain; charset=utf-8", int status = 200);
    static Reply Bytes(std::string bytes, std::string contentType = "application/octet-stream");
    static Reply Status(int status, std::string body = "");
    static Reply Drop();         // closes the connection without answering
    static Reply NeverAnswer();  // holds the connection open until the server stops

    Reply& Delay(double seconds);
    Reply& Header(std::string name, std::string value);
    // Announces the whole body's Content-Length, sends its first half, then closes.
    Reply& CutShort();
};

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct ReceivedPart {
    std::string name, filename, contentType, data;
};

struct ReceivedRequest {
    std::string method;
    std::string path;         // without the query
    std::string queryString;  // raw, after "?"
    std::multimap<std::string, std::string> query;  // decoded
    std::multimap<std::string, std::string, CaseInsensitiveLess> headers;
    std::string body;
    std::vector<ReceivedPart> parts;  // multipart form parts

    // Note: the server library drops a header whose value is empty, so it reads as absent here.
    std::optional<std::string> Header(const std::string& name) const;
    std::optional<std::string> Query(const std::string& key) const;
    // The decoded fields of an application/x-www-form-urlencoded body.
    std::multimap<std::string, std::string> Form() const;
    // The body as JSON (members kept in the order sent); nullopt when it is not JSON.
    std::optional<engine::json::Value> Json() const;
    const ReceivedPart* Part(const std::string& name) const;
};

class FakeBackend {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"
    int Port() const;

    // Registers (or replaces) the reply to method + path. Unregistered paths answer 404.
    void On(const std::string& method, const std::string& path, Reply reply);
    void On(const std::string& method, const std::string& path, Handler handler);

    // Every request received so far, in order of arrival (recorded before any delay).
    std::vector<ReceivedRequest> Requests() const;
    std::vector<ReceivedRequest> Requests(const std::string& path) const;
    int Count(const std::string& path) const;
    int Count(const std::string& method, const std::string& path) const;
    // The latest request to path; reports a problem and returns an empty record when there is none.
    ReceivedRequest Last(const std::string& path) const;

    // Stops listening: later requests find no server. Hanging replies are released.
    void Stop();

    // Where problems go (no port to bind, Last without a request): stderr by default; the
    // tests' support fails the running test.
    using ProblemHandler = std::function<void(const std::string&)>;
    static void SetProblemHandler(ProblemHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
