#pragma once
// HTTP requests on libcurl's multi interface, driven by the frame loop: nothing blocks the main
// thread, and every result arrives on it.
//
//   engine::Routine Fetch() {
//       auto request = engine::WebRequest::Post(url, body, "application/json");
//       request.SetRequestHeader("Authori-zation", token);
//       request.SetTimeout(15);                 // seconds on the engine's clock; 0 = none
//       co_await request.Send();                // resumes on the main thread
//       if (!request.Succeeded()) { ... request.error() ... }
//       ... request.responseCode(), request.text(), request.GetResponseHeader("Content-Type") ...
//   }
//
// A request destroyed before its end (its routine stopped) aborts the transfer; no callback
// runs and no routine resumes. Main thread only.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Routine.h"

namespace engine {

// One part of a multipart form. A part with a fileName is a file part.
struct MultipartFormSection {
    std::string name;
    std::string data;
    std::string fileName;
    std::string contentType;  // "" = text/plain for fields, application/octet-stream for files

    static MultipartFormSection Field(std::string name, std::string value);
    static MultipartFormSection File(std::string name, std::string data, std::string fileName,
                                     std::string contentType = "application/octet-stream");
};

struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class WebRequest {
public:
    struct State;  // the transfer behind the handle (internal)

    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    // The awaitable of Send(): the awaiting routine resumes on the main thread, in the frame's
    // routine phase, once the request is done.
    class SendOperation : public detail::Waiter {
    public:
        explicit SendOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}
        SendOperation(SendOperation&& other) noexcept : detail::Waiter(std::move(other)), state_(std::move(other.state_)) {}
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h) { Register(h, detail::WaitPhase::Update); }
        void await_resume() const noexcept {}
        bool Ready() override;

    private:
        std::shared_ptr<State> state_;
    };

    WebRequest();  // an empty GET
    WebRequest(std::string url, std::string method);
    ~WebRequest();
    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    static WebRequest Get(std::string url);
    // Raw body; contentType goes into "Content-Type" unless a header sets it.
    static WebRequest Post(std::string url, std::string body, std::string contentType = "application/octet-stream");
    static WebRequest Post(std::string url, std::vector<MultipartFormSection> form);  // multipart/form-data
    static WebRequest PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);
    static WebRequest Put(std::string url, std::string body, std::string contentType = "application/octet-stream");
    static WebRequest Delete(std::string url);

    // Before sending. A header name or value with a line break is refused (logged, not sent);
    // a header set twice keeps the last value; an empty value is sent as an empty header.
    void SetRequestHeader(const std::string& name, const std::string& value);
    void SetBody(std::string bytes, std::string contentType = "application/octet-stream");
    void SetMultipartForm(std::vector<MultipartFormSection> form);
    void SetTimeout(int seconds);  // 0 = none (the default)
    int timeout() const;

    // Starts the transfer; onDone runs on the main thread at its end (not if the request is
    // destroyed first). Send() starts it too.
    void Start(std::function<void()> onDone = {});
    [[nodiscard]] SendOperation Send();
    // Ends a running transfer as a connection error "Request aborted".
    void Abort();

    const std::string& url() const;
    const std::string& method() const;
    bool isDone() const;
    Result result() const;
    bool Succeeded() const { return result() == Result::Success; }
    long responseCode() const;      // 0 when no reply arrived
    const std::string& error() const;  // "" unless the request failed
    // The reply body; empty after a connection error (a reply that ends before its announced
    // Content-Length is one: "Failed to receive data").
    const std::string& text() const;
    std::vector<std::uint8_t> data() const;
    std::optional<std::string> GetResponseHeader(const std::string& name) const;
    const std::map<std::string, std::string, HeaderNameLess>& GetResponseHeaders() const;

    // Advances every transfer; the frame loop calls it once a frame.
    static void PumpAll();
    static int InFlightCount();

private:
    std::shared_ptr<State> state_;
};

const char* ToString(WebRequest::Result result);

}  // namespace engine
