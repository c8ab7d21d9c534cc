#include "engine/WebView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Player.h"

namespace engine {

namespace fs = std::filesystem;

struct WebView::Transfer {
    WebRequest request;
    bool done = false;
};

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The file name a Content-Disposition value gives: filename*=UTF-8''... first, else filename=.
std::optional<std::string> DispositionName(const std::string& value) {
    const std::string lower = Lower(value);
    auto param = [&](const std::string& key) -> std::optional<std::string> {
        std::size_t at = 0;
        while ((at = lower.find(key, at)) != std::string::npos) {
            const bool boundary = at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ';
            if (!boundary) {
                at += key.size();
                continue;
            }
            std::size_t from = at + key.size();
            std::string v;
            if (from < value.size() && value[from] == '"') {
                const std::size_t end = value.find('"', from + 1);
                v = value.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
            } else {
                const std::size_t end = value.find(';', from);
                v = value.substr(from, end == std::string::npos ? std::string::npos : end - from);
                while (!v.empty() && v.back() == ' ') v.pop_back();
            }
            return v;
        }
        return std::nullopt;
    };
    if (auto star = param("filename*=")) {
        const std::size_t quote = star->find("''");
        return PercentDecode(quote == std::string::npos ? *star : star->substr(quote + 2));
    }
    return param("filename=");
}

}  // namespace

WebView::WebView() : transfers_(std::make_shared<std::vector<std::unique_ptr<Transfer>>>()) {}

WebView::~WebView() { *alive_ = false; }

std::string WebView::folder() const {
    return downloadFolder.empty() ? Application::persistentDataPath() + "/Download" : downloadFolder;
}

void WebView::SetZoomEnabled(bool enabled) { Record(std::string("SetZoomEnabled(") + (enabled ? "true" : "false") + ")"); }
void WebView::SetUseWideViewPort(bool use) { Record(std::string("SetUseWideViewPort(") + (use ? "true" : "false") + ")"); }
void WebView::SetLoadWithOverviewMode(bool overview) {
    Record(std::string("SetLoadWithOverviewMode(") + (overview ? "true" : "false") + ")");
}
void WebView::SetHorizontalScrollBarEnabled(bool enabled) {
    Record(std::string("SetHorizontalScrollBarEnabled(") + (enabled ? "true" : "false") + ")");
}

void WebView::Load(const std::string& url) {
    Record("Load(" + url + ")");
    if (historyIndex_ + 1 < static_cast<int>(history_.size())) history_.resize(historyIndex_ + 1);
    history_.push_back(url);
    historyIndex_ = static_cast<int>(history_.size()) - 1;
    StartPage(url);
}

void WebView::GoBack() {
    Record("GoBack()");
    if (!CanGoBack()) return;
    --historyIndex_;
    StartPage(history_[historyIndex_]);
}

void WebView::GoForward() {
    Record("GoForward()");
    if (!CanGoForward()) return;
    ++historyIndex_;
    StartPage(history_[historyIndex_]);
}

bool WebView::CanGoBack() const { return historyIndex_ > 0; }
bool WebView::CanGoForward() const { return historyIndex_ + 1 < static_cast<int>(history_.size()); }
std::string WebView::url() const { return historyIndex_ >= 0 ? history_[historyIndex_] : std::string(); }

void WebView::SetHeaderField(const std::string& key, const std::string& value) {
    Record("SetHeaderField(" + key + ", " + value + ")");
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (Lower(it->first) == Lower(key)) it = headers_.erase(it);
        else ++it;
    }
    if (!value.empty()) headers_[key] = value;
}

std::optional<std::string> WebView::GetHeaderField(const std::string& key) const {
    for (const auto& [k, v] : headers_)
        if (Lower(k) == Lower(key)) return v;
    return std::nullopt;
}

void WebView::Show(bool fade, WebViewTransitionEdge edge, float duration) {
    Record("Show(" + std::string(fade ? "true" : "false") + ", " + std::to_string(static_cast<int>(edge)) + ", " +
           std::to_string(duration) + ")");
    shown_ = true;
}

void WebView::Hide(bool fade, WebViewTransitionEdge edge, float duration) {
    Record("Hide(" + std::string(fade ? "true" : "false") + ", " + std::to_string(static_cast<int>(edge)) + ", " +
           std::to_string(duration) + ")");
    shown_ = false;
}

int WebView::pendingCount() const {
    return static_cast<int>(std::count_if(transfers_->begin(), transfers_->end(), [](const auto& t) { return !t->done; }));
}

void WebView::StartPage(const std::string& url, const std::map<std::string, std::string>& extraHeaders) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = WebRequest::Get(url);
    for (const auto& [k, v] : headers_) transfer->request.SetRequestHeader(k, v);
    for (const auto& [k, v] : extraHeaders) transfer->request.SetRequestHeader(k, v);
    Transfer* raw = transfer.get();
    transfers_->push_back(std::move(transfer));
    std::weak_ptr<bool> alive = alive_;
    raw->request.Start([this, raw, alive, url] {
        if (alive.expired()) return;
        raw->done = true;
        // A reply that is a file rather than a page is downloaded, as a browser does, and leaves
        // no history entry.
        if (IsFileReply(raw->request)) {
            if (!history_.empty() && historyIndex_ == static_cast<int>(history_.size()) - 1 && history_.back() == url) {
                history_.pop_back();
                --historyIndex_;
            }
            FinishDownload(raw, url);
            return;
        }
        const int status = static_cast<int>(raw->request.responseCode());
        const std::string error = raw->request.error();
        Player::Post([this, raw, alive, url, status, error] {
            if (alive.expired()) return;
            std::erase_if(*transfers_, [raw](const auto& t) { return t.get() == raw; });
            if (status > 0) OnPageFinished.Invoke(this, status, url);
            else OnPageErrorReceived.Invoke(this, -1, error);
        });
    });
}

bool WebView::IsFileReply(const WebRequest& request) {
    if (!request.Succeeded()) return false;
    if (auto disposition = request.GetResponseHeader("Content-Disposition");
        disposition && Lower(*disposition).find("attachment") != std::string::npos)
        return true;
    const std::string type = Lower(request.GetResponseHeader("Content-Type").value_or("text/html"));
    return !(type.starts_with("text/") || type.starts_with("application/xhtml"));
}

std::string WebView::SafeFileName(const std::string& url, const std::optional<std::string>& contentDisposition) {
    std::string name;
    if (contentDisposition) name = DispositionName(*contentDisposition).value_or("");
    if (name.empty()) {
        std::string path = url;
        if (const std::size_t cut = path.find_first_of("?#"); cut != std::string::npos) path.resize(cut);
        if (const std::size_t scheme = path.find("://"); scheme != std::string::npos) {
            const std::size_t slash = path.find('/', scheme + 3);
            path = slash == std::string::npos ? std::string() : path.substr(slash);
        }
        const std::size_t last = path.find_last_of('/');
        name = PercentDecode(last == std::string::npos ? path : path.substr(last + 1));
    }
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) c = '_';
    }
    if (name.empty() || name == "." || name == "..") name = "download";
    return name;
}

void WebView::Download(const std::string& url) {
    Record("Download(" + url + ")");
    auto transfer = std::make_unique<Transfer>();
    transfer->request = WebRequest::Get(url);
    for (const auto& [k, v] : headers_) transfer->request.SetRequestHeader(k, v);
    Transfer* raw = transfer.get();
    transfers_->push_back(std::move(transfer));
    std::weak_ptr<bool> alive = alive_;
    raw->request.Start([this, raw, alive, url] {
        if (alive.expired()) return;
        raw->done = true;
        FinishDownload(raw, url);
    });
}

void WebView::FinishDownload(Transfer* raw, const std::string& url) {
    WebRequest& request = raw->request;
    const std::string name = SafeFileName(url, request.GetResponseHeader("Content-Disposition"));
    std::string path;
    int code = 0;
    if (!request.Succeeded()) {
        code = request.responseCode() > 0 ? static_cast<int>(request.responseCode()) : -1;
        Debug::LogWarning("WebView download failed: " + url + " " + request.error());
    } else {
        try {
            const std::string dir = folder();
            Directory::CreateDirectory(dir);
            // A file of that name stays; the new one gets " (n)" before its extension.
            const fs::path plain(name);
            std::string candidate = dir + "/" + name;
            for (int n = 1; fs::exists(candidate); ++n)
                candidate = dir + "/" + plain.stem().string() + " (" + std::to_string(n) + ")" + plain.extension().string();
            const std::string& body = request.text();
            File::WriteAllBytes(candidate, body.data(), body.size());
            path = candidate;
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string("WebView download not saved: ") + e.what());
            code = -2;
        }
    }
    DownloadBegan(url, fs::path(path.empty() ? name : path).filename().string(), path);
    std::weak_ptr<bool> alive = alive_;
    Player::Post([this, raw, alive, url, code, path] {
        if (alive.expired()) return;
        std::erase_if(*transfers_, [raw](const auto& t) { return t.get() == raw; });
        DownloadEnded(url, code, path);
    });
}

void WebView::DownloadBegan(const std::string& url, const std::string& fileName, const std::string&) {
    OnFileDownloadStarted.Invoke(this, url, fileName);
}

void WebView::DownloadEnded(const std::string& url, int errorCode, const std::string& path) {
    OnFileDownloadFinished.Invoke(this, errorCode, url, path);
}

// ---- canvas view ----

void CanvasWebView::Start() {
    std::weak_ptr<bool> alive = alive_;
    Player::Post([this, alive] {
        if (!alive.expired()) initialized_ = true;
    });
}

void CanvasWebView::SetUserAgentMobile() { Record("SetUserAgentMobile()"); }

void CanvasWebView::LoadUrl(const std::string& url, const std::map<std::string, std::string>& extraHeaders) {
    std::string call = "LoadUrl(" + url;
    for (const auto& [k, v] : extraHeaders) call += ", " + k + ": " + v;
    Record(call + ")");
    StartPage(url, extraHeaders);
}

void CanvasWebView::SetDownloadsEnabled(bool enabled) {
    Record(std::string("SetDownloadsEnabled(") + (enabled ? "true" : "false") + ")");
    downloadsEnabled_ = enabled && supportsDownloads;
}

void CanvasWebView::DownloadBegan(const std::string& url, const std::string&, const std::string& path) {
    if (!downloadsEnabled_) return;
    auto args = std::make_shared<WebViewDownloadEventArgs>();
    args->type = WebViewDownloadEventArgs::Type::Started;
    args->url = url;
    args->id = std::to_string(++nextId_);
    args->filePath = path;
    DownloadProgressChanged.Invoke(args);
    auto updated = std::make_shared<WebViewDownloadEventArgs>(*args);
    updated->type = WebViewDownloadEventArgs::Type::Updated;
    updated->progress = 1.0f;
    DownloadProgressChanged.Invoke(updated);
}

void CanvasWebView::DownloadEnded(const std::string& url, int errorCode, const std::string& path) {
    if (!downloadsEnabled_) return;
    auto args = std::make_shared<WebViewDownloadEventArgs>();
    args->type = errorCode == 0 ? WebViewDownloadEventArgs::Type::Finished : WebViewDownloadEventArgs::Type::Failed;
    args->url = url;
    args->progress = errorCode == 0 ? 1.0f : 0.0f;
    args->id = std::to_string(nextId_);
    args->filePath = path;
    DownloadProgressChanged.Invoke(args);
}

}  // namespace engine
