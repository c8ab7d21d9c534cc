// The model-download page: the web view's page, history, headers and real downloads into the
// download folder, the checks of a finished download and the hand-over to the viewer.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeBackend.h"
#include "ImportRig.h"
#include "ModelFixtures.h"
#include "ZipWriter.h"
#include "character/ModelImportPanels.h"
#include "character/ModelWebViewManager.h"
#include "engine/File.h"
#include "engine/InputField.h"
#include "shell/FileOperaUtil.h"

namespace fs = std::filesystem;
using namespace viewer_test;
using namespace import_test;

namespace {

// The server comes before the rig, whose initializer needs its address. The button pointers are
// the same widgets the page holds, so the tests click what the page listens to.
struct WebPage : ::testing::Test {
    FakeBackend server;
    ViewerRig rig{server.BaseUrl()};
    ModelWebViewManager* page = nullptr;
    engine::WebView* view = nullptr;
    engine::Text* message = nullptr;
    DownloadedModelList* downloads = nullptr;
    EntryList list;
    engine::Button *home = nullptr, *back = nullptr, *forward = nullptr, *toggle = nullptr, *swap = nullptr,
                   *close = nullptr, *loadUrl = nullptr;
    engine::InputField* address = nullptr;

    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }

    void SetUp() override {
        // The pages must be served before the panel is built, because the page loads its start
        // address by itself once the app runs.
        server.On("GET", "/thirdsite.html", Reply::Text("<html>models</html>", "text/html"));
        server.On("GET", "/other.html", Reply::Text("<html>other</html>", "text/html"));
        engine::BuildScope scope;
        engine::GameObject* canvas = rig.found->gameObject()->transform()->parent()->gameObject();
        list = MakeEntryList(canvas, "DownloadedModelList");
        downloads = list.panel->AddComponent<DownloadedModelList>();
        downloads->itemPrefab = list.prefab;
        downloads->layoutGroup = list.content;
        downloads->_viewerUI = rig.viewer;
        downloads->_selectDialog = rig.dialog;
        // Hidden from the start, so that finding it active later proves a refresh by the page.
        list.panel->SetActive(false);

        engine::GameObject* panel = engine::GameObject::Create("WebViewPanel", canvas->transform());
        view = panel->AddComponent<engine::WebView>();
        page = panel->AddComponent<ModelWebViewManager>();
        // Has to be set before the first step, when the start page is loaded.
        page->HOME_URL = Url("/thirdsite.html");
        page->_webView = view;
        page->_viewerUI = rig.viewer;
        page->_loadingViewScript = rig.loading;
        page->_selectDialog = rig.dialog;
        page->downloadedModelList = downloads;
        page->messageText = message = Widget<engine::Text>(panel, "Message");
        page->homeBtn = home = Widget<engine::Button>(panel, "Home");
        page->backBtn = back = Widget<engine::Button>(panel, "Back");
        page->forwardBtn = forward = Widget<engine::Button>(panel, "Forward");
        page->messageBtn = toggle = Widget<engine::Button>(panel, "MessageBtn");
        page->switchBtn = swap = Widget<engine::Button>(panel, "Switch");
        page->closeBtn = close = Widget<engine::Button>(panel, "Close");
        page->loadUrlBtn = loadUrl = Widget<engine::Button>(panel, "LoadUrl");
        page->loadUrlInputField = address = Widget<engine::InputField>(panel, "Address");
    }

    // The start page has loaded and its address is the referrer of what follows.
    void WaitForHome() {
        // The referrer appears once the start page has loaded, so waiting for it also makes sure
        // that later downloads carry it.
        ASSERT_TRUE(rig.app.RunUntil([this] { return view->GetHeaderField("referer").has_value(); }));
        EXPECT_EQ(view->GetHeaderField("referer"), Url("/thirdsite.html"));
    }

    // Starts a download and waits for its started and finished events.
    void DownloadAndWait(const std::string& path) {
        view->Download(Url(path));
        ASSERT_TRUE(rig.app.RunUntil([this] { return rig.loadingShown(); }));
        EXPECT_EQ(rig.loading->textView->text, "模型下载中...");
        ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }));
    }
};

}  // namespace

TEST_F(WebPage, StartsAtHomeWithItsViewSettingsAndFollowsTheShowAndHideOfThePanel) {
    rig.app.Step(0.02);
    // Guards the range below, which would run past the end of a shorter list.
    ASSERT_GE(view->calls.size(), 6u);
    // Compares the first calls in order, the settings before the load. Calls made after these are
    // left open.
    EXPECT_EQ(std::vector<std::string>(view->calls.begin(), view->calls.begin() + 6),
              (std::vector<std::string>{"Show(false, 0, 0.400000)", "SetZoomEnabled(true)", "SetUseWideViewPort(true)",
                                        "SetLoadWithOverviewMode(true)", "SetHorizontalScrollBarEnabled(false)",
                                        "Load(" + Url("/thirdsite.html") + ")"}));
    WaitForHome();
    EXPECT_TRUE(view->isShown());

    // The two toggles: twice leaves it as it was.
    for (engine::Button* b : {toggle, swap}) {
        b->Click();
        EXPECT_FALSE(view->isShown());
        EXPECT_FALSE(page->isWebViewShow);
        b->Click();
        EXPECT_TRUE(view->isShown());
    }
    close->Click();
    EXPECT_FALSE(page->gameObject()->activeSelf());
    EXPECT_FALSE(view->isShown());
    // Showing the panel again brings the view back by itself, with the page it had before.
    page->gameObject()->SetActive(true);
    EXPECT_TRUE(view->isShown());
    EXPECT_EQ(view->url(), Url("/thirdsite.html"));  // the same page
}

// The history runs as follows: start page and other page, back to the first, then a load of the
// start page, which replaces the forward entry and leaves two entries. The buttons keep their
// state through that load and change with the next forward click.
TEST_F(WebPage, HistoryButtonsAreReEvaluatedOnlyAfterABackOrForwardStep) {
    rig.app.Step(0.02);
    address->SetText(Url("/other.html"));
    loadUrl->Click();
    EXPECT_EQ(view->url(), Url("/other.html"));
    back->Click();
    EXPECT_EQ(view->url(), Url("/thirdsite.html"));
    EXPECT_FALSE(back->interactable);
    EXPECT_TRUE(forward->interactable);
    home->Click();  // a load keeps the buttons as they are
    EXPECT_FALSE(back->interactable);
    EXPECT_EQ(view->history().size(), 2u);  // the forward entry is dropped by the new load
    // The position is already at the last entry. The click still evaluates the buttons anew: an
    // earlier entry exists, a later one does not.
    forward->Click();
    EXPECT_TRUE(back->interactable);
    EXPECT_FALSE(forward->interactable);

    // An empty address reloads the start page.
    address->SetText("");
    loadUrl->Click();
    EXPECT_EQ(view->url(), Url("/thirdsite.html"));
    // The address was the start page already, so the recorded call is what shows that a load took
    // place.
    EXPECT_EQ(view->calls.back(), "Load(" + Url("/thirdsite.html") + ")");
    // Lets the page requests still on their way finish before the fixture is taken down.
    ASSERT_TRUE(rig.app.RunUntil([this] { return view->pendingCount() == 0; }));
}

TEST_F(WebPage, ADownloadedZipOfARealModelLandsInTheDownloadFolderAndGoesToTheZipImport) {
    PARLORA_REQUIRE_FIXTURE(pmx, "models/small/bone_flag_test.pmx");
    const auto model = engine::File::ReadAllBytes(pmx);
    const std::string zip = rig.app.dataPath() + "/served.zip";
    // The model lies in a folder and has a blank in its name, both of which must survive the
    // download and the unpacking.
    testsupport::WriteZip(zip, {{"Model/Bone flag.pmx", std::string(model.begin(), model.end())}});
    const auto zipBytes = engine::File::ReadAllBytes(zip);
    server.On("GET", "/files/get", Reply::Bytes(std::string(zipBytes.begin(), zipBytes.end()), "application/zip")
                                       .Header("Content-Disposition", "attachment; filename=\"../model pack.zip\""));
    rig.app.Step(0.02);
    WaitForHome();

    DownloadAndWait("/files/get?id=7");
    // The slash in the sent name becomes an underscore, so "../model pack.zip" turns into one file
    // name inside the download folder.
    const std::string saved = GlobalNPCScript::GetDownloadDir() + "/.._model pack.zip";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(engine::File::ReadAllBytes(saved), zipBytes);
    // The download names the start page as its referrer, as a link clicked on that page would.
    EXPECT_EQ(server.Last("/files/get").Header("referer"), Url("/thirdsite.html"));
    EXPECT_EQ(rig.ToastCount("文件下载成功"), 1);
    EXPECT_EQ(message->text, "文件下载成功");
    // The download-folder list was refreshed with the new file.
    EXPECT_TRUE(list.panel->activeSelf());
    EXPECT_EQ(EntryTexts(list.content, list.prefab), std::vector<std::string>{".._model pack.zip"});

    ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->GetText(), "检测模型文件下载成功，是否直接替换当前模型？");
    // The dialog is shared by the question about replacing the model and the one about the code
    // page. Each time it opens, a step comes before the click.
    rig.app.Step(0.02);
    rig.dialog->confirmButton->Click();
    // The zip import asks for the code page, unpacks and fills the found models.
    ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
    rig.app.Step(0.02);
    rig.dialog->confirmButton->Click();
    ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.found->lastPaths.empty(); }, 30));
    ASSERT_EQ(rig.found->lastPaths.size(), 1u);
    // Only the end of the path is compared, since the folder it was unpacked into is not fixed
    // here.
    EXPECT_TRUE(rig.found->lastPaths[0].ends_with("/Model/Bone flag.pmx"));
    EXPECT_EQ(rig.found->lastModelType, 0);
}

TEST_F(WebPage, ARefusedDownloadOrAnotherEndingGivesItsTextAndLoadsNothing) {
    server.On("GET", "/files/missing.zip", Reply::Status(404));
    // The ending is compared as written: the upper-case one is turned down just like a text file.
    server.On("GET", "/files/MODEL.PMX", Reply::Bytes("pmx"));
    server.On("GET", "/files/readme.txt", Reply::Bytes("text"));
    rig.app.Step(0.02);
    WaitForHome();

    DownloadAndWait("/files/missing.zip");
    EXPECT_EQ(rig.ToastCount("下载文件失败"), 1);
    EXPECT_EQ(message->text, "检测到下载文件失败");
    // The body of an error reply must not be stored under the name of the file that was asked for.
    EXPECT_FALSE(fs::exists(GlobalNPCScript::GetDownloadDir() + "/missing.zip"));

    for (const char* name : {"MODEL.PMX", "readme.txt"}) {
        DownloadAndWait(std::string("/files/") + name);
        EXPECT_EQ(message->text, "检测到下载文件格式不支持模型加载");
        EXPECT_TRUE(fs::exists(GlobalNPCScript::GetDownloadDir() + "/" + name));  // kept on disk
    }
    // One toast for each of the two files. The checks that follow hold for both, as neither may
    // open the dialog.
    EXPECT_EQ(rig.ToastCount("检测到下载文件格式不支持模型加载"), 2);
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    EXPECT_FALSE(list.panel->activeSelf());  // the list is refreshed only for a model file

    server.Stop();
    DownloadAndWait("/files/missing.zip");
    // The count includes the 404 from above, so a lost connection is reported with the same toast.
    EXPECT_EQ(rig.ToastCount("下载文件失败"), 2);
}

TEST_F(WebPage, ADownloadedPmxGetsItsOwnFolderBeforeTheViewerCopiesItsFolder) {
    PARLORA_REQUIRE_FIXTURE(pmx, "models/small/bone_hierarchy_test.pmx");
    const auto model = engine::File::ReadAllBytes(pmx);
    server.On("GET", "/files/m.pmx", Reply::Bytes(std::string(model.begin(), model.end())));
    // An unrelated file in the download folder. The viewer copies the whole folder of a model, so
    // without a folder of its own the model would take this file along into the cache.
    engine::File::WriteAllText(GlobalNPCScript::GetDownloadDir() + "/earlier.zip", "an earlier download");
    rig.app.Step(0.02);
    WaitForHome();
    DownloadAndWait("/files/m.pmx");
    rig.app.Step(0.02);
    rig.dialog->confirmButton->Click();
    ASSERT_TRUE(rig.WaitForNewCurrent(nullptr, 30));
    // The cache names both folder and file by the hash of the model's bytes, giving
    // pmx-<md5>/<md5>.pmx.
    const std::string md5 = FileOperaUtil::CalculateMd5(model);
    std::vector<std::string> cached;
    for (const auto& e : fs::directory_iterator(ModelDir() + "/pmx-" + md5)) cached.push_back(e.path().filename().string());
    // Exactly one entry: the earlier archive did not come along.
    EXPECT_EQ(cached, std::vector<std::string>{md5 + ".pmx"});
}

// The header wins over the address, and filename* over filename. Percent codes are decoded before
// unsuitable characters become underscores, so %2Fetc%2Fpasswd gives _etc_passwd, and %2e%2e gives
// "..", which is replaced by "download". Unlike the model cache's name, the folder parts are kept
// within the name, not cut off.
TEST(WebViewFileName, IsOneSafeSegmentFromTheReplyOrTheAddress) {
    struct Case {
        std::string url;
        std::optional<std::string> disposition;
        std::string name;
    } cases[] = {
        {"http://h/a/b.zip?x=1#top", std::nullopt, "b.zip"},
        {"http://h/a/%E6%A8%A1%E5%9E%8B.pmx", std::nullopt, "模型.pmx"},
        {"http://h/a/x", "attachment; filename=\"../../evil.pmx\"", ".._.._evil.pmx"},
        {"http://h/a/x", "attachment; filename*=UTF-8''%E5%88%9D%E9%9F%B3.zip; filename=\"a.zip\"", "初音.zip"},
        {"http://h/a/x", "attachment; filename=a\\b.vrm", "a_b.vrm"},
        {"http://h/", std::nullopt, "download"},
        {"http://h", std::nullopt, "download"},
        {"http://h/a/%2e%2e", std::nullopt, "download"},
        {"http://h/a/%2Fetc%2Fpasswd", std::nullopt, "_etc_passwd"},
        {"http://h/a/x%0Ay.zip", std::nullopt, "x_y.zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::WebView::SafeFileName(c.url, c.disposition), c.name) << c.url;
}

TEST(WebViewDownloaderPage, LoadsWithTheRefererSettingAndShowsEachProgressEvent) {
    FakeBackend server;
    server.On("GET", "/thirdsite.html", Reply::Text("<html/>", "text/html"));
    server.On("GET", "/f/a.zip", Reply::Bytes("zip"));
    server.On("GET", "/f/gone.zip", Reply::Status(500));
    ViewerRig rig(server.BaseUrl());
    // A static setting read when the page starts its load, so it has to be in place before the app
    // first runs. It is cleared again below for the tests that follow.
    WebViewDownloader::s_RefererSite = "https://models.example/";
    engine::CanvasWebView* view = nullptr;
    WebViewDownloader* downloader = nullptr;
    {
        // The inner block ends the build scope before the app runs, with the fields already
        // assigned.
        engine::BuildScope scope;
        engine::GameObject* go = engine::GameObject::Create("WebViewDownloader");
        view = go->AddComponent<engine::CanvasWebView>();
        downloader = go->AddComponent<WebViewDownloader>();
        downloader->HOME_URL = server.BaseUrl() + "/thirdsite.html";
        downloader->_webViewPrefab = view;
        downloader->_loadingViewScript = rig.loading;
    }
    // Enabling downloads is the last of the three start calls, so once it is seen the whole list
    // can be compared.
    ASSERT_TRUE(rig.app.RunUntil([&] { return view->downloadsEnabled(); }));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"SetUserAgentMobile()",
                                                     "LoadUrl(" + downloader->HOME_URL + ", Referer: https://models.example/)",
                                                     "SetDownloadsEnabled(true)"}));
    // Waits for the request itself as well: the recorded call shows what was asked of the view,
    // the server shows that the referrer really arrived.
    ASSERT_TRUE(rig.app.RunUntil([&] { return server.Count("/thirdsite.html") == 1 && view->pendingCount() == 0; }));
    EXPECT_EQ(server.Last("/thirdsite.html").Header("Referer"), "https://models.example/");
    WebViewDownloader::s_RefererSite.clear();

    view->Download(server.BaseUrl() + "/f/a.zip");
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.loadingShown(); }));
    // Progress is a fraction shown as it is, so 1 stands for the whole file and 0.5 further down
    // for half of it.
    EXPECT_EQ(rig.loading->textView->text, "模型下载进度：1");
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.loadingShown(); }));
    EXPECT_EQ(rig.ToastCount("模型下载开始"), 1);
    EXPECT_EQ(rig.ToastCount("完成模型下载：" + GlobalNPCScript::GetDownloadDir() + "/a.zip"), 1);

    view->Download(server.BaseUrl() + "/f/gone.zip");
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.ToastCount("模型下载失败") == 1; }));
    // A failed download must take the loading view down too, or it would cover the page for good.
    EXPECT_FALSE(rig.loadingShown());

    // An event without data must be survived and reported with a toast of its own.
    downloader->OnDownloadProgressChanged(nullptr);
    EXPECT_EQ(rig.ToastCount("模型下载异常1001"), 1);
    // Built by hand, because a served file this small gives no dependable event in the middle of
    // its download.
    auto half = std::make_shared<engine::WebViewDownloadEventArgs>();
    half->type = engine::WebViewDownloadEventArgs::Type::Updated;
    half->progress = 0.5f;
    downloader->OnDownloadProgressChanged(half);
    EXPECT_EQ(rig.loading->textView->text, "模型下载进度：0.5");
}

// Here the file comes from an ordinary load of a typed address instead of a download call, and the
// page must treat it the same from the started event to the question about the model.
TEST_F(WebPage, AnAddressThatServesAFileIsDownloadedAndLeavesTheHistoryAsItWas) {
    server.On("GET", "/files/typed.vrm", Reply::Bytes("vrm bytes"));
    rig.app.Step(0.02);
    WaitForHome();
    address->SetText(Url("/files/typed.vrm"));
    loadUrl->Click();
    ASSERT_TRUE(rig.app.RunUntil([this] { return rig.loadingShown(); }));
    EXPECT_EQ(message->text, "模型下载中...文件名:typed.vrm");
    ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }));
    EXPECT_EQ(message->text, "文件下载成功");
    EXPECT_EQ(engine::File::ReadAllText(GlobalNPCScript::GetDownloadDir() + "/typed.vrm"), "vrm bytes");
    // The load turned into a download, so it adds no entry and the start page remains the current
    // one.
    EXPECT_EQ(view->history(), std::vector<std::string>{Url("/thirdsite.html")});
    EXPECT_EQ(view->url(), Url("/thirdsite.html"));
    // The bytes are no real model, so the question depends on the download and the file's ending,
    // not on its content.
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
}
