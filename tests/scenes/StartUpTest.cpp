// The main road from the login scene to the first character on stage, against the fake back-end.
#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Permission.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"
#include "shell/LoadingViewScript.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

// Follows start-up from the login scene to the characters on stage, with the fake back-end
// scripted per test. The helpers build reply bodies for the character list, a single record and a
// chat answer; the StartUp fixture resets static state, installs default replies and reads back
// what the app has sent. Tests set preferences and replies first, then load a scene, since loading
// is what sets off the requests. They wait on request counts or on StartUpEnded before checking
// the characters, toasts and saved keys.
const char* kUser = "/api/front/user";
const char* kSendCode = "/api/front/phone/sendCode";
const char* kLogin = "/api/front/login/mobile";
const char* kList = "/api/front/v2/user/npc/simpleList";
const char* kInfo = "/api/front/user/npc/getinfo";
const char* kText = "/api/front/ai/chat/text";
const char* kAvatar = "/api/front/user/npc/avatar/get";

// One element of the list reply. The default modelpath of "0" gives the character no model file of
// its own, so tests here need not serve a download.
std::string Entry(int id, const std::string& name, const std::string& modelpath = "0") {
    engine::json::Value e = {{"npcId", id},        {"name", name},       {"sex", 0},       {"modify", 0},
                             {"pos", ""},          {"imagepath", "/a/" + std::to_string(id) + ".png"},
                             {"modelpath", modelpath}, {"voiceid", 3}, {"favorPercent", 40}, {"stickie", 0}};
    return engine::json::Dump(e);
}

// Wraps entries in a one-page list reply. The entries are already serialised, so they are joined
// as text; total follows their number, and an empty vector gives "total":0 and "list":[].
std::string Page(const std::vector<std::string>& entries) {
    std::string list;
    // The comma goes before each entry but the first, so there is none at the end, which JSON
    // would not allow.
    for (const auto& e : entries) list += (list.empty() ? "" : ",") + e;
    return R"({"code":200,"message":"","data":{"page":1,"limit":20,"totalPage":1,"total":)" +
           std::to_string(entries.size()) + R"(,"list":[)" + list + "]}}";
}

// The record reply: the Npc document inside message.
std::string Record(int id, const std::string& name) {
    engine::json::Value npc = {{"npcId", id}, {"name", name}, {"sex", 0}, {"modelpath", "0"}, {"calluser", "你"}};
    // The inner document is dumped to a string first, so the client has to parse twice: once for
    // the envelope, once for message.
    engine::json::Value envelope = {{"code", 200}, {"message", engine::json::Dump(npc)}, {"data", ""}};
    return engine::json::Dump(envelope);
}

// A chat answer in the same double wrapping as Record: the document with answer and emo is a
// string inside message.
std::string LlmReply(const std::string& answer) {
    engine::json::Value doc = {{"answer", answer}, {"emo", 10}, {"mode", 0}, {"isGroup", 0}};
    engine::json::Value envelope = {{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}};
    return engine::json::Dump(envelope);
}

class StartUp : public ::testing::Test {
protected:
    // Declared before app on purpose. Members are built in order, so the server has an address
    // when app asks for it, and it outlives app on the way down.
    FakeBackend server;
    TestApp app{server.BaseUrl()};

    void SetUp() override {
        // The characters on stage are held in statics, which survive from one test to the next.
        GlobalNPCScript::ResetStatics();
        ChatPanelScipt::isChatVoiceEnable = false;  // replies are typed, not spoken
        Scenes::RegisterScenes();
        server.On("GET", "/api/front/app/info/agreement", Reply::Json(R"({"code":200,"message":"{}","data":""})"));
        server.On("POST", kText, Reply::Json(LlmReply("你好")));
        // No avatar is available by default; start-up has to get by without one.
        server.On("POST", kAvatar, Reply::Status(404));
    }

    GlobalNPCScript* Manager() const { return app.Find<GlobalNPCScript>("GlobalNPCScript"); }
    ChatSample* Hub() const { return app.Find<ChatSample>("ChatAgent"); }
    GameObject* LoadingView() const { return app.Find("Canvas/LoadingView"); }
    bool MainSceneLoaded() const {
        auto* scene = engine::SceneManager::GetActiveScene();
        return scene && scene->path() == Scenes::kSampleScene;
    }
    // The query of each chat request so far, in the order the server received them. Types gives
    // the matching type numbers, so index 1 in both means the same request.
    std::vector<std::string> Queries() const {
        std::vector<std::string> out;
        for (const auto& r : server.Requests(kText)) out.push_back((*r.Json())["query"].get<std::string>());
        return out;
    }
    std::vector<int> Types() const {
        std::vector<int> out;
        for (const auto& r : server.Requests(kText)) out.push_back((*r.Json())["type"].get<int>());
        return out;
    }
    // Start-up has ended when the loading view is gone and the extra slots are no longer filled.
    bool StartUpEnded() const { return LoadingView() && !LoadingView()->activeSelf() && !GlobalNPCScript::isExNpcAdding; }
};

}  // namespace

// Goes through the whole login form: code request, countdown, login, saved account and change of
// scene.
TEST_F(StartUp, SignInWithAnSmsCodeThenTheMainSceneReplacesTheLoginScene) {
    server.On("POST", kSendCode, Reply::Json(R"({"code":201,"message":"ok"})"));
    server.On("POST", kLogin, Reply::Json(R"({"code":200,"message":"","data":{"token":"tok-1","uid":5,"nikeName":"小明"}})"));
    server.On("GET", kList, Reply::Json(Page({Entry(7, "Mio")})));
    app.LoadScene(Scenes::kLoginScene);
    app.Step(0.02);
    EXPECT_EQ(server.Count(kUser), 0);  // no token stored: no check

    auto* phone = app.Find<engine::InputField>("Canvas/LoginPanel/UsernameInput");
    auto* send = app.Find<engine::Button>("Canvas/LoginPanel/SendCodeButton");
    auto* sendText = app.Find<engine::Text>("Canvas/LoginPanel/SendCodeButton/Text");
    ASSERT_TRUE(phone && send && sendText);
    phone->Type("13800000000");
    send->Click();
    // The label turning to 60s shows that the server's reply was accepted, for this button starts
    // its countdown then.
    ASSERT_TRUE(app.RunUntil([&] { return sendText->text == "60s"; }));
    auto code = server.Last(kSendCode);
    EXPECT_EQ(code.method, "POST");
    EXPECT_EQ(code.Query("phone"), "13800000000");
    EXPECT_EQ(code.body, "");
    // The user has no token yet, so neither this call nor the login may carry the token header.
    EXPECT_FALSE(code.Header("Authori-zation"));
    EXPECT_FALSE(send->interactable);
    // The label falls by one each second: 59 steps take 60s down to 1s, and the extra 0.2 s keeps
    // the check clear of the moment of change. One more second passes 60 in all, and the button
    // comes back.
    app.RunFor(59.2);
    EXPECT_EQ(sendText->text, "1s");
    app.RunFor(1.0);
    EXPECT_EQ(sendText->text, "验证码");
    EXPECT_TRUE(send->interactable);

    app.Find<engine::InputField>("Canvas/LoginPanel/CodeInput")->Type("123456");
    // The agreement is ticked before the login button is pressed.
    app.Find<engine::Toggle>("Canvas/LoginPanel/AgreementToggle")->Click();
    app.Find<engine::Button>("Canvas/LoginPanel/LoginButton")->Click();
    ASSERT_TRUE(app.RunUntil([&] { return MainSceneLoaded(); }));
    auto login = server.Last(kLogin);
    ASSERT_TRUE(login.Json());
    // The whole body is compared, so an extra or missing field fails as well as a wrong value.
    EXPECT_EQ(*login.Json(), (engine::json::Value{{"phone", "13800000000"}, {"captcha", "123456"}, {"plat", "aphone"}}));
    EXPECT_FALSE(login.Header("Authori-zation"));
    EXPECT_EQ(PlayerPrefs::GetString(GlobalConstants::KEY_USER_TOKEN), "tok-1");
    EXPECT_EQ(PlayerPrefs::GetString(GlobalConstants::KEY_USER_NICKNAME), "小明");
    EXPECT_EQ(PlayerPrefs::GetString(GlobalConstants::KEY_LOGIN_ACCOUNT), "13800000000");
    EXPECT_EQ(engine::Toast::Last(), "登录成功");
    // The login panel is looked up in the new scene; finding nothing shows that the old scene was
    // replaced and not merely covered.
    EXPECT_EQ(app.Find("Canvas/LoginPanel"), nullptr);

    // The main scene asks for the list with the new token.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kList) == 1; }));
    EXPECT_EQ(server.Last(kList).Header("Authori-zation"), "tok-1");
}

// Loads the login scene once per kind of answer to the token check. One app and one server serve
// all cases, so counts and toasts are compared with their values from before the load.
TEST_F(StartUp, AStoredTokenIsCheckedAndOnly200GoesOn) {
    struct Case {
        const char* name;
        Reply reply;
        bool goesOn;
    };
    const Case cases[] = {
        {"accepted", Reply::Json(R"({"code":200,"message":"","data":{"nickname":"a"}})"), true},
        {"rejected", Reply::Json(R"({"code":401,"message":"unauthorized"})"), false},
        {"server error", Reply::Status(500), false},
        {"down", Reply::Drop(), false},
    };
    // The accepted case goes on to the main scene, which asks for the list; an empty page is
    // enough for it.
    server.On("GET", kList, Reply::Json(Page({})));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.On("GET", kUser, c.reply);
        // Written again for each case, so that no case depends on what the one before did to the
        // saved token or account.
        PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "stored");
        PlayerPrefs::SetString(GlobalConstants::KEY_LOGIN_ACCOUNT, "13900000000");
        const int before = server.Count(kUser);
        const auto toasts = engine::Toast::Shown().size();
        app.LoadScene(Scenes::kLoginScene);
        ASSERT_TRUE(app.RunUntil([&] { return server.Count(kUser) == before + 1; }));
        // The count rises when the request arrives, before the app has acted on the reply. The
        // extra second gives a wrong change of scene or toast time to show.
        app.RunFor(1.0);
        EXPECT_EQ(server.Last(kUser).Header("Authori-zation"), "stored");
        EXPECT_EQ(MainSceneLoaded(), c.goesOn);
        if (!c.goesOn) {
            EXPECT_EQ(engine::Toast::Shown().size(), toasts);  // silently
            // The user stays on the login form with the saved account already filled in.
            EXPECT_EQ(app.Find<engine::InputField>("Canvas/LoginPanel/UsernameInput")->text(), "13900000000");
        }
    }
}

// The full start with a saved current character and both extra slots taken. It checks who is
// current, what was asked of the server and the order of the chat turns.
TEST_F(StartUp, TheLastCharacterIsCurrentGreetsAndTheExtrasEnterAfterTheGreeting) {
    PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
    // 8 is the second entry of the list, so simply taking the first one would not pass.
    PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_NPC_ID, 8);
    PlayerPrefs::SetInt(GlobalConstants::KEY_EX_NPC_LEFT, 20);
    PlayerPrefs::SetInt(GlobalConstants::KEY_EX_NPC_RIGHT, 21);
    server.On("GET", kList, Reply::Json(Page({Entry(7, "Mio"), Entry(8, "Rin")})));
    // The reply depends on the id in the body: 20 is Aki and the other one, 21, is Yui.
    server.On("POST", kInfo, [](const ReceivedRequest& r) {
        const int id = (*r.Json())["npcId"].get<int>();
        return Reply::Json(Record(id, id == 20 ? "Aki" : "Yui"));
    });
    // The opening turn answers slowly: the extras arrive while it runs.
    server.On("POST", kText, Reply::Json(LlmReply("欢迎回来")).Delay(0.3));

    app.LoadScene(Scenes::kSampleScene);
    app.Step(0.02);
    ASSERT_TRUE(LoadingView()->activeSelf());
    EXPECT_EQ(app.Find<engine::Text>("Canvas/LoadingView/Text")->text, "正在连接服务器");

    // Waits for both conditions: two extras on stage, and the loading view gone with no slot still
    // being filled.
    ASSERT_TRUE(app.RunUntil([&] { return GlobalNPCScript::exChatingNpcDictionary.size() == 2 && StartUpEnded(); }, 600));
    auto list = server.Last(kList);
    EXPECT_EQ(list.Query("page"), "1");
    EXPECT_EQ(list.Query("limit"), "20");
    EXPECT_EQ(list.Header("Authori-zation"), "tok");

    GameObject* current = GlobalNPCScript::chattingNPC.get();
    ASSERT_NE(current, nullptr);
    // The current character reuses the manager's default object, which takes on the name and id of
    // the list entry.
    EXPECT_EQ(current, Manager()->defaultNpc.get());
    EXPECT_TRUE(current->activeSelf());
    EXPECT_EQ(current->GetComponent<NPCProperty>()->npcId, 8);
    EXPECT_EQ(current->GetComponent<NPCProperty>()->name, "Rin");
    // With modelpath "0" no model file was fetched, so there is no temporary path.
    EXPECT_EQ(current->GetComponent<NPCProperty>()->tempModelPath, "");
    EXPECT_EQ(PlayerPrefs::GetInt(GlobalConstants::KEY_LAST_NPC_ID), 8);
    // The hub must speak through the current character's own audio source.
    EXPECT_EQ(Hub()->m_AudioSource.get(), current->GetComponent<engine::AudioSource>());
    EXPECT_TRUE(app.Find("Canvas/ChatPanel")->activeSelf());
    EXPECT_EQ(app.Find<engine::Text>("Canvas/ChatPanel/NpcName")->text, "Rin");

    // Both extra records by id, each on the built-in model, placed in their slots.
    ASSERT_EQ(server.Count(kInfo), 2);
    // The left slot is asked for before the right one, and the body carries nothing but the id.
    EXPECT_EQ(*server.Requests(kInfo)[0].Json(), (engine::json::Value{{"npcId", 20}}));
    EXPECT_EQ(*server.Requests(kInfo)[1].Json(), (engine::json::Value{{"npcId", 21}}));
    ASSERT_EQ(GlobalNPCScript::exChatingNpcDictionary.size(), 2u);
    // Keys 1 and 2 are the left and right slots, filled from the saved ids 20 and 21.
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary[1]->GetComponent<NPCProperty>()->name, "Aki");
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary[2]->GetComponent<NPCProperty>()->name, "Yui");

    // The greeting (type 10) first; the entrance line once it had ended, and not refused.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kText) == 2; }, 600));
    // Type 10 is the greeting and 0 an ordinary turn. This order fails if the entrance line
    // overtakes the slow greeting.
    EXPECT_EQ(Types(), (std::vector<int>{10, 0}));
    // One line covers both extras, with the names joined by a comma in slot order.
    EXPECT_EQ(Queries()[1], "（Aki,Yui进入场景）");
    // This toast is the answer to a line sent while another is running; seeing it would mean the
    // entrance line was tried too early.
    EXPECT_NE(engine::Toast::Last(), "稍等片刻，上个提问还没完成");
}

// Start-up with no last id saved, automatic chat switched off and a page number that makes no
// sense.
TEST_F(StartUp, TheFirstEntryWhenTheLastIdIsMissingAndNoGreetingWhenAutoStartIsOff) {
    PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
    PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_AUTO_START_CHAT, 0);
    // A page below the first must not reach the server as it stands: -3 is saved, and the request
    // is expected to ask for page 1.
    PlayerPrefs::SetInt(GlobalConstants::KEY_USER_NPC_LIST_PAGE_NUM, -3);
    server.On("GET", kList, Reply::Json(Page({Entry(7, "Mio"), Entry(8, "Rin")})));
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(app.RunUntil([&] { return StartUpEnded(); }));
    app.RunFor(1.0);
    EXPECT_EQ(server.Last(kList).Query("page"), "1");
    ASSERT_TRUE(GlobalNPCScript::chattingNPC);
    EXPECT_EQ(GlobalNPCScript::chattingNPC->GetComponent<NPCProperty>()->npcId, 7);
    // Counted a full second after start-up ended, so a greeting that was merely late would be
    // caught too.
    EXPECT_EQ(server.Count(kText), 0);
    EXPECT_EQ(server.Count(kInfo), 0);  // no extra slots saved
    // A dynamic_cast to a reference throws if another permission service is installed, so the test
    // cannot go on with the wrong one.
    auto& permissions = dynamic_cast<engine::IPermissionService::Granting&>(engine::Services::Get<engine::IPermissionService>());
    EXPECT_EQ(permissions.requested, (std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE",
                                                               "android.permission.WRITE_EXTERNAL_STORAGE"}));
}

// Runs start-up once for each way the list can fail or be empty. Each time the loading view must
// go away, the extra character must still arrive and the chat must still work.
TEST_F(StartUp, EveryListFailureEndsStartUpAndLeavesTheAppUsable) {
    struct Case {
        const char* name;
        Reply reply;
        const char* toast;  // nullptr: none
        bool keysKept;
    };
    // What decides keysKept is whether the server gave a readable answer. No connection, status
    // 500 and broken JSON say nothing about the saved keys, so they stay; a parsed reply with code
    // 500 or without data clears them. An empty page is a valid answer: it keeps the keys and
    // shows no toast, even when it comes half a second late.
    const Case cases[] = {
        {"down", Reply::Drop(), "连接服务器失败。原因：", true},
        {"500", Reply::Status(500, "oops"), "连接服务器失败。原因：", true},
        {"delayed", Reply::Json(Page({})).Delay(0.5), nullptr, true},
        {"broken JSON", Reply::Json("{\"code\":200,"), "连接服务器失败。原因：", true},
        {"code 500", Reply::Json(R"({"code":500,"message":"busy"})"), "连接服务器失败。原因：", false},
        {"no data", Reply::Json(R"({"code":200,"message":""})"), "连接服务器失败。原因：", false},
        {"empty page", Reply::Json(Page({})), nullptr, true},
    };
    PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
    server.On("POST", kInfo, Reply::Json(Record(20, "Aki")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is loaded again for each case, but the statics would still hold the extra
        // character of the case before.
        GlobalNPCScript::ResetStatics();
        // Set again each time, because the cases that clear the keys would otherwise leave the
        // next one nothing to keep.
        PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_NPC_ID, 9);
        PlayerPrefs::SetInt(GlobalConstants::KEY_USER_NPC_LIST_PAGE_NUM, 2);
        PlayerPrefs::SetInt(GlobalConstants::KEY_EX_NPC_LEFT, 20);
        server.On("GET", kList, c.reply);
        // The server counts across all cases, so each one waits for exactly one record request
        // more than before: only the left slot is saved.
        const int infos = server.Count(kInfo);
        // Every start also says the chat mode; that toast is not counted.
        const auto startToasts = [] {
            // A copy, so dropping the mode toasts changes only what is compared here.
            auto shown = engine::Toast::Shown();
            std::erase_if(shown, [](const std::string& t) { return t == "切换到陪伴模式" || t == "切换到普通模式"; });
            return shown;
        };
        const auto toasts = startToasts().size();
        app.LoadScene(Scenes::kSampleScene);
        ASSERT_TRUE(app.RunUntil([&] { return server.Count(kInfo) == infos + 1 && StartUpEnded(); }, 600));
        // The saved id 9 alone does not make a character; without a list entry nobody is current.
        EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), nullptr);
        const auto shown = startToasts();
        if (c.toast) {
            ASSERT_EQ(shown.size(), toasts + 1);
            // Finding the text at position 0 means the toast starts with it. The reason that
            // follows differs from case to case and is not compared.
            EXPECT_EQ(shown.back().rfind(c.toast, 0), 0u) << shown.back();
        } else {
            EXPECT_EQ(shown.size(), toasts);
        }
        EXPECT_EQ(PlayerPrefs::HasKey(GlobalConstants::KEY_LAST_NPC_ID), c.keysKept);
        EXPECT_EQ(PlayerPrefs::HasKey(GlobalConstants::KEY_USER_NPC_LIST_PAGE_NUM), c.keysKept);
        // Without a current character the extra still came; its entrance line is a chat turn.
        ASSERT_TRUE(app.RunUntil([&] { return !Queries().empty() && Queries().back() == "（Aki进入场景）"; }));
        // The entrance turn must be over before the next case resets the statics and loads the
        // scene again.
        ASSERT_TRUE(app.RunUntil([&] { return !Hub()->isChatting; }));
    }
}

// Both extra records fail, each in its own way, while the list itself is fine.
TEST_F(StartUp, ExtraRecordFailuresLeaveTheirSlotEmpty) {
    PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
    PlayerPrefs::SetInt(GlobalConstants::KEY_EX_NPC_LEFT, 20);
    PlayerPrefs::SetInt(GlobalConstants::KEY_EX_NPC_RIGHT, 21);
    server.On("GET", kList, Reply::Json(Page({Entry(7, "Mio")})));
    server.On("POST", kInfo, [](const ReceivedRequest& r) {
        // 20 gets a proper reply whose code says 404; 21 loses its connection. Neither may hold up
        // the end of start-up.
        if ((*r.Json())["npcId"].get<int>() == 20) return Reply::Json(R"({"code":404,"message":"none"})");
        return Reply::Drop();
    });
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kInfo) == 2 && StartUpEnded(); }, 30));
    EXPECT_TRUE(GlobalNPCScript::exChatingNpcDictionary.empty());
    const auto shown = engine::Toast::Shown();
    // Looked for among all toasts, since the last one need not be this one.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "获取角色失败"), shown.end());
    // An entrance line is sent only after the greeting, so time is left for a wrong one to come.
    app.RunFor(2.0);
    // Other chat turns such as the greeting are allowed; only a line announcing an entrance would
    // be wrong, as nobody came in.
    for (const auto& q : Queries()) EXPECT_EQ(q.find("进入场景"), std::string::npos) << q;
}
