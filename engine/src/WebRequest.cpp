/*
 * Runs HTTP requests on one curl multi handle, driven from the engine's frame hook without a
 * thread of its own. A WebRequest fills in its State; Start hands it to Transfers and to curl,
 * whose callbacks append the reply while Progress runs. A finished State moves from active_ to
 * finished_, and Deliver then calls its completion callback, so callbacks come from the frame hook
 * and not from inside Start or Abort. Headers, body and form must be set before Start. Nothing is
 * locked, so calls belong on the thread that runs the frame hooks.
 */
#include "engine/WebRequest.h"

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/Time.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstring>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// On the virtual clock a transfer is given at least this much real time before its time-out
// may fire, and frames wait briefly for network activity until then, so virtual time cannot
// race past a reply that is on its way.
constexpr double kVirtualMinRealSeconds = 1.0;
// Each frame waits up to this long, so a wait of a few virtual seconds covers seconds of real
// time on a loaded machine; a frame stops waiting as soon as the socket shows activity.
constexpr int kVirtualPollMs = 20;

const char* ReasonPhrase(long code) {
    switch (code) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Entity";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 507: return "Insufficient Storage";
    case 511: return "Network Authentication Required";
    default: return nullptr;
    }
}

std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The length 3 is needed because the NUL would otherwise end the literal and drop out of the
// search set.
bool HasLineBreakOrNul(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Works on bytes, so a UTF-8 character outside ASCII gives several escapes. A space (0x20) is
// split into 2 and 0 and becomes %20; "a&b" becomes "a%26b".
std::string UrlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out.push_back(static_cast<char>(c));
        else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

// Orders names without regard to case, so "content-type" and "Content-Type" are one key in
// replyHeaders.
bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

MultipartFormSection MultipartFormSection::Field(std::string name, std::string value) {
    return {std::move(name), std::move(value), "", ""};
}

MultipartFormSection MultipartFormSection::File(std::string name, std::string data, std::string fileName,
                                                std::string contentType) {
    return {std::move(name), std::move(data), std::move(fileName), std::move(contentType)};
}

const char* ToString(WebRequest::Result result) {
    switch (result) {
    case WebRequest::Result::InProgress: return "InProgress";
    case WebRequest::Result::Success: return "Success";
    case WebRequest::Result::ConnectionError: return "ConnectionError";
    case WebRequest::Result::ProtocolError: return "ProtocolError";
    case WebRequest::Result::DataProcessingError: return "DataProcessingError";
    }
    return "?";
}

// ---- state of one request ----

struct WebRequest::State : std::enable_shared_from_this<WebRequest::State> {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    bool hasBody = false;
    std::string body;
    std::string bodyContentType;
    bool hasForm = false;
    std::vector<MultipartFormSection> form;
    int timeout = 0;

    CURL* easy = nullptr;
    curl_slist* slist = nullptr;
    curl_mime* mime = nullptr;
    bool inMulti = false;
    bool started = false;
    bool done = false;
    // Begin notes the start on both clocks: the engine's, which time-outs follow, and the steady
    // one, which shows how much real time has passed when the engine's runs ahead.
    double startClock = 0;
    Clock::time_point startReal;

    Result result = Result::InProgress;
    long code = 0;
    std::string error;
    std::string reply;
    std::string statusLine;
    std::map<std::string, std::string, HeaderNameLess> replyHeaders;

    std::function<void()> onDone;

    ~State();
    void Begin();
    void Finish(Result r, std::string err);
    void Release();
};

// ---- the transfers in flight ----

namespace {

// active_ holds bare pointers, kept valid by State::Release, which removes them; finished_ holds
// weak ones, so a request destroyed between finishing and delivery is passed over.
class Transfers {
public:
    static Transfers& Get() {
        static Transfers* t = new Transfers;  // lives to the end of the process
        return *t;
    }

    CURLM* multi() const { return multi_; }

    void Add(WebRequest::State* s) {
        EnsureHook();
        active_.push_back(s);
    }

    void Remove(WebRequest::State* s) { active_.erase(std::remove(active_.begin(), active_.end(), s), active_.end()); }

    void Finished(WebRequest::State* s) {
        Remove(s);
        finished_.push_back(s->weak_from_this());
    }

    int InFlight() const { return static_cast<int>(active_.size()); }

    void Pump() {
        if (active_.empty() && finished_.empty()) return;
        Player* player = Player::Current();
        const bool virtualClock = player && player->virtualClock();
        Progress(virtualClock);
        if (virtualClock && finished_.empty()) {
            // Let real work catch up with virtual time while a transfer is young, and do not
            // let a time-out fire before it has had its minimum of real time.
            for (;;) {
                bool young = false;
                bool dueLater = false;
                const auto now = Clock::now();
                const double clock = Time::realtimeSinceStartupAsDouble();
                for (auto* s : active_) {
                    const double real = std::chrono::duration<double>(now - s->startReal).count();
                    const double minReal = s->timeout > 0 ? std::min<double>(s->timeout, kVirtualMinRealSeconds)
                                                          : kVirtualMinRealSeconds;
                    if (real < minReal) {
                        young = true;
                        // Overdue by the engine's clock but held back by the real-time minimum.
                        // With timeout 5, an engine clock 6 s on and 0.1 s really passed, young
                        // and dueLater are both set, and the loop goes on polling until something
                        // finishes or 1 s has really passed.
                        if (s->timeout > 0 && clock - s->startClock >= s->timeout) dueLater = true;
                    }
                }
                if (!young) break;
                curl_multi_poll(multi_, nullptr, 0, kVirtualPollMs, nullptr);
                Progress(virtualClock);
                // With no time-out waiting to fire, one poll per frame is enough; the next frame
                // goes on from there.
                if (!dueLater || !finished_.empty()) break;
            }
        }
        Deliver();
    }

private:
    CURLM* multi_ = nullptr;
    std::vector<WebRequest::State*> active_;
    std::vector<std::weak_ptr<WebRequest::State>> finished_;
    int hook_ = -1;

    Transfers() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }

    void EnsureHook() {
        if (hook_ >= 0) return;
        hook_ = Player::AddFrameHook([] { WebRequest::PumpAll(); }, FramePhase::Early);
    }

    void Progress(bool virtualClock);
    void Deliver();
};

std::string ErrorText(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return "Unable to complete SSL connection";
    case CURLE_GOT_NOTHING: return "Received no data in response";
    case CURLE_SEND_ERROR: return "Failed to transmit data";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return "Failed to receive data";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    case CURLE_URL_MALFORMAT: return "Malformed URL";
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR: return "Data processing error";
    default: return "Unknown Error";
    }
}

// Builds text such as "HTTP/2 404 Not Found" from the code and the status line. A phrase listed in
// ReasonPhrase wins over the server's; for a code not listed there, "HTTP/1.1 418 Teapot" keeps
// "Teapot", and with no phrase at all "Unknown HTTP Error" is used.
std::string StatusLineText(long code, const std::string& statusLine) {
    std::string version = "HTTP/1.1";
    std::string phrase;
    if (!statusLine.empty()) {
        auto sp = statusLine.find(' ');
        version = statusLine.substr(0, sp);
        if (sp != std::string::npos) {
            auto sp2 = statusLine.find(' ', sp + 1);
            if (sp2 != std::string::npos) phrase = Trim(statusLine.substr(sp2 + 1));
        }
    }
    if (const char* known = ReasonPhrase(code)) phrase = known;
    if (phrase.empty()) phrase = "Unknown HTTP Error";
    return version + " " + std::to_string(code) + " " + phrase;
}

// Lets curl move the transfers on, ends those it reports as done, then ends those past their
// time-out. It does not wait for the network; the waiting is left to the poll in Pump.
void Transfers::Progress(bool virtualClock) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &queued)) {
        if (m->msg != CURLMSG_DONE) continue;
        WebRequest::State* s = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&s));
        if (!s) continue;
        // Copied now, because Finish takes the handle off the multi handle, and curl's message
        // does not outlive that.
        const CURLcode rc = m->data.result;
        // Read for failures too, so a reply that broke off after its headers still shows its
        // status.
        curl_easy_getinfo(s->easy, CURLINFO_RESPONSE_CODE, &s->code);
        if (rc == CURLE_OK) {
            // A status of 400 or more counts as a failure though curl succeeded. The reply body is
            // kept, as it often explains the error.
            if (s->code >= 400) s->Finish(WebRequest::Result::ProtocolError, StatusLineText(s->code, s->statusLine));
            else s->Finish(WebRequest::Result::Success, "");
        } else if (rc == CURLE_BAD_CONTENT_ENCODING || rc == CURLE_WRITE_ERROR) {
            s->Finish(WebRequest::Result::DataProcessingError, ErrorText(rc));
        } else {
            s->Finish(WebRequest::Result::ConnectionError, ErrorText(rc));
        }
    }
    // Time-outs on the engine's clock.
    const double clock = Time::realtimeSinceStartupAsDouble();
    const auto now = Clock::now();
    // Collected first, because Finish removes the State from active_ and would upset a loop over
    // it.
    std::vector<WebRequest::State*> expired;
    for (auto* s : active_) {
        // A timeout of 0 means none. Begin does not tell curl the limit, so this test is what
        // enforces it: timeout 5 ends the request 5 s of engine time after its start.
        if (s->timeout <= 0 || clock - s->startClock < s->timeout) continue;
        if (virtualClock) {
            const double real = std::chrono::duration<double>(now - s->startReal).count();
            if (real < std::min<double>(s->timeout, kVirtualMinRealSeconds)) continue;
        }
        expired.push_back(s);
    }
    for (auto* s : expired) s->Finish(WebRequest::Result::ConnectionError, "Request timeout");
}

// Takes the whole list first, so a callback may start or abort requests: what that adds to
// finished_ waits for the next Pump.
void Transfers::Deliver() {
    auto finished = std::move(finished_);
    finished_.clear();
    for (auto& weak : finished) {
        // The lock keeps the State alive while its callback runs, even if the callback destroys
        // the WebRequest.
        auto s = weak.lock();
        if (!s) continue;
        // Moved out before the call, so it cannot run twice, and its captures are released at the
        // end of this turn, which breaks the cycle if it holds the request.
        auto onDone = std::move(s->onDone);
        s->onDone = nullptr;
        if (onDone) {
            try {
                onDone();
            } catch (const std::exception& e) {
                Debug::LogException(e);
            } catch (...) {
                Debug::LogError("WebRequest: unknown exception in a completion callback");
            }
        }
    }
}

// Called by curl inside curl_multi_perform with a piece of the body. A return value other than
// size * n would make curl stop with CURLE_WRITE_ERROR, which Progress reports as
// DataProcessingError.
size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* s = static_cast<WebRequest::State*>(user);
    s->reply.append(data, size * n);
    return size * n;
}

// Gets one header line per call. The blank line that ends the headers has no colon and is passed
// over. The split is at the first colon, so colons inside a value survive, and a name sent twice
// keeps its last value.
size_t WriteHeader(char* data, size_t size, size_t n, void* user) {
    auto* s = static_cast<WebRequest::State*>(user);
    std::string line(data, size * n);
    if (line.rfind("HTTP/", 0) == 0) {  // a new response (after a redirect or 100 Continue)
        s->statusLine = Trim(line);
        s->replyHeaders.clear();
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        s->replyHeaders[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }
    return size * n;
}

}  // namespace

WebRequest::State::~State() { Release(); }

// The order matters: the easy handle must leave the multi handle before it is cleaned up, and it
// refers to slist and mime, so these are freed after it. Each pointer is cleared, so a second call
// frees nothing twice.
void WebRequest::State::Release() {
    if (easy) {
        if (inMulti) curl_multi_remove_handle(Transfers::Get().multi(), easy);
        curl_easy_cleanup(easy);
    }
    inMulti = false;
    easy = nullptr;
    if (slist) curl_slist_free_all(slist);
    slist = nullptr;
    if (mime) curl_mime_free(mime);
    mime = nullptr;
    Transfers::Get().Remove(this);
}

// The single way a started request ends. The first call wins, so an abort and a late time-out
// cannot both report. The easy handle only leaves the multi handle here; the handle itself, slist
// and mime live until ~State.
void WebRequest::State::Finish(Result r, std::string err) {
    if (done) return;
    done = true;
    result = r;
    error = std::move(err);
    if (r == Result::ConnectionError) reply.clear();  // a reply cut short is not handed on
    if (easy && inMulti) curl_multi_remove_handle(Transfers::Get().multi(), easy);
    inMulti = false;
    Transfers::Get().Finished(this);
}

void WebRequest::State::Begin() {
    started = true;
    startClock = Time::realtimeSinceStartupAsDouble();
    startReal = Clock::now();
    Transfers& transfers = Transfers::Get();
    // Comes first, as it installs the frame hook; a failure further down then goes through Finish
    // and is still delivered by a later Pump.
    transfers.Add(this);
    easy = curl_easy_init();
    if (!easy) {
        Finish(Result::ConnectionError, "Unknown Error");
        return;
    }
    // Progress gets from a curl message back to the State through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

    bool hasContentType = false;
    for (const auto& [name, value] : headers) {
        if (SameName(name, "Content-Type")) hasContentType = true;
        // "Name;" is how curl sends a header with an empty value.
        slist = curl_slist_append(slist, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    // A Content-Type set through SetRequestHeader wins over the one given with the body. For a
    // form curl writes its own, because the header has to name the boundary between the parts.
    if (hasBody && !hasForm && !hasContentType && !bodyContentType.empty())
        slist = curl_slist_append(slist, ("Content-Type: " + bodyContentType).c_str());
    // A POST without a body carries no content type (curl would add a form one).
    if (!hasBody && !hasForm && !hasContentType) slist = curl_slist_append(slist, "Content-Type:");
    // A name with nothing after the colon removes a header curl would add. Without this line curl
    // may send "Expect: 100-continue" with larger bodies and wait for the server's answer before
    // it sends them.
    slist = curl_slist_append(slist, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, slist);

    if (hasForm) {
        mime = curl_mime_init(easy);
        for (const auto& section : form) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, section.name.c_str());
            curl_mime_data(part, section.data.data(), section.data.size());
            if (!section.fileName.empty()) {
                curl_mime_filename(part, section.fileName.c_str());
                curl_mime_type(part, section.contentType.empty() ? "application/octet-stream"
                                                                 : section.contentType.c_str());
            } else if (!section.contentType.empty()) {
                curl_mime_type(part, section.contentType.c_str());
            }
        }
    }
    auto attachBody = [&] {
        if (hasForm) {
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        } else {
            // The length is given because the body may hold NUL bytes. curl keeps the pointer and
            // copies nothing, so body must stay unchanged until the transfer ends. An empty body
            // gives length 0 and a non-null pointer, so a bare POST sends zero bytes instead of
            // asking a read callback.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        }
    };
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        attachBody();
    } else {
        // Changes only the method word. attachBody then makes curl treat the request as a POST,
        // which is how PUT and other methods carry data; without a body it is handled like a GET.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (hasBody || hasForm) attachBody();
    }

    if (curl_multi_add_handle(transfers.multi(), easy) != CURLM_OK) {
        Finish(Result::ConnectionError, "Unknown Error");
        return;
    }
    inMulti = true;
}

// ---- SendOperation ----

bool WebRequest::SendOperation::await_ready() const noexcept { return !state_ || state_->done; }

bool WebRequest::SendOperation::Ready() { return !state_ || state_->done; }

// ---- WebRequest ----

WebRequest::WebRequest() : state_(std::make_shared<State>()) {}

WebRequest::WebRequest(std::string url, std::string method) : state_(std::make_shared<State>()) {
    state_->url = std::move(url);
    state_->method = std::move(method);
}

WebRequest::~WebRequest() = default;
// A moved-from request has no State and must not be used until it is assigned to again.
WebRequest::WebRequest(WebRequest&&) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&&) noexcept = default;

WebRequest WebRequest::Get(std::string url) { return WebRequest(std::move(url), "GET"); }

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
    WebRequest r(std::move(url), "POST");
    r.SetBody(std::move(body), std::move(contentType));
    return r;
}

WebRequest WebRequest::Post(std::string url, std::vector<MultipartFormSection> form) {
    WebRequest r(std::move(url), "POST");
    r.SetMultipartForm(std::move(form));
    return r;
}

// Fields a = "1 2" and b = "x&y" give "a=1%202&b=x%26y", so a separator inside a value cannot be
// taken for one between fields.
WebRequest WebRequest::PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [k, v] : fields) {
        if (!body.empty()) body += '&';
        body += UrlEncode(k) + "=" + UrlEncode(v);
    }
    return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

WebRequest WebRequest::Put(std::string url, std::string body, std::string contentType) {
    WebRequest r(std::move(url), "PUT");
    r.SetBody(std::move(body), std::move(contentType));
    return r;
}

WebRequest WebRequest::Delete(std::string url) { return WebRequest(std::move(url), "DELETE"); }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // Headers travel as lines of text: a line break would end this one and begin another, a colon
    // in the name would shift the split, and a NUL would cut the string short in c_str().
    if (name.empty() || HasLineBreakOrNul(name) || name.find(':') != std::string::npos || HasLineBreakOrNul(value)) {
        Debug::LogError("WebRequest: refused a malformed header \"" + (HasLineBreakOrNul(name) ? std::string("?") : name) + "\"");
        return;
    }
    if (state_->started) {
        Debug::LogError("WebRequest: header set after the request started");
        return;
    }
    for (auto& h : state_->headers) {
        // A repeated name replaces the value and keeps the first spelling.
        if (SameName(h.first, name)) {
            h.second = value;
            return;
        }
    }
    state_->headers.emplace_back(name, value);
}

// Body and form exclude each other: the later call wins, here and in SetMultipartForm.
void WebRequest::SetBody(std::string bytes, std::string contentType) {
    state_->hasBody = true;
    state_->hasForm = false;
    state_->body = std::move(bytes);
    state_->bodyContentType = std::move(contentType);
}

void WebRequest::SetMultipartForm(std::vector<MultipartFormSection> form) {
    state_->hasForm = true;
    state_->hasBody = false;
    state_->form = std::move(form);
}

// Negative values become 0, which means no time-out. Progress reads the value each frame and
// counts from the start of the request, so a change also takes hold on a running one.
void WebRequest::SetTimeout(int seconds) { state_->timeout = std::max(0, seconds); }
int WebRequest::timeout() const { return state_->timeout; }

// On a request already running, the call can replace the callback but starts nothing. An aborted
// or finished request is not started again.
void WebRequest::Start(std::function<void()> onDone) {
    if (onDone) state_->onDone = std::move(onDone);
    if (state_->started || state_->done) return;
    state_->Begin();
}

WebRequest::SendOperation WebRequest::Send() {
    Start();
    return SendOperation(state_);
}

// Before Start this only marks the request, so no callback follows, and a later Start does
// nothing. Once started, Finish queues the callback for the next Deliver. In both cases the result
// is ConnectionError.
void WebRequest::Abort() {
    if (state_->done) return;
    if (!state_->started) {
        state_->done = true;
        state_->result = Result::ConnectionError;
        state_->error = "Request aborted";
        return;
    }
    state_->Finish(Result::ConnectionError, "Request aborted");
}

const std::string& WebRequest::url() const { return state_->url; }
const std::string& WebRequest::method() const { return state_->method; }
bool WebRequest::isDone() const { return state_->done; }
WebRequest::Result WebRequest::result() const { return state_->result; }
long WebRequest::responseCode() const { return state_->code; }
const std::string& WebRequest::error() const { return state_->error; }
const std::string& WebRequest::text() const { return state_->reply; }

std::vector<std::uint8_t> WebRequest::data() const {
    return std::vector<std::uint8_t>(state_->reply.begin(), state_->reply.end());
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = state_->replyHeaders.find(name);
    if (it == state_->replyHeaders.end()) return std::nullopt;
    return it->second;
}

const std::map<std::string, std::string, HeaderNameLess>& WebRequest::GetResponseHeaders() const {
    return state_->replyHeaders;
}

void WebRequest::PumpAll() { Transfers::Get().Pump(); }

int WebRequest::InFlightCount() { return Transfers::Get().InFlight(); }

}  // namespace engine
