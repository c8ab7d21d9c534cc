/*
 * Runs a real HTTP server on the loopback address that answers with registered replies and records
 * what it receives. A request arrives on one of the server library's threads, is turned into a
 * ReceivedRequest and stored, and is then matched by method and path to a handler whose Reply says
 * what to send, or how to fail: late, never, dropped or cut in half. One mutex guards the
 * handlers, the record and the stopping flag, which the server threads share with the caller. Stop
 * must wake the waiting replies before it joins the listening thread.
 */
#include "FakeBackend.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {
FakeBackend::ProblemHandler& Problems() {
    // Being local to the function, the default handler is created on first use, whatever the order
    // of static initialisation elsewhere.
    static FakeBackend::ProblemHandler handler = [](const std::string& problem) {
        std::fprintf(stderr, "FakeBackend: %s\n", problem.c_str());
    };
    return handler;
}
void Problem(const std::string& text) { Problems()(text); }
}  // namespace

void FakeBackend::SetProblemHandler(ProblemHandler handler) { Problems() = std::move(handler); }

// ---- Reply ----

Reply Reply::Json(std::string body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::Text(std::string body, std::string contentType, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Reply Reply::Bytes(std::string bytes, std::string contentType) {
    return Text(std::move(bytes), std::move(contentType));
}

Reply Reply::Status(int status, std::string body) {
    return Text(std::move(body), "text/plain; charset=utf-8", status);
}

Reply Reply::Drop() {
    Reply r;
    r.mode = Mode::Drop;
    return r;
}

Reply Reply::NeverAnswer() {
    Reply r;
    r.mode = Mode::Hang;
    return r;
}

// Changes this reply and returns it, so modifiers can be chained onto a factory call. Handle waits
// this long before it acts on the mode, so a dropped connection can be delayed too.
Reply& Reply::Delay(double seconds) {
    delay = seconds;
    return *this;
}

Reply& Reply::CutShort() {
    cutShort = true;
    return *this;
}

Reply& Reply::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// ---- ReceivedRequest ----

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    // The characters are taken as unsigned because tolower is undefined for negative values.
    // "Content-Type" and "content-type" come out equal, so either finds the other in a map.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

namespace {

// Turns %XX into bytes, and + into a space when asked: "a%20b+c" becomes "a b c". A percent sign
// without two hex digits after it stays as it is, so "100%" passes through unchanged.
std::string Decode(std::string_view s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            // Both digits were checked above, so stoi cannot throw here.
            out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else if (plusIsSpace && s[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Splits on & and then on the first =, and decodes only afterwards, so an encoded %26 or %3D stays
// inside its value. "a=1&&b&c=x=y" gives a with "1", b with an empty value and c with "x=y".
// Repeated keys are all kept.
std::multimap<std::string, std::string> ParsePairs(std::string_view s, bool plusIsSpace) {
    std::multimap<std::string, std::string> out;
    while (!s.empty()) {
        auto amp = s.find('&');
        auto item = s.substr(0, amp);
        s = amp == std::string_view::npos ? std::string_view{} : s.substr(amp + 1);
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string_view::npos) out.emplace(Decode(item, plusIsSpace), "");
        else out.emplace(Decode(item.substr(0, eq), plusIsSpace), Decode(item.substr(eq + 1), plusIsSpace));
    }
    return out;
}

// Returns the port of this end of the socket, or of the far end when peer is true. Gives -1 when
// the call fails, as for an unconnected socket, or when the address is not IPv4.
int LocalPort(int fd, bool peer) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0 || addr.ss_family != AF_INET) return -1;
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

// Finds the server side of the connection from remotePort and closes it under the handler's
// feet, so the client sees the connection end with no answer at all.
bool ShutDownConnection(int serverPort, int remotePort) {
    // Lists the process's open descriptors through Linux's /proc. Where that is missing the
    // function returns false and Handle uses its fallback.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return false;
    bool done = false;
    while (dirent* e = readdir(dir)) {
        int fd = std::atoi(e->d_name);
        if (fd <= 2 || fd == dirfd(dir)) continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        // Both ports must match. The listening socket has the server port but no peer, and a
        // client socket in this same process has the two ports the other way round, so neither is
        // hit.
        if (LocalPort(fd, false) != serverPort || LocalPort(fd, true) != remotePort) continue;
        // Zero linger makes the later close discard unsent data instead of trying to deliver it.
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        // Only shut down, not closed: the server library still owns the descriptor and closes it
        // itself. Closing it here too could hit an unrelated file that had been given the same
        // number.
        shutdown(fd, SHUT_RDWR);
        done = true;
        break;
    }
    closedir(dir);
    return done;
}

}  // namespace

std::optional<std::string> ReceivedRequest::Header(const std::string& name) const {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> ReceivedRequest::Query(const std::string& key) const {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

// Reads the body as form pairs whatever its content type says.
std::multimap<std::string, std::string> ReceivedRequest::Form() const { return ParsePairs(body, true); }

std::optional<engine::json::Value> ReceivedRequest::Json() const { return engine::json::Parse(body); }

// The pointer refers into this request's own parts, so the request must outlive it; calling this
// on a temporary copy leaves it dangling.
const ReceivedPart* ReceivedRequest::Part(const std::string& name) const {
    for (const auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// ---- FakeBackend ----

struct FakeBackend::Impl {
    httplib::Server server;
    std::thread thread;
    // Set in the constructor before the listening thread starts, so the handlers read it without
    // the lock.
    int port = -1;

    mutable std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, Handler> handlers;
    std::vector<ReceivedRequest> received;

    void Handle(const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest r;
        r.method = req.method;
        r.path = req.path;
        if (auto q = req.target.find('?'); q != std::string::npos) {
            r.queryString = req.target.substr(q + 1);
            r.query = ParsePairs(r.queryString, true);
        }
        for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
        r.body = req.body;
        for (const auto& [name, f] : req.files) r.parts.push_back({f.name, f.filename, f.content_type, f.content});

        Handler handler;
        {
            std::lock_guard lock(mutex);
            // Recorded before the reply is made, so a client that has its answer will already find
            // its request in the record.
            received.push_back(r);
            auto it = handlers.find({r.method, r.path});
            // The handler is copied under the lock and called outside it, so it may itself call On
            // or Requests, and a slow one does not hold up other requests.
            if (it != handlers.end()) handler = it->second;
        }
        Reply reply = handler ? handler(r) : Reply::Json(R"({"code":404,"message":"no reply registered"})", 404);

        if (reply.delay > 0 || reply.mode == Reply::Mode::Hang) {
            // The wait gives up the mutex while it sleeps, so other requests go on. Stop ends it
            // early through the stopping flag; a delayed reply then continues at once, and a
            // hanging one falls through to the disconnect below.
            std::unique_lock lock(mutex);
            if (reply.mode == Reply::Mode::Hang) released.wait(lock, [&] { return stopping; });
            else released.wait_for(lock, std::chrono::duration<double>(reply.delay), [&] { return stopping; });
        }
        if (reply.mode != Reply::Mode::Answer) {
            if (!ShutDownConnection(port, req.remote_port)) {
                // Fallback: headers only, then the connection closes mid-reply.
                res.set_chunked_content_provider("application/octet-stream",
                                                 [](size_t, httplib::DataSink&) { return false; });
            }
            return;
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        if (!reply.cutShort) {
            res.set_content(reply.body, reply.contentType);
            return;
        }
        // The provider runs after this method has returned, so it shares ownership of the body.
        auto body = std::make_shared<std::string>(std::move(reply.body));
        // Announces the full length but delivers half. For 10 bytes the first call writes 5, and
        // the next, at offset 5, returns false, so the client is left 5 bytes short.
        res.set_content_provider(body->size(), reply.contentType,
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                     const size_t half = body->size() / 2;
                                     if (offset >= half) return false;  // the connection closes here
                                     return sink.write(body->data() + offset, half - offset);
                                 });
    }
};

FakeBackend::FakeBackend() : impl_(std::make_unique<Impl>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
    // Every path goes to one function, because the choice of reply is made from the handlers map,
    // which may change while the server runs.
    impl_->server.Get(".*", handle);
    impl_->server.Post(".*", handle);
    impl_->server.Put(".*", handle);
    impl_->server.Delete(".*", handle);
    impl_->server.Patch(".*", handle);
    impl_->server.set_keep_alive_max_count(1);  // one request per connection: nothing idles at Stop
    auto listenFd = std::make_shared<int>(-1);
    impl_->server.set_socket_options([listenFd](socket_t sock) {
        // Setting a callback replaces the library's own options, so they are applied here by hand.
        httplib::default_socket_options(sock);
        *listenFd = sock;
    });
    // The system picks a free port, so several backends can run side by side. On failure no thread
    // is started, and Stop still works because it checks joinable.
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) {
        Problem("could not bind to 127.0.0.1");
        return;
    }
    // The library listens with a backlog of 5: a burst of connects (a scene's start-up requests)
    // overflows it, and the kernel drops the extra connects and retries them only after a second.
    if (*listenFd >= 0) ::listen(*listenFd, 128);
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() before the accept loop runs would be lost; wait for it.
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

FakeBackend::~FakeBackend() { Stop(); }

void FakeBackend::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        // Set under the mutex, so a reply that has just tested the flag and is about to sleep
        // cannot miss the wake-up.
        impl_->stopping = true;
    }
    impl_->released.notify_all();
    // Waiting replies have been released by now; otherwise the join below could wait for a hanging
    // one without end. A second call, such as the destructor's after an explicit Stop, finds
    // nothing left to join.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FakeBackend::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

int FakeBackend::Port() const { return impl_->port; }

void FakeBackend::On(const std::string& method, const std::string& path, Reply reply) {
    // The same reply is copied out for each matching request, so it does not run out.
    On(method, path, Handler([reply](const ReceivedRequest&) { return reply; }));
}

void FakeBackend::On(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // Registering the same method and path again replaces the earlier handler from the next lookup
    // on. The path is matched exactly and without its query string.
    impl_->handlers[{method, path}] = std::move(handler);
}

std::vector<ReceivedRequest> FakeBackend::Requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy, which later requests do not change.
    return impl_->received;
}

std::vector<ReceivedRequest> FakeBackend::Requests(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<ReceivedRequest> out;
    for (const auto& r : impl_->received)
        if (r.path == path) out.push_back(r);
    return out;
}

int FakeBackend::Count(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<int>(std::count_if(impl_->received.begin(), impl_->received.end(),
                                          [&](const ReceivedRequest& r) { return r.path == path; }));
}

int FakeBackend::Count(const std::string& method, const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<int>(std::count_if(impl_->received.begin(), impl_->received.end(), [&](const ReceivedRequest& r) {
        return r.method == method && r.path == path;
    }));
}

ReceivedRequest FakeBackend::Last(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    // Searches from the newest request backwards.
    for (auto it = impl_->received.rbegin(); it != impl_->received.rend(); ++it)
        if (it->path == path) return *it;
    // Reported while the mutex is held, so a problem handler must not call back into this backend.
    // If the handler returns, the caller gets an empty request.
    Problem("received no request to " + path);
    return {};
}
