/*
 * Clicks through the ringtone panel with a fake speech server and a recording ringtone helper, and
 * reads the outcome from toasts, the dialog, the helper's records and the character's audio
 * source. The rig wires panel, hub and dialog by hand; a test then calls Start() before its first
 * click. Replies reach the panel through the static paths in ParloraSettings, while custom
 * sentences go through the server. Saving or setting a sound first opens the dialog, and the work
 * is done on its confirm button.
 */
#include "stage/RingToneScript.h"

#include <gtest/gtest.h>

#include "../chat/ChatRig.h"
#include "AudioWriter.h"
#include "chat/KivoTTS.h"
#include "engine/AudioSource.h"
#include "engine/File.h"
#include "engine/Path.h"
#include "engine/RingtoneHelper.h"
#include "engine/Scene.h"
#include "engine/Toast.h"
#include "shell/MD5Util.h"

namespace {

using engine::GameObject;

constexpr const char* kTts = "/api/front/ai/chat/tts";

// The order of the members matters: app is built from the server's address, so server must come
// first, and it is also destroyed after app.
struct Rig {
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    // Shared with the service registry, so a test can change permission or failCalls in mid-run
    // and the panel meets the change at its next helper call.
    std::shared_ptr<engine::IRingtoneHelper::Recording> helper = std::make_shared<engine::IRingtoneHelper::Recording>();
    ChatSample* hub = nullptr;
    RingToneScript* panel = nullptr;
    SelectDialog* dialog = nullptr;
    GameObject* npc = nullptr;
    std::map<std::string, engine::Button*> buttons;

    Rig() {
        engine::Services::Set<engine::IRingtoneHelper>(helper);
        engine::BuildScope scope;
        npc = env.npcs->Add("Mio", 7);
        env.npcs->current = npc;
        GameObject* agent = GameObject::Create("ChatAgent");
        hub = agent->AddComponent<ChatSample>();
        hub->m_ChatSettings.m_TextToSpeech = agent->AddComponent<KivoTTS>();
        hub->m_AudioSource = npc->GetComponent<engine::AudioSource>();
        GameObject* d = GameObject::Create("SelectDialog");
        dialog = d->AddComponent<SelectDialog>();
        dialog->confirmButton = GameObject::Create("Ok", d->transform())->AddComponent<engine::Button>();
        dialog->messageText = GameObject::Create("Msg", d->transform())->AddComponent<engine::Text>();
        GameObject* p = GameObject::Create("RingTonePanel");
        panel = p->AddComponent<RingToneScript>();
        panel->chatSample = hub;
        panel->selectDialog = dialog;
        // Puts the button in the map as well as handing it to the panel, so a click by name
        // presses the very button the panel holds.
        auto make = [&](const char* name) {
            auto* b = GameObject::Create(name, p->transform())->AddComponent<engine::Button>();
            buttons[name] = b;
            return b;
        };
        panel->_lastAudioReplayBtn = make("LastPlay");
        panel->_lastAudioDownBtn = make("LastDown");
        panel->_lastAudioRingtoneBtn = make("LastRing");
        panel->_lastAudioAlarmBtn = make("LastAlarm");
        panel->_lastAudioNotifyBtn = make("LastNotify");
        panel->_lastOpenFolderBtn = make("LastFolder");
        panel->_customAudioPlayBtn = make("CustomPlay");
        panel->_customAudioDownBtn = make("CustomDown");
        panel->_customAudioRingtoneBtn = make("CustomRing");
        panel->_customAudioAlarmBtn = make("CustomAlarm");
        panel->_customAudioNotifyBtn = make("CustomNotify");
        panel->_customOpenFolderBtn = make("CustomFolder");
        panel->_customInputField = GameObject::Create("Input", p->transform())->AddComponent<engine::InputField>();
        panel->_loadingView = GameObject::Create("Loading")->AddComponent<LoadingViewScript>();
    }
    // The dialog is hidden after the first frame, so a later activeSelf of true means that a click
    // has opened it.
    void Start() {
        app.Step(0.02);
        dialog->gameObject()->SetActive(false);
    }
    // at() throws on an unknown name, where operator[] would insert a null button.
    void Click(const char* name) { buttons.at(name)->Click(); }
    std::string Toast() const { return engine::Toast::Shown().empty() ? "" : engine::Toast::Shown().back(); }
    // Writes a spoken reply as the speech side does.
    std::string Reply(const std::string& name, double seconds) {
        const std::string path = engine::Path::Combine(app.dataPath(), name);
        engine::File::WriteAllBytes(path, EncodeToneMp3(seconds));
        return path;
    }
    bool Playing() { return npc->GetComponent<engine::AudioSource>()->isPlaying(); }
};

}  // namespace

TEST(RingTone, BeforeAnyReplyPlayAndTheSoundButtonsOnlyToast) {
    Rig rig;
    rig.Start();
    EXPECT_FALSE(rig.buttons["LastFolder"]->gameObject()->activeSelf());
    rig.Click("LastPlay");
    EXPECT_EQ(rig.Toast(), "当前未有对话语音，请至少对话过一次...");
    // These stop at the missing file before they reach the helper, which the empty call list below
    // confirms.
    for (const char* b : {"LastRing", "LastAlarm", "LastNotify"}) {
        rig.Click(b);
        EXPECT_EQ(rig.Toast(), "语音文件不存在，请检查是否未对话...") << b;
    }
    rig.Click("CustomPlay");
    EXPECT_EQ(rig.Toast(), "请输入自定义语音内容");
    EXPECT_TRUE(rig.helper->calls.empty());
}

TEST(RingTone, TheLastReplyPlaysIsKeptOnceAndIsSetPerTypeWithItsLabel) {
    Rig rig;
    rig.Start();
    ParloraSettings::sLastAudioTempPath = rig.Reply("lastaudiotemp.mp3", 0.5);
    rig.Click("LastPlay");
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing(); }));

    rig.Click("LastDown");
    EXPECT_EQ(rig.dialog->messageText->text, "是否下载当前语音到本地？");
    rig.dialog->confirmButton->Click();
    // The kept name is the character's name, a dash and the MD5 of the file's content. The same
    // reply therefore maps to the same file however often it is kept.
    const std::string kept = engine::Path::Combine(
        rig.app.dataPath(), "Mio-" + MD5Util::GetFileMD5(ParloraSettings::sLastAudioTempPath) + ".mp3");
    EXPECT_EQ(rig.Toast(), "已下载语音文件到：" + kept);
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());

    rig.Click("LastRing");  // no right yet: only the request
    EXPECT_EQ(rig.helper->permissionRequests, 1);
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    EXPECT_TRUE(rig.helper->sounds.empty());
    rig.helper->permission = true;
    struct Case { const char* button; int type; const char* label; };
    // The repeated LastRing at the end shows that setting a type a second time works and still
    // uses the same copy.
    for (const Case& c : {Case{"LastRing", 1, "来电"}, Case{"LastAlarm", 0, "闹钟"}, Case{"LastNotify", 2, "提示"},
                          Case{"LastRing", 1, "来电"}}) {
        rig.Click(c.button);
        EXPECT_EQ(rig.dialog->messageText->text, std::string("是否设置语音为 ") + c.label + " 铃声");
        rig.dialog->confirmButton->Click();
        EXPECT_EQ(rig.Toast(), "设置成功");
        EXPECT_EQ(rig.helper->sounds.back().type, c.type);
        EXPECT_EQ(rig.helper->sounds.back().filePath, kept);  // the same copy every time
    }
    // One temporary reply and one kept copy, after a download and four settings.
    EXPECT_EQ(engine::Directory::GetFiles(rig.app.dataPath(), ".mp3").size(), 2u);
    // A type outside 0 to 2 gets the label of type 0.
    EXPECT_EQ(RingToneScript::Label(7), "闹钟");
}

TEST(RingTone, FailingHelperCallsEndTheActionWithoutSuccess) {
    Rig rig;
    rig.Start();
    ParloraSettings::sLastAudioTempPath = rig.Reply("lastaudiotemp.mp3", 0.3);
    rig.helper->failCalls = true;
    rig.Click("LastAlarm");  // the permission check throws: no dialog
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    rig.helper->failCalls = false;
    rig.helper->permission = true;
    rig.Click("LastAlarm");
    // Turned on between the click and the confirm. The permission check has passed by then, so it
    // is the setting itself that fails.
    rig.helper->failCalls = true;
    rig.dialog->confirmButton->Click();
    EXPECT_NE(rig.Toast(), "设置成功");
    rig.helper->failCalls = false;
    // The helper works again here, so the file that was never written is what keeps success away.
    rig.panel->SetRingtone(engine::Path::Combine(rig.app.dataPath(), "gone.mp3"), 1);  // not set: no success
    EXPECT_NE(rig.Toast(), "设置成功");
}

TEST(RingTone, ACustomSentenceIsSynthesisedPlayedAndKeptAndAFailedOneNeverPlaysTheOld) {
    Rig rig;
    rig.server.On("POST", kTts, Reply::Bytes(AsString(EncodeToneMp3(0.6)), "audio/mpeg"));
    rig.Start();
    rig.panel->_customInputField->SetText("早上好");
    rig.Click("CustomPlay");
    EXPECT_TRUE(rig.panel->_loadingView->gameObject()->activeSelf());
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.Playing(); }));
    EXPECT_EQ(rig.server.Last(kTts).Json()->at("text"), "早上好");
    EXPECT_EQ(ParloraSettings::sCustomAudioTempPath, engine::Path::Combine(rig.app.dataPath(), "customaudiotemp.mp3"));
    EXPECT_FALSE(rig.panel->_loadingView->gameObject()->activeSelf());
    rig.Click("CustomDown");
    // rfind with position 0 can match at the start alone, so this is a prefix test that leaves the
    // hash open.
    EXPECT_EQ(rig.Toast().rfind("已下载语音文件到：" + rig.app.dataPath() + "/Mio-", 0), 0u);

    // The first sentence must be silent before the failures, or Playing() would still report it.
    rig.npc->GetComponent<engine::AudioSource>()->Stop();
    for (Reply down : {Reply::Status(500), Reply::Drop(), Reply::Bytes("", "audio/mpeg")}) {
        rig.server.On("POST", kTts, down);
        // All three failures show the same text, so a new toast is recognised by the count. The
        // text alone would also match the round before.
        const auto before = engine::Toast::Shown().size();
        rig.Click("CustomPlay");
        ASSERT_TRUE(rig.app.RunUntil([&] { return engine::Toast::Shown().size() > before; }));
        EXPECT_EQ(rig.Toast(), "当前未有自定义语音，请至少输入过一次自定义内容...");
        rig.app.RunFor(0.2);
        EXPECT_FALSE(rig.Playing());
        EXPECT_FALSE(rig.panel->_loadingView->gameObject()->activeSelf());
    }
}

TEST(RingToneHub, AWavFileDecodesAsWavAndTheKeptNameIsOneSafeSegment) {
    Rig rig;
    rig.Start();
    const std::string wav = engine::Path::Combine(rig.app.dataPath(), "lastaudiotemp.wav");
    engine::File::WriteAllBytes(wav, EncodeToneWav(0.5));
    std::shared_ptr<engine::AudioClip> clip;
    bool done = false;
    rig.hub->requestAudioClip("file://" + wav, [&](std::shared_ptr<engine::AudioClip> c) {
        clip = std::move(c);
        // Kept apart from clip, so a load that finishes with null fails on the clip check and is
        // not mistaken for a timeout.
        done = true;
    });
    ASSERT_TRUE(rig.app.RunUntil([&] { return done; }));
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);

    // Names with separators or parent steps. Joined as it stands, the first would climb two
    // folders, yet the copy has to land directly in the data folder.
    for (const char* name : {"../../etc/x", "a/b\\c", ".."}) {
        rig.env.npcs->properties[rig.npc].name = name;
        const std::string kept = rig.hub->getAudioClipFilePath(wav);
        ASSERT_FALSE(kept.empty()) << name;
        EXPECT_EQ(engine::Path::GetDirectoryName(kept), rig.app.dataPath()) << name;
        EXPECT_TRUE(engine::File::Exists(kept));
    }
}
