#pragma once
// The model-download page: an in-app web view over a panel, starting at the maker's page. A file
// the page downloads is checked by its ending and, on the user's confirmation, handed to the
// viewer. `WebViewDownloader` is a second, smaller variant on the canvas web view that only
// reports download progress.
#include <memory>
#include <string>

#include "character/ModelImportPanels.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/WebView.h"
#include "shell/LoadingViewScript.h"
#include "shell/ParloraSettings.h"
#include "shell/SelectDialog.h"

class ViewerUI;

class ModelWebViewManager : public engine::MonoBehaviour {
public:
    std::string HOME_URL = std::string(PARLORA_MAKER_WEB_HOST) + "/thirdsite.html";
    engine::Ref<engine::WebView> _webView;
    engine::Ref<ViewerUI> _viewerUI;
    engine::Ref<LoadingViewScript> _loadingViewScript;
    engine::Ref<engine::Button> homeBtn, backBtn, forwardBtn;
    engine::Ref<engine::Button> messageBtn, switchBtn;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> loadUrlBtn;
    engine::Ref<engine::InputField> loadUrlInputField;
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<engine::Text> messageText;
    engine::Ref<DownloadedModelList> downloadedModelList;
    bool isWebViewShow = true;

    void Start() override;
    void OnEnable() override { SetWebViewShow(true); }
    void OnDisable() override { SetWebViewShow(false); }
    void SetWebViewShow(bool show);

    // Web view events.
    void PageFinished(engine::WebView* view, int statusCode, const std::string& url);
    void FileDownloadStarted(engine::WebView* view, const std::string& remoteUrl, const std::string& fileName);
    void FileDownloadFinished(engine::WebView* view, int errorCode, const std::string& remoteUrl,
                              const std::string& diskPath);

private:
    void UpdateHistoryButtons();
    void SetMessage(const std::string& text);
};

class WebViewDownloader : public engine::MonoBehaviour {
public:
    // The outside model-sharing site sent as "Referer" with the start page; empty sends none.
    static inline std::string s_RefererSite;
    std::string HOME_URL = std::string(PARLORA_MAKER_WEB_HOST) + "/thirdsite.html";
    engine::Ref<engine::CanvasWebView> _webViewPrefab;
    engine::Ref<LoadingViewScript> _loadingViewScript;

    void Start() override;
    void OnDownloadProgressChanged(const std::shared_ptr<engine::WebViewDownloadEventArgs>& args);

private:
    engine::Routine Init();
};
