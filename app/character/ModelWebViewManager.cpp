/*
 * Wires a web view's events and a row of buttons to handlers, and leads a finished download from
 * its path on disk to one of the viewer's import calls. The import runs only after the error code,
 * the file ending and the user's answer in the dialog have all let it through. The loading view
 * spans a download: the started event shows it and the finished or failed event hides it. The
 * second component does similar wiring for a canvas web view, but from a coroutine, because that
 * view has to report itself initialised before it is used.
 */
#include "character/ModelWebViewManager.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "character/DecimalText.h"
#include "character/ViewerUI.h"
#include "engine/Debug.h"
#include "engine/Toast.h"


// ---- download page ----

void ModelWebViewManager::Start() {
    // The listeners hold this Ref and test it before each call, so an event or click that arrives
    // after the component is destroyed does nothing.
    engine::Ref<ModelWebViewManager> self(this);
    if (_webView) {
        _webView->SetZoomEnabled(true);
        _webView->SetUseWideViewPort(true);
        _webView->SetLoadWithOverviewMode(true);
        _webView->SetHorizontalScrollBarEnabled(false);
        _webView->OnFileDownloadStarted.AddListener([self](engine::WebView* v, std::string url, std::string name) {
            if (self) self->FileDownloadStarted(v, url, name);
        });
        _webView->OnFileDownloadFinished.AddListener(
            [self](engine::WebView* v, int code, std::string url, std::string path) {
                if (self) self->FileDownloadFinished(v, code, url, path);
            });
        _webView->OnPageFinished.AddListener([self](engine::WebView* v, int status, std::string url) {
            if (self) self->PageFinished(v, status, url);
        });
        // Loading comes after the listeners are added, so that the first page's events already
        // find them.
        _webView->Load(HOME_URL);
    }
    // Adds a click listener that hands the live manager to the action, so the actions below need
    // no capture of their own. A button that is not set is skipped and the rest still work.
    auto bind = [self](engine::Ref<engine::Button>& button, auto action) {
        if (button) button->onClick.AddListener([self, action] {
            if (self) action(*self);
        });
    };
    bind(homeBtn, [](ModelWebViewManager& m) {
        m.SetWebViewShow(true);
        if (m._webView) m._webView->Load(m.HOME_URL);
    });
    bind(backBtn, [](ModelWebViewManager& m) {
        if (m._webView) m._webView->GoBack();
        m.UpdateHistoryButtons();
    });
    bind(forwardBtn, [](ModelWebViewManager& m) {
        if (m._webView) m._webView->GoForward();
        m.UpdateHistoryButtons();
    });
    bind(messageBtn, [](ModelWebViewManager& m) { m.SetWebViewShow(!m.isWebViewShow); });
    bind(switchBtn, [](ModelWebViewManager& m) { m.SetWebViewShow(!m.isWebViewShow); });
    // Deactivating the object also runs OnDisable, which hides the web view along with the panel.
    bind(closeBtn, [](ModelWebViewManager& m) { m.gameObject()->SetActive(false); });
    bind(loadUrlBtn, [](ModelWebViewManager& m) {
        m.SetWebViewShow(true);
        // A missing input field counts as empty text, and empty text loads the start page.
        const std::string typed = m.loadUrlInputField ? m.loadUrlInputField->text() : std::string();
        if (m._webView) m._webView->Load(typed.empty() ? m.HOME_URL : typed);
    });
}

void ModelWebViewManager::UpdateHistoryButtons() {
    if (!_webView) return;
    if (forwardBtn) forwardBtn->interactable = _webView->CanGoForward();
    if (backBtn) backBtn->interactable = _webView->CanGoBack();
}

// The flag changes only when there is a web view to show or hide, so it records the last request a
// view received. The message and switch buttons toggle from it.
void ModelWebViewManager::SetWebViewShow(bool show) {
    if (!_webView) return;
    if (show) _webView->Show(false, engine::WebViewTransitionEdge::None, 0.4f);
    else _webView->Hide(false, engine::WebViewTransitionEdge::None, 0.4f);
    isWebViewShow = show;
}

void ModelWebViewManager::SetMessage(const std::string& text) {
    if (messageText) messageText->text = text;
}

// Replaces the referer header with the address of the page just finished; the status is not looked
// at.
void ModelWebViewManager::PageFinished(engine::WebView* view, int, const std::string& url) {
    if (view) view->SetHeaderField("referer", url);
}

void ModelWebViewManager::FileDownloadStarted(engine::WebView*, const std::string&, const std::string& fileName) {
    if (_loadingViewScript) _loadingViewScript->Show("模型下载中...");
    SetMessage("模型下载中...文件名:" + fileName);
}

void ModelWebViewManager::FileDownloadFinished(engine::WebView*, int errorCode, const std::string&,
                                               const std::string& diskPath) {
    // Hiding comes before the checks, because each of the early returns below would otherwise
    // leave the loading view up.
    if (_loadingViewScript) _loadingViewScript->Hide();
    if (errorCode != 0) {
        engine::Toast::Show("下载文件失败");
        SetMessage("检测到下载文件失败");
        return;
    }
    using ModelImport::EndsWith;
    // Only the ending of the path is checked, not the content: "a.zip" goes on, while "a.rar"
    // stops here with a message, before the list refresh and the dialog.
    if (diskPath.empty() || !(EndsWith(diskPath, ".pmx") || EndsWith(diskPath, ".vrm") || EndsWith(diskPath, ".zip"))) {
        SetMessage("检测到下载文件格式不支持模型加载");
        engine::Toast::Show("检测到下载文件格式不支持模型加载");
        return;
    }
    // The refresh does not wait for the user's answer, so it also happens when the replacement is
    // declined.
    if (downloadedModelList) downloadedModelList->Refresh();
    engine::Toast::Show("文件下载成功");
    SetMessage("文件下载成功");
    if (!_selectDialog) return;
    engine::Ref<ModelWebViewManager> self(this);
    // The answer comes after this method has returned, so the callback keeps its own copy of the
    // path and tests the manager, the dialog and the viewer again. Declining has no callback.
    _selectDialog->Show(
        "检测模型文件下载成功，是否直接替换当前模型？",
        [self, diskPath] {
            if (!self) return;
            if (self->_selectDialog) self->_selectDialog->Hide();
            if (!self->_viewerUI) return;
            if (EndsWith(diskPath, ".pmx")) {
                // A .pmx is imported from the path returned here and not from the download path;
                // an empty result means failure and ends in a toast. The .vrm and .zip branches
                // pass the download path on directly.
                const std::string own = ModelImport::OwnFolderForDownloadedPmx(diskPath);
                if (own.empty()) engine::Toast::Show("加载PMX模型文件失败，请检查应用存储权限或存储已满");
                else self->_viewerUI->CopyLoadLocalPMX(own, true);
            } else if (EndsWith(diskPath, ".vrm")) {
                self->_viewerUI->CopyLoadLocalVRM(diskPath);
            } else {
                self->_viewerUI->CopyLoadLocalZip(diskPath);
            }
        },
        nullptr);
}

// ---- canvas variant ----

void WebViewDownloader::Start() { StartCoroutine(Init()); }

// Runs as a coroutine so that it can wait for the view without blocking. Without a view it ends at
// once and no page is loaded.
engine::Routine WebViewDownloader::Init() {
    if (!_webViewPrefab) co_return;
    engine::Ref<engine::CanvasWebView> view = _webViewPrefab;
    // The condition also turns true when the view is destroyed, since otherwise the wait would
    // never end. That is why the view is tested again right after it.
    engine::WaitUntil initialised{[view] { return !view || view->isInitialized(); }};
    co_await initialised;
    if (!view) co_return;
    view->SetUserAgentMobile();
    std::map<std::string, std::string> headers;
    // With no site set the header map stays empty and the page is requested without a Referer.
    if (!s_RefererSite.empty()) headers["Referer"] = s_RefererSite;
    view->LoadUrl(HOME_URL, headers);
    if (view->supportsDownloads) {
        view->SetDownloadsEnabled(true);
        engine::Ref<WebViewDownloader> self(this);
        view->DownloadProgressChanged.AddListener([self](std::shared_ptr<engine::WebViewDownloadEventArgs> args) {
            if (self) self->OnDownloadProgressChanged(args);
        });
    } else {
        engine::Debug::Log("WebViewDownloader: downloads are not supported by this web view");
    }
}

// Turns each download event into a log line and then into a toast, a change of the loading view,
// or both. Null arguments are reported and dropped before anything reads them.
void WebViewDownloader::OnDownloadProgressChanged(const std::shared_ptr<engine::WebViewDownloadEventArgs>& args) {
    if (!args) {
        engine::Toast::Show("模型下载异常1001");
        return;
    }
    using Type = engine::WebViewDownloadEventArgs::Type;
    engine::Debug::Log("DownloadProgressChanged type=" + std::to_string(static_cast<int>(args->type)) + " url=" +
                       args->url + " progress=" + DefaultDecimalText(args->progress) + " id=" + args->id +
                       " filePath=" + args->filePath + " contentType=" + args->contentType);
    switch (args->type) {
        case Type::Started:
            engine::Toast::Show("模型下载开始");
            if (_loadingViewScript) _loadingViewScript->Show("模型下载中...");
            break;
        case Type::Finished:
            engine::Toast::Show("完成模型下载：" + args->filePath);
            if (_loadingViewScript) _loadingViewScript->Hide();
            break;
        case Type::Failed:
            engine::Toast::Show("模型下载失败");
            if (_loadingViewScript) _loadingViewScript->Hide();
            break;
        case Type::Updated:
            // Only the text changes here; the view itself was shown by the Started event. The
            // progress value is written as received, without conversion to a percentage.
            if (_loadingViewScript) _loadingViewScript->setText("模型下载进度：" + DefaultDecimalText(args->progress));
            break;
    }
}
