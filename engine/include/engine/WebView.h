#pragma once
// The platform's in-app web view, shown over a panel. This stand-in draws no page: it records
// every call (`calls`), keeps the page history, and loads pages and files for real over
// engine::WebRequest with the view's custom headers. A file download starts through Download(url)
// (what a page's link would do); the file is saved under one safe name segment in
// `downloadFolder` ("<persistent data>/Download" by default) and the events follow on the main
// thread: started, then, on a later frame, finished with 0 and the saved path or a non-zero code.
//
// `CanvasWebView` is the second kind, embedded in a canvas: it initialises asynchronously and
// reports downloads as progress events (started, updated, finished or failed) instead.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/MonoBehaviour.h"
#include "engine/WebRequest.h"

namespace engine {

enum class WebViewTransitionEdge { None, Top, Left, Bottom, Right };

class WebView : public MonoBehaviour {
public:
    WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;
    ~WebView() override;

    // Events: (view, status code, address); (view, error code, message) for a page that gave no
    // reply; (view, remote address, file name); (view, error code, remote address, disk path).
    Event<WebView*, int, std::string> OnPageFinished;
    Event<WebView*, int, std::string> OnPageErrorReceived;
    Event<WebView*, std::string, std::string> OnFileDownloadStarted;
    Event<WebView*, int, std::string, std::string> OnFileDownloadFinished;

    // Where downloads are saved; empty = "<persistent data>/Download".
    std::string downloadFolder;
    // Every call made on the view, as "Name(args)", latest last.
    std::vector<std::string> calls;

    // Page settings (recorded).
    void SetZoomEnabled(bool enabled);
    void SetUseWideViewPort(bool use);
    void SetLoadWithOverviewMode(bool overview);
    void SetHorizontalScrollBarEnabled(bool enabled);

    // Loading and history.
    void Load(const std::string& url);
    void GoBack();
    void GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    std::string url() const;  // the page on show, "" before the first load
    const std::vector<std::string>& history() const { return history_; }

    // A header sent with every later page load and download; an empty value removes it.
    void SetHeaderField(const std::string& key, const std::string& value);
    std::optional<std::string> GetHeaderField(const std::string& key) const;

    // Visibility over the panel.
    void Show(bool fade = false, WebViewTransitionEdge edge = WebViewTransitionEdge::None, float duration = 0.4f);
    void Hide(bool fade = false, WebViewTransitionEdge edge = WebViewTransitionEdge::None, float duration = 0.4f);
    bool isShown() const { return shown_; }

    // A file download the page starts. A page load whose reply is a file (an attachment, or a
    // content type that is no text or HTML) becomes a download too.
    void Download(const std::string& url);
    // Transfers started and not finished yet (pages and files).
    int pendingCount() const;

    // The saved file's name: the reply's Content-Disposition name, else the address's last path
    // segment, made one plain segment (separators and control characters become '_'; ".", ".."
    // and empty names become "download").
    static std::string SafeFileName(const std::string& url, const std::optional<std::string>& contentDisposition);

protected:
    struct Transfer;
    // Download outcome hooks; the base raises the file-download events.
    virtual void DownloadBegan(const std::string& url, const std::string& fileName, const std::string& path);
    virtual void DownloadEnded(const std::string& url, int errorCode, const std::string& path);
    void Record(std::string call) { calls.push_back(std::move(call)); }
    std::string folder() const;
    static bool IsFileReply(const WebRequest& request);
    void FinishDownload(Transfer* transfer, const std::string& url);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    void StartPage(const std::string& url, const std::map<std::string, std::string>& extraHeaders = {});

private:
    std::map<std::string, std::string> headers_;
    std::vector<std::string> history_;
    int historyIndex_ = -1;
    bool shown_ = false;
    std::shared_ptr<std::vector<std::unique_ptr<Transfer>>> transfers_;
};

// One download-progress event of the canvas view.
struct WebViewDownloadEventArgs {
    enum class Type { Started = 0, Finished = 1, Failed = 2, Updated = 3 };
    Type type = Type::Started;
    std::string url;
    float progress = 0.0f;  // 0..1
    std::string id;
    std::string filePath;
    std::string contentType;
};

class CanvasWebView : public WebView {
public:
    // Raised for each step of a download; a null pointer is an event that came without arguments.
    Event<std::shared_ptr<WebViewDownloadEventArgs>> DownloadProgressChanged;

    // Becomes initialised on the frame after it starts.
    void Start() override;
    bool isInitialized() const { return initialized_; }
    // Ask the page for the mobile version (recorded).
    void SetUserAgentMobile();
    // Loads with extra headers for this load only.
    void LoadUrl(const std::string& url, const std::map<std::string, std::string>& extraHeaders);
    bool supportsDownloads = true;
    void SetDownloadsEnabled(bool enabled);
    bool downloadsEnabled() const { return downloadsEnabled_; }

protected:
    void DownloadBegan(const std::string& url, const std::string& fileName, const std::string& path) override;
    void DownloadEnded(const std::string& url, int errorCode, const std::string& path) override;

private:
    bool initialized_ = false;
    bool downloadsEnabled_ = false;
    int nextId_ = 0;
};

}  // namespace engine
