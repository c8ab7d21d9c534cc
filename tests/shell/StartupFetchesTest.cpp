/*
 * Follows the shell's start-up fetches for feature flags, upgrade and news from the request to the
 * dialogs, toasts and stored values they lead to. Build wires a small scene; as the app runs,
 * FunController posts for the flags and switches on AppUpgradeScript unless the channel is "tap",
 * while AppNewsScript fetches whenever its object is shown. A test that needs its own reply sets
 * it before the fetch goes out, then waits on the server's request count or the log. Replies are
 * kept in static ParloraSettings members, which the fixture clears so that tests do not see each
 * other's. Version comparison and size formatting are checked directly, without a scene.
 */
#include <engine/Application.h>
#include <engine/Debug.h>
#include <engine/PlayerPrefs.h>
#include <engine/Scene.h>
#include <engine/SceneManager.h>
#include <engine/Toast.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "FakeBackend.h"
#include "ShellRig.h"
#include "TestApp.h"
#include "shell/AppNewsScript.h"
#include "shell/AppUpgradeScript.h"
#include "shell/FunController.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"

using namespace engine;

namespace {

const std::string kFun = "/api/front/app/info/fun";
const std::string kUpgrade = "/api/front/ai/app/upgrade";
const std::string kNews = "/api/front/app/info/news";

// Both arguments are pasted into the JSON text without escaping, so they must not contain quotes
// or backslashes.
std::string UpgradeReply(const std::string& version, const std::string& url = "https://dl.example.org/app.apk") {
    return R"({"versionCode":12,"isForceUpdate":1,"versionName":")" + version + R"(","downtype":1,"downurl":")" +
           url + R"(","updateLog":"修复问题","size":"5242880"})";
}

class StartupFetches : public ::testing::Test {
protected:
    // The start-up replies are process-wide: leave none behind for later tests.
    ~StartupFetches() override {
        ParloraSettings::appInfoResponse.reset();
        ParloraSettings::appNewsResponse.reset();
        ParloraSettings::appFunResponse.reset();
        // Version and platform are process-wide too. Restoring them here also covers a test that a
        // failed ASSERT ends before its own clean-up.
        Application::SetVersion("1.0");
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    }
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    LogCapture log;
    // These point into the scene and own nothing. Build replaces the objects and sets the pointers
    // again, so a copy taken before a second Build is stale.
    FunController* fun = nullptr;
    AppUpgradeScript* upgrade = nullptr;
    SelectDialog* upgradeDialog = nullptr;
    AppNewsScript* news = nullptr;
    SelectDialog* newsDialog = nullptr;
    GameObject* dot = nullptr;
    Text* tips = nullptr;

    StartupFetches() {
        ParloraSettings::appFunResponse.reset();
        ParloraSettings::appNewsResponse.reset();
        Application::SetVersion("1.0.9");
        PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
        server.On("POST", kFun, Reply::Json(R"({"npc_pub":"1","blive":"0","music":"1","space3d":"0"})"));
        // The default reply offers the version that is already installed, so the upgrade dialog
        // stays hidden unless a test sets another one.
        server.On("GET", kUpgrade, Reply::Json(UpgradeReply("1.0.9")));
        server.On("GET", kNews, Reply::Json(R"({"ver":"1","tips":"新活动","msg":"去看看？","url":"https://news.example.org/1"})"));
    }

    // The main scene's pieces; `channel` is the build's store channel.
    void Build(const std::string& channel = ParloraSettings::CHANNEL) {
        // The builder is empty because loading the scene only clears the stage; the pieces are
        // added below.
        SceneManager::RegisterBuilder("Scenes/ShellTest", [](Scene&) {});
        app.LoadScene("Scenes/ShellTest");  // drops the objects of an earlier build
        // MakeSelectDialog has to run inside a BuildScope. This one lasts to the end of Build,
        // past the last field that is wired.
        BuildScope scope;
        auto* chat = GameObject::Create("GlobalChat");
        upgrade = chat->AddComponent<AppUpgradeScript>();
        upgrade->SetEnabled(false);  // the flags switch it on
        upgradeDialog = MakeSelectDialog();
        upgrade->selectDialog = upgradeDialog;
        fun = GameObject::Create("FunController")->AddComponent<FunController>();
        fun->globalChatObject = chat;
        fun->channel = channel;

        auto* button = GameObject::Create("NewsButton");
        button->AddComponent<Button>();
        news = button->AddComponent<AppNewsScript>();
        newsDialog = MakeSelectDialog();
        news->selectDialog = newsDialog;
        dot = GameObject::Create("Dot", button->transform());
        dot->SetActive(false);
        news->tipsImage = dot;
        tips = AddChild<Text>(button, "Tips");
        news->tipsText = tips;
    }
    // The count is the total since the server started, not the new requests, so a test that builds
    // repeatedly passes its earlier count plus one. After the request is seen, 0.3 seconds more
    // let the reply be handled; if it never comes, && skips that and the result is false.
    bool Settled(const std::string& path, int count = 1) {
        return app.RunUntil([&] { return server.Count(path) >= count; }) && (app.RunFor(0.3), true);
    }
    void RunAll() {
        ASSERT_TRUE(Settled(kFun));
        ASSERT_TRUE(Settled(kNews));
        ASSERT_TRUE(Settled(kUpgrade));
    }
};

}  // namespace

TEST_F(StartupFetches, EachFetchGoesOutOnceAsTheServerExpects) {
    Build();
    RunAll();
    const auto flags = server.Last(kFun);
    EXPECT_EQ(flags.method, "POST");
    EXPECT_EQ(flags.body, R"({"ch":""})");
    EXPECT_EQ(flags.Header("Content-Type"), "application/json");
    EXPECT_EQ(flags.Header("Authori-zation"), "tok");
    ASSERT_TRUE(ParloraSettings::appFunResponse);
    EXPECT_EQ(ParloraSettings::appFunResponse->music, "1");

    // A token is stored, yet only the flags request carries it; the upgrade and news requests go
    // out without.
    EXPECT_EQ(server.Last(kUpgrade).queryString, "plat=pc");
    EXPECT_FALSE(server.Last(kUpgrade).Header("Authori-zation"));
    EXPECT_FALSE(server.Last(kNews).Header("Authori-zation"));
    // Settled accepts any count from 1 up, so these exact counts are what catches a doubled fetch.
    EXPECT_EQ(server.Count(kFun), 1);
    EXPECT_EQ(server.Count(kUpgrade), 1);
    EXPECT_EQ(server.Count(kNews), 1);
    EXPECT_EQ(log.Count("jsonPayload={\"ch\":\"\"}"), 1);
}

TEST_F(StartupFetches, OnAndroidTheUpgradeCheckAsksForTheAndroidBuild) {
    // Must be set before the app runs, as the query is made from the platform at that time:
    // "plat=android" here, "plat=pc" on the Linux player.
    Application::SetPlatform(RuntimePlatform::Android);
    Build();
    ASSERT_TRUE(Settled(kUpgrade));
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(server.Last(kUpgrade).queryString, "plat=android");
}

TEST_F(StartupFetches, TheTapChannelSkipsOnlyTheUpgradeCheck) {
    Build("tap");
    ASSERT_TRUE(Settled(kFun));
    ASSERT_TRUE(Settled(kNews));
    // A request that should not happen cannot be waited for, so the app runs a second longer to
    // give one the chance to show up.
    app.RunFor(1.0);
    EXPECT_EQ(server.Count(kUpgrade), 0);
    EXPECT_FALSE(upgrade->enabled());
    EXPECT_TRUE(ParloraSettings::appFunResponse);
}

TEST_F(StartupFetches, UpgradeDialogOnlyForANewerServerVersion) {
    struct Case {
        const char* name;
        // Here app is the installed version, not the fixture's TestApp.
        std::string app, reply;
        bool dialog;
    } cases[] = {
        {"1.0.10 over 1.0.9: parts compare as numbers", "1.0.9", UpgradeReply("1.0.10"), true},
        {"1.1 against 1.1.3: extra app parts are not looked at", "1.1.3", UpgradeReply("1.1"), false},
        {"1.0.9.1 against 1.0.9: a missing part counts as 0", "1.0.9", UpgradeReply("1.0.9.1"), true},
        {"equal", "1.0.9", UpgradeReply("1.0.9"), false},
        {"older", "1.0.9", UpgradeReply("0.9.20"), false},
        {"empty reply", "1.0.9", "", false},
        {"white space", "1.0.9", " \n ", false},
        {"a part that is no number", "1.0.9", UpgradeReply("1.0.x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application::SetVersion(c.app);
        // One server serves all the cases and its count runs on, so each case waits for one
        // request more than before.
        const int before = server.Count(kUpgrade);
        server.On("GET", kUpgrade, Reply::Json(c.reply));
        Build();
        ASSERT_TRUE(Settled(kUpgrade, before + 1));
        EXPECT_EQ(Shown(upgradeDialog), c.dialog);
        if (c.dialog) {
            EXPECT_TRUE(upgrade->isForceUpdate);
            EXPECT_EQ(upgrade->downloadURL, "https://dl.example.org/app.apk");
        }
    }
    // The log is not cleared between cases, so a single error in total also shows that the empty
    // and white-space replies are passed over without one.
    EXPECT_EQ(log.Count(LogType::Error), 1);  // the part that is no number
    EXPECT_TRUE(log.Contains("version part is not a number: 1.0.x"));
}

TEST_F(StartupFetches, UpgradeDialogTextAndButtons) {
    server.On("GET", kUpgrade, Reply::Json(UpgradeReply("1.0.10")));
    Build();
    ASSERT_TRUE(Settled(kUpgrade));
    ASSERT_TRUE(Shown(upgradeDialog));
    // The size arrives as a count of bytes: 5242880 / 1024 / 1024 = 5, hence "5 MB".
    EXPECT_EQ(upgradeDialog->GetText(), "检测到新版本: 1.0.10\n更新日志: \n修复问题\n大小: 5 MB\n");

    ClickConfirm(app.player(), upgradeDialog);
    EXPECT_EQ(OpenedUrls(), std::vector<std::string>{"https://dl.example.org/app.apk"});
    EXPECT_TRUE(Shown(upgradeDialog));  // confirm leaves it open
    ClickCancel(app.player(), upgradeDialog);
    EXPECT_FALSE(Shown(upgradeDialog));
}

TEST_F(StartupFetches, ADownloadAddressThatIsNoWebAddressIsNotOpened) {
    server.On("GET", kUpgrade, Reply::Json(UpgradeReply("2.0", "file:///data/evil.sh")));
    Build();
    ASSERT_TRUE(Settled(kUpgrade));
    ASSERT_TRUE(Shown(upgradeDialog));
    ClickConfirm(app.player(), upgradeDialog);
    // The address is judged when the user confirms, not when the reply arrives: the dialog still
    // opens, and the refused address goes to the log.
    EXPECT_TRUE(OpenedUrls().empty());
    EXPECT_TRUE(log.Contains("file:///data/evil.sh"));
}

// The result is 1, 0 or -1 for the first version against the second, and the first one sets how
// many parts are compared. "1.1" against "1.1.3" stops after two equal parts and gives 0, while
// "1.2.1" against "1.2" compares 1 with a missing part taken as 0 and gives 1. The order of the
// arguments therefore matters: the server's version goes first.
TEST(AppUpgrade, CompareVersionBySemantic) {
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"1.0.10", "1.0.9", 1}, {"1.0.9", "1.0.10", -1}, {"1.1", "1.1.3", 0}, {"1.2.0", "1.2", 0},
        {"1.2.1", "1.2", 1},    {"2", "10", -1},         {"1.0", "1.0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(AppUpgradeScript::CompareVersionBySemantic(c.a, c.b), c.expected) << c.a << " " << c.b;
    // A part must be plain digits: an empty part, a letter or a sign throws, in either argument,
    // instead of counting as 0. Callers have to catch this.
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"1.a", "1.0"}, {"1..2", "1.0.2"}, {"", "1"}, {"1.0", "1.x"}, {"1.+2", "1.2"}})
        EXPECT_THROW(AppUpgradeScript::CompareVersionBySemantic(a, b), std::invalid_argument) << a << " " << b;
}

// The size is divided by 1024 and the remainder dropped, so 1536 gives "1 KB" and not 1.5 or 2.
// Text that is not wholly a number comes back unchanged.
TEST(AppUpgrade, FormatSize) {
    struct Case {
        const char *size, *expected;
    } cases[] = {
        {"0", "0 B"},
        {"1023", "1023 B"},
        {"1024", "1 KB"},
        {"1536", "1 KB"},
        {"5242880", "5 MB"},
        {"1073741824", "1 GB"},
        {"1125899906842624", "1024 TB"},  // TB is the last unit
        {"12abc", "12abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppUpgradeScript::FormatSize(c.size), c.expected) << c.size;
}

TEST_F(StartupFetches, NewsDotFollowsTheStoredVersion) {
    struct Case {
        const char* name;
        int stored;  // -1: none stored
        std::string ver;
        bool dotBefore, dotAfter;
    } cases[] = {
        {"first news ever", -1, "1", false, true},
        {"stored 0, ver 1", 0, "1", false, true},
        {"equal version", 3, "3", true, false},
        {"stored is newer", 5, "3", true, false},
        {"ver is no number", 0, "x", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored < 0) PlayerPrefs::DeleteKey(GlobalConstants::KEY_APP_NEWS_VERSION);
        else PlayerPrefs::SetInt(GlobalConstants::KEY_APP_NEWS_VERSION, c.stored);
        server.On("GET", kNews, Reply::Json(R"({"ver":")" + c.ver + R"(","tips":"新活动","url":"https://n.example.org"})"));
        const int before = server.Count(kNews);
        Build();
        // Set after Build and before the app runs. Where the version can be read, the dot starts
        // in the opposite state, so the reply itself has to change it.
        dot->SetActive(c.dotBefore);
        ASSERT_TRUE(Settled(kNews, before + 1));
        EXPECT_EQ(dot->activeSelf(), c.dotAfter);
        // The text is taken over in every case, even when the version cannot be read.
        EXPECT_EQ(tips->text, "新活动");
    }
    // Two cases log this line because a missing stored version reads as 0, the same as a stored 0.
    EXPECT_EQ(log.Count("requestAppNews has news. version=0,newVersion=1"), 2);
    EXPECT_EQ(log.Count("requestAppNews Error parsing version number"), 1);
}

TEST_F(StartupFetches, NewsIsFetchedOnEveryShowAndOpenedAfterConfirm) {
    const std::string body = R"({"ver":"1","tips":"新活动","msg":"去看看？","url":"https://news.example.org/1"})";
    server.On("GET", kNews, Reply::Json(body).Delay(0.3));  // answered only after the click below
    Build();
    // Long enough for the script to start, yet far shorter than the 0.3 seconds the reply takes.
    app.Step(0.001);
    news->gameObject()->GetComponent<Button>()->Click();  // before the news arrived
    EXPECT_EQ(Toast::Last(), "未请求到服务端数据，请稍后再试...");
    ASSERT_TRUE(app.RunUntil([&] { return dot->activeSelf(); }));
    // Drops the delay, so the second fetch is answered within the time that Settled allows.
    server.On("GET", kNews, Reply::Json(body));

    // Hiding and showing the object counts as a new show and sends a second request, hence the
    // total of 2 below.
    news->gameObject()->SetActive(false);
    news->gameObject()->SetActive(true);
    ASSERT_TRUE(Settled(kNews, 2));

    news->gameObject()->GetComponent<Button>()->Click();
    ASSERT_TRUE(Shown(newsDialog));
    EXPECT_EQ(newsDialog->GetText(), "去看看？");
    ClickConfirm(app.player(), newsDialog);
    // Confirming stores the version as a number, opens the address, closes the dialog and clears
    // the dot. The upgrade dialog, by contrast, stays open after its confirm.
    EXPECT_EQ(PlayerPrefs::GetInt(GlobalConstants::KEY_APP_NEWS_VERSION), 1);
    EXPECT_EQ(OpenedUrls(), std::vector<std::string>{"https://news.example.org/1"});
    EXPECT_FALSE(Shown(newsDialog));
    EXPECT_FALSE(dot->activeSelf());
}

TEST_F(StartupFetches, NewsWithoutAnAddressIsNotOffered) {
    // The reply has a version and a message but no url, and a click is then answered as if no news
    // had arrived.
    server.On("GET", kNews, Reply::Json(R"({"ver":"1","msg":"m"})"));
    Build();
    ASSERT_TRUE(Settled(kNews));
    news->gameObject()->GetComponent<Button>()->Click();
    EXPECT_FALSE(Shown(newsDialog));
    EXPECT_EQ(Toast::Last(), "未请求到服务端数据，请稍后再试...");
}

TEST_F(StartupFetches, AFailedFetchIsLoggedAndChangesNothing) {
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        {"HTTP 500", Reply::Json(R"({"ver":"9"})", 500)},
        {"broken JSON", Reply::Json("{\"ver\":")},
        {"empty", Reply::Json("")},
        {"dropped", Reply::Drop()},
        {"timed out", Reply::NeverAnswer()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Values from an earlier success are put in place, so a failed fetch that cleared or
        // overwrote them would show. The initialisers go by position: npc_pub is the first flag
        // and tips the third news member.
        ParloraSettings::appFunResponse = AppFunResponse{"held", "", "", ""};
        ParloraSettings::appNewsResponse = AppNewsResponse{"4", "", "held", "", "https://held.example.org"};
        for (const std::string& path : {kFun, kUpgrade, kNews}) server.On(path == kFun ? "POST" : "GET", path, c.reply);
        const int before = server.Count(kNews);
        // Cleared for each case, or the waits below would be met by lines from the case before.
        log.Clear();
        Build();
        tips->text = "shown";
        dot->SetActive(true);
        // Waits for log lines instead of Settled because a request that is never answered ends
        // only by its own timeout; the limit of 40 leaves room for that.
        ASSERT_TRUE(app.RunUntil(
            [&] {
                return log.Contains("requestAppFun request.downloadHandler.text: ") &&
                       log.Contains("requestAppNews request.downloadHandler.text: ") &&
                       (log.Contains("Update check failed") || log.Contains("CheckUpdate webRequest.result"));
            },
            40));
        // Exactly one more request: a failed news fetch is not repeated.
        EXPECT_EQ(server.Count(kNews), before + 1);
        EXPECT_TRUE(log.Contains("requestAppFun Request failed: ") || log.Contains("requestAppFun Error parsing"));
        EXPECT_TRUE(log.Contains("requestAppNews Request failed: ") || log.Contains("requestAppNews Error parsing"));
        EXPECT_EQ(ParloraSettings::appFunResponse->npc_pub, "held");
        EXPECT_EQ(ParloraSettings::appNewsResponse->tips, "held");
        EXPECT_EQ(tips->text, "shown");
        EXPECT_TRUE(dot->activeSelf());
        EXPECT_FALSE(Shown(upgradeDialog));
        // Failures at start-up go to the log only; the user sees neither a toast nor a dialog.
        EXPECT_TRUE(Toast::Shown().empty());
    }
}

TEST_F(StartupFetches, WithTheServerDownEveryFetchOnlyLogs) {
    server.Stop();
    Build();
    // A stopped server counts no requests, so the wait goes by errors, one from each of the three
    // fetches. The upgrade check is among them, so it runs even when the flags could not be
    // fetched.
    ASSERT_TRUE(app.RunUntil([&] { return log.Count(LogType::Error) >= 3; }, 20));
    EXPECT_EQ(log.CountContaining("requestAppFun Request failed: "), 1);
    EXPECT_EQ(log.CountContaining("requestAppNews Request failed: "), 1);
    EXPECT_EQ(log.CountContaining("Update check failed: "), 1);
    // Nothing was held beforehand, so after a failure both stay empty, and code that reads them
    // must allow for that.
    EXPECT_FALSE(ParloraSettings::appFunResponse);
    EXPECT_FALSE(ParloraSettings::appNewsResponse);
    EXPECT_TRUE(Toast::Shown().empty());
}
