/*
 * Exercises the AI song panel with a fake server: the song list and its polling, playback, the
 * download buttons, and the generation of songs, lyrics and styles. Rig builds the panel by hand
 * under the object names that the script and tests look up, and leaves it closed. A test serves a
 * list, calls Open, and runs the app until entries, requests or toasts appear. Polling is checked
 * by letting the app's time run past the ten-second interval, so the durations passed to RunFor
 * and RunUntil are part of what is tested.
 */
#include "stage/AISongFunScript.h"

#include <gtest/gtest.h>

#include <atomic>

#include "../chat/ChatRig.h"
#include "AudioWriter.h"
#include "engine/Application.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Toast.h"
#include "engine/Window.h"
#include "shell/Response.h"

namespace {

using engine::GameObject;

constexpr const char* kList = "/api/front/ai/song/list";
constexpr const char* kFeed = "/api/front/ai/song/feed";
constexpr const char* kGen = "/api/front/ai/song/generate";
constexpr const char* kText = "/api/front/ai/song/text";

std::string Song(const std::string& sid, const std::string& status, const std::string& audio, const std::string& cover = "") {
    SongInfo s;
    s.sid = sid;
    s.title = "歌" + sid;
    s.tags = "pop";
    s.status = status;
    s.audio_url = audio;
    s.video_url = audio + ".mp4";
    s.image_url = cover;
    return engine::json::Write(s);
}

// The payload travels as text in message, so a song or a list is JSON inside a JSON string. Going
// through the JSON writer escapes the inner quotes; joining the strings by hand would break the
// reply.
std::string Envelope(int code, const std::string& message) {
    ResponseData r{code, message};
    return engine::json::Write(r);
}

struct Rig {
    // Must stay ahead of app, whose initialiser reads the server's address. Members are built in
    // the order they are declared.
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    AISongFunScript* panel = nullptr;
    MusicScript* music = nullptr;
    GameObject* list = nullptr;
    GameObject* item = nullptr;

    Rig() {
        engine::BuildScope scope;
        GameObject* p = GameObject::Create("AISongPanel");
        // Closed before the script is added, so that all the references below are set by the time
        // Open activates the panel.
        p->SetActive(false);
        panel = p->AddComponent<AISongFunScript>();
        GameObject* player = GameObject::Create("Music");
        music = player->AddComponent<MusicScript>();
        music->_musicAudioSource = player->AddComponent<engine::AudioSource>();
        panel->musicScript = music;
        panel->loadingView = GameObject::Create("Loading", p->transform());
        GameObject* form = GameObject::Create("Form", p->transform());
        // Field looks these inputs up by name, so the names here must match the strings that the
        // tests pass to it.
        for (const char* f : {"LyricsInputField", "StyleInputField", "TitleInputField"})
            GameObject::Create(f, form->transform())->AddComponent<engine::InputField>();
        panel->modelPanel = form;
        panel->genSongBtn = GameObject::Create("Gen", p->transform())->AddComponent<engine::Button>();
        panel->genLyricsBtn = GameObject::Create("Lyrics", p->transform())->AddComponent<engine::Button>();
        panel->genStyleBtn = GameObject::Create("Style", p->transform())->AddComponent<engine::Button>();
        panel->msgText = GameObject::Create("Msg", p->transform())->AddComponent<engine::Text>();
        list = GameObject::Create("List", p->transform());
        // The template for the entries lives inside the list that the entries are added to, which
        // is why Entries has to leave it out.
        item = GameObject::Create("SongItem", list->transform());
        item->AddComponent<engine::Image>();
        item->AddComponent<engine::Button>();
        item->AddComponent<SongItemInfo>();
        GameObject::Create("Title", GameObject::Create("SongInfo", item->transform())->transform())->AddComponent<engine::Text>();
        GameObject::Create("Tags", item->transform()->Find("SongInfo"))->AddComponent<engine::Text>();
        GameObject::Create("SongIcon", item->transform())->AddComponent<engine::Image>();
        GameObject::Create("SongItemLoading", item->transform());
        GameObject* fun = GameObject::Create("SongFunItem", item->transform());
        // The tests reach these buttons by path, such as SongFunItem/PlayButton, so renaming or
        // moving one breaks the lookup.
        for (const char* b : {"PlayButton", "DownAudioButton", "DownVideoButton", "DeleteButton"}) {
            GameObject* go = GameObject::Create(b, fun->transform());
            go->AddComponent<engine::Button>();
            go->AddComponent<engine::Image>();
        }
        panel->itemPrefab = item;
        panel->layoutGroup = list;
    }
    void Open() {
        panel->gameObject()->SetActive(true);
        app.Step(0.02);
    }
    // Collects the entries in child order, which the tests match to the order of the served songs.
    // The pointers are a snapshot: after the list is rebuilt, call this again.
    std::vector<GameObject*> Entries() {
        std::vector<GameObject*> out;
        for (int i = 0; i < list->transform()->childCount(); ++i)
            if (GameObject* c = list->transform()->GetChild(i)->gameObject(); c != item) out.push_back(c);
        return out;
    }
    static GameObject* At(GameObject* e, const char* path) { return e->transform()->Find(path)->gameObject(); }
    // Gives an empty string before the first toast, as back() on an empty vector is undefined.
    std::string Toast() const { return engine::Toast::Shown().empty() ? "" : engine::Toast::Shown().back(); }
    // Takes songs already joined by commas, without brackets. An empty string makes a valid empty
    // list.
    void ServeList(const std::string& songs) {
        server.On("GET", kList, Reply::Json(Envelope(200, R"({"songs":[)" + songs + "]}")));
    }
    engine::InputField* Field(const char* n) { return panel->Field(n); }
};

}  // namespace

TEST(AISong, APendingSongPollsEveryTenSecondsUntilCompleteAndAReadyOneShowsItsButtons) {
    Rig rig;
    std::atomic<int> polls{0};
    const std::string cover = rig.server.BaseUrl() + "/cover.png";
    // The second id holds the characters that separate query parameters. It reaches the handler
    // whole only if the client escapes it; sent raw, sid would end at "b".
    rig.ServeList(Song("a", "complete", rig.server.BaseUrl() + "/a.mp3") + "," + Song("b&c=d", "streaming", ""));
    rig.server.On("GET", kFeed, [&](const ReceivedRequest& r) {
        EXPECT_EQ(r.Query("sid"), "b&c=d");
        // Polls one and two answer "streaming" and the third "complete", so the entry has to
        // change after exactly three.
        const int n = ++polls;
        return Reply::Json(Envelope(200, Song("b&c=d", n < 3 ? "streaming" : "complete", "http://x/b.mp3", cover)));
    });
    rig.server.On("GET", "/cover.png", Reply::Status(404));
    rig.Open();
    // The first poll belongs to building the entry, so the ten-second interval is measured from
    // here.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Entries().size() == 2 && polls == 1; }));
    auto entries = rig.Entries();
    EXPECT_EQ(rig.At(entries[0], "SongInfo/Title")->GetComponent<engine::Text>()->text, "歌a");
    EXPECT_TRUE(rig.At(entries[0], "SongFunItem")->activeSelf());
    EXPECT_FALSE(rig.At(entries[0], "SongItemLoading")->activeSelf());
    EXPECT_TRUE(rig.At(entries[1], "SongItemLoading")->activeSelf());
    EXPECT_FALSE(rig.At(entries[1], "SongFunItem")->activeSelf());
    // A pending entry holds no song yet.
    EXPECT_FALSE(entries[1]->GetComponent<SongItemInfo>()->songInfo);
    // Brackets the interval: nothing new after 9.5 seconds, then the second poll within one more
    // second, so it falls between 9.5 and 10.5. The third is given 10.5 seconds after the second.
    rig.app.RunFor(9.5);
    EXPECT_EQ(polls, 1);
    ASSERT_TRUE(rig.app.RunUntil([&] { return polls == 2; }, 1.0));
    ASSERT_TRUE(rig.app.RunUntil([&] { return polls == 3; }, 10.5));
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.At(entries[1], "SongFunItem")->activeSelf(); }));
    EXPECT_FALSE(rig.At(entries[1], "SongItemLoading")->activeSelf());
    // Longer than one interval, so a poll still running after completion would raise the count to
    // 4.
    rig.app.RunFor(11);
    EXPECT_EQ(polls, 3);
    // A cover that does not load stays invisible.
    EXPECT_EQ(rig.At(entries[1], "SongIcon")->GetComponent<engine::Image>()->color.a, 0.0f);
    EXPECT_FALSE(rig.panel->loadingView->activeSelf());
}

TEST(AISong, ARebuiltListEndsTheOldEntriesPolls) {
    Rig rig;
    std::atomic<int> polls{0};
    rig.ServeList(Song("p", "queued", ""));
    rig.server.On("GET", kFeed, [&](const ReceivedRequest&) {
        ++polls;
        return Reply::Json(Envelope(200, Song("p", "queued", "")));
    });
    rig.Open();
    ASSERT_TRUE(rig.app.RunUntil([&] { return polls == 1; }));
    // The new reply has to be in place before the list is requested again; with no songs in it,
    // the rebuild removes the pending entry.
    rig.ServeList("");
    rig.panel->RequestSongList();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Entries().empty(); }));
    // Long enough for two more polls, at about 10 and 20 seconds, had the removed entry kept its
    // timer.
    rig.app.RunFor(25);
    EXPECT_EQ(polls, 1);
}

TEST(AISong, ANewPlayDropsTheOldDownloadAndOnlyTheSecondPlays) {
    Rig rig;
    const std::string base = rig.server.BaseUrl();
    // The tones differ in length so that the loaded clip can be told apart: 2 seconds for the slow
    // song, 1 for the fast one. The delay keeps the first download pending while the second
    // overtakes it.
    rig.server.On("GET", "/slow.mp3", Reply::Bytes(AsString(EncodeToneMp3(2.0)), "audio/mpeg").Delay(0.5));
    rig.server.On("GET", "/fast.mp3", Reply::Bytes(AsString(EncodeToneMp3(1.0)), "audio/mpeg"));
    rig.ServeList(Song("s", "complete", base + "/slow.mp3") + "," + Song("f", "complete", base + "/fast.mp3") + "," +
                  Song("x", "complete", base + "/missing.mp3"));
    rig.server.On("GET", "/missing.mp3", Reply::Status(404));
    rig.Open();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Entries().size() == 3; }));
    auto e = rig.Entries();
    // Clicking the entry and clicking its play button both start the song. The app is not run
    // between the two clicks, so the second lands before the first has an answer.
    e[0]->GetComponent<engine::Button>()->Click();
    rig.At(e[1], "SongFunItem/PlayButton")->GetComponent<engine::Button>()->Click();
    // Dark grey marks an entry that is not the current one, and black marks the current one. The
    // change shows at the click, before any audio has arrived.
    EXPECT_EQ(e[0]->GetComponent<engine::Image>()->color, engine::Color(0.19f, 0.19f, 0.19f, 1));
    EXPECT_EQ(e[1]->GetComponent<engine::Image>()->color, engine::Color(0, 0, 0, 1));
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.music->_musicAudioSource->isPlaying(); }));
    EXPECT_NEAR(rig.music->_musicAudioSource->clip->length(), 1.0f, 0.1f);
    rig.app.RunFor(1.0);  // the slow one's answer has long arrived
    EXPECT_NEAR(rig.music->_musicAudioSource->clip->length(), 1.0f, 0.1f);

    // A song that fails to load must give up its place: its entry turns grey again and no current
    // item is left.
    rig.At(e[2], "SongFunItem/PlayButton")->GetComponent<engine::Button>()->Click();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Toast() == "歌曲加载失败，请稍后再试"; }));
    EXPECT_EQ(e[2]->GetComponent<engine::Image>()->color, engine::Color(0.19f, 0.19f, 0.19f, 1));
    EXPECT_FALSE(rig.music->_currentItemObject);
}

TEST(AISong, TheDownloadButtonsCopyTheLinkAndOpenOnlyWebAddresses) {
    Rig rig;
    rig.ServeList(Song("a", "complete", "http://host/a.mp3") + "," + Song("b", "complete", "javascript:alert(1)"));
    rig.Open();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Entries().size() == 2; }));
    // Stands in for the browser and records the addresses; it must be set before the first
    // download click.
    auto browser = std::make_shared<engine::IBrowser::Recorder>();
    engine::Services::Set<engine::IBrowser>(browser);
    auto e = rig.Entries();
    rig.At(e[0], "SongFunItem/DownAudioButton")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(rig.Toast(), "链接已复制，正在打开浏览器下载");
    EXPECT_EQ(engine::Window::GetClipboardText(), "http://host/a.mp3");
    rig.At(e[1], "SongFunItem/DownAudioButton")->GetComponent<engine::Button>()->Click();
    // The link is copied whatever its scheme, but only the http one reaches the browser, so the
    // record below holds a single entry.
    EXPECT_EQ(engine::Window::GetClipboardText(), "javascript:alert(1)");
    EXPECT_EQ(browser->opened, std::vector<std::string>{"http://host/a.mp3"});
}

TEST(AISong, GenerateChecksItsFieldsAndEachFailureToasts) {
    Rig rig;
    rig.ServeList("");
    rig.Open();
    rig.app.RunFor(0.2);
    // The checks run in a fixed order: missing lyrics or style are reported first, then a missing
    // title. No request may leave until all three are filled.
    rig.panel->genSongBtn->Click();
    EXPECT_EQ(rig.Toast(), "请输入歌词和风格");
    rig.Field("LyricsInputField")->SetText("月光");
    rig.Field("StyleInputField")->SetText("民谣");
    rig.panel->genSongBtn->Click();
    EXPECT_EQ(rig.Toast(), "请输入歌名");
    EXPECT_EQ(rig.server.Count(kGen), 0);
    rig.Field("TitleInputField")->SetText("夜");
    rig.server.On("POST", kGen, Reply::Json(Envelope(200, "ok")));
    // Read just before the click, so the wait below sees the one list request that a successful
    // generation triggers.
    const int lists = rig.server.Count(kList);
    rig.panel->genSongBtn->Click();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(kList) == lists + 1; }));
    auto body = *rig.server.Last(kGen).Json();
    EXPECT_EQ(body.at("prompt"), "月光");
    EXPECT_EQ(body.at("tags"), "民谣");
    EXPECT_EQ(body.at("title"), "夜");

    // The toast depends on where the request fails. An HTTP error quotes the status line and a
    // refusing code quotes the server's message, while broken JSON and an empty body give no
    // reason at all.
    struct Case { Reply reply; std::string toast; };
    std::vector<Case> cases;
    cases.push_back({Reply::Status(500), "生成歌曲失败，原因：HTTP/1.1 500 Internal Server Error，请稍后再试"});
    cases.push_back({Reply::Json("{oops"), "生成歌曲失败，请稍后再试"});
    cases.push_back({Reply::Json(Envelope(400, "额度不足")), "生成歌曲失败，原因：额度不足，请稍后再试"});
    cases.push_back({Reply::Text(""), "生成歌曲失败，请稍后再试"});
    for (Case& c : cases) {
        rig.server.On("POST", kGen, c.reply);
        // Two rows expect the same text, so the wait is for a longer toast list and not for the
        // text. An old toast cannot end it early.
        const auto before = engine::Toast::Shown().size();
        rig.panel->genSongBtn->Click();
        ASSERT_TRUE(rig.app.RunUntil([&] { return engine::Toast::Shown().size() > before; }));
        EXPECT_EQ(rig.Toast(), c.toast);
        rig.app.RunFor(0.1);
        EXPECT_FALSE(rig.panel->loadingView->activeSelf());
    }
    // No reply comes here, so only the start of the toast is fixed and the reason is left open.
    // The loading view must be gone as well, or the panel would stay covered.
    rig.server.On("POST", kGen, Reply::Drop());
    rig.panel->genSongBtn->Click();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Toast().rfind("生成歌曲失败，原因：", 0) == 0 && !rig.panel->loadingView->activeSelf(); }));
}

TEST(AISong, LyricsAndStyleTextsReplaceTheirFields) {
    Rig rig;
    rig.ServeList("");
    rig.Open();
    rig.Field("LyricsInputField")->SetText("海");
    // Answers by the type sent: 0 gets lyrics and anything else a style. A button that sent the
    // wrong type would put the wrong text into its field.
    rig.server.On("POST", kText, [](const ReceivedRequest& r) {
        const int type = r.Json()->at("type");
        return Reply::Json(Envelope(200, type == 0 ? "海浪的歌词" : "轻快"));
    });
    rig.panel->genLyricsBtn->Click();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Field("LyricsInputField")->text() == "海浪的歌词"; }));
    auto body = *rig.server.Last(kText).Json();
    // The prompt is what the lyrics field held at the click, before the reply replaced it.
    EXPECT_EQ(body.at("prompt"), "海");
    EXPECT_EQ(body.at("language"), 0);
    rig.panel->genStyleBtn->Click();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Field("StyleInputField")->text() == "轻快"; }));
    rig.server.On("POST", kText, Reply::Json(Envelope(500, "忙")));
    rig.panel->genStyleBtn->Click();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Toast() == "生成文本失败，原因：忙，请稍后再试"; }));
    // A refused request only toasts; the style from the earlier success stays in the field.
    EXPECT_EQ(rig.Field("StyleInputField")->text(), "轻快");
}
