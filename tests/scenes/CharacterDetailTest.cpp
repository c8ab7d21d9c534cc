// The character detail panel and its voice panel in the main scene, against the fake back-end.
#include <gtest/gtest.h>

#include "AudioWriter.h"
#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/NPCDetailPanel.h"
#include "character/NPCProperty.h"
#include "character/NPCVoicePanelScript.h"
#include "character/NPCVoiceScript.h"
#include "character/NpcListPanelScript.h"
#include "chat/ChatPanelScipt.h"
#include "chat/KivoLLM.h"
#include "engine/AudioSource.h"
#include "engine/Dropdown.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"
#include "shell/SelectDialog.h"

using engine::GameObject;
using engine::PlayerPrefs;
using G = GlobalConstants;

namespace {

const char* kList = "/api/front/v2/user/npc/simpleList";
const char* kInfo = "/api/front/user/npc/getinfo";
const char* kUpdate = "/api/front/user/npc/update";
const char* kVoices = "/api/front/user/npc/voice/list";
const char* kTest = "/api/front/ai/chat/tts/test";

// A list reply holding a single character. Its sex is fixed at 0, which lets a test tell values
// taken from the list apart from those taken from a record.
std::string Page(int id, int voiceid, const std::string& name = "Rin") {
    engine::json::Value e = {{"npcId", id},      {"name", name},   {"sex", 0},       {"modify", 0},
                             {"pos", ""},        {"imagepath", ""}, {"modelpath", "0"}, {"voiceid", voiceid},
                             {"favorPercent", 10}, {"stickie", 0}};
    engine::json::Value doc = {{"code", 200}, {"message", ""},
                               {"data", {{"page", 1}, {"limit", 20}, {"totalPage", 1}, {"total", 1}, {"list", {e}}}}};
    return engine::json::Dump(doc);
}

// The full record of a character, as carried by the info and update replies.
engine::json::Value NpcJson(int id, const std::string& name, int voiceid, int sex = 0) {
    return {{"npcId", id}, {"name", name}, {"sex", sex}, {"modelpath", "0"}, {"calluser", "你"},
            {"prompt", "温柔"}, {"voiceid", voiceid}};
}

// Both payload fields are strings, so a record or catalogue travels as JSON text inside the JSON.
// The info and voice replies carry it in message; the update reply uses message for the toast and
// carries the record in data.
std::string Envelope(int code, const std::string& message, const std::string& data) {
    return engine::json::Dump(engine::json::Value{{"code", code}, {"message", message}, {"data", data}});
}

// The order matters, as the dropdowns list values as they first appear. For 女 that gives 英语 from
// id 5 before 中文 from id 6; for 男 it is 中文 from 7 before 英语 from 9.
const char* kCatalogue =
    R"([{"id":5,"sex":"女","name":"Alex_US","language":"英语"},{"id":6,"sex":"女","name":"小美","language":"中文"},)"
    R"({"id":7,"sex":"男","name":"阿强","language":"中文"},{"id":8,"sex":"女","name":"Mia","language":"英语"},)"
    R"({"id":9,"sex":"男","name":"Bob","language":"英语"}])";

class CharacterDetail : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};

    void SetUp() override {
        GlobalNPCScript::ResetStatics();
        // The catalogue is static and is fetched only when absent, so one left by an earlier test
        // would suppress the request that Start waits for.
        NPCVoiceScript::sNPCVoiceArray.reset();
        ChatPanelScipt::isChatVoiceEnable = false;
        Scenes::RegisterScenes();
        PlayerPrefs::SetString(G::KEY_USER_TOKEN, "tok");
        PlayerPrefs::SetInt(G::KEY_APP_SETTING_AUTO_START_CHAT, 0);
        // Matches the id in the list reply, so the scene opens with this character.
        PlayerPrefs::SetInt(G::KEY_LAST_NPC_ID, 8);
        server.On("GET", kList, Reply::Json(Page(8, 6)));
        server.On("POST", kInfo, Reply::Json(Envelope(200, engine::json::Dump(NpcJson(8, "Rin", 6)), "")));
    }
    void TearDown() override { NPCVoiceScript::sNPCVoiceArray.reset(); }
    // Loads the scene and waits until a character is current, the loading view is gone and the
    // voice request was made. With catalogue false the server answers 500, and the wait then
    // doesn't ask for a parsed catalogue, which would never come.
    void Start(bool catalogue = true) {
        server.On("GET", kVoices, catalogue ? Reply::Json(Envelope(200, kCatalogue, "")) : Reply::Status(500));
        app.LoadScene(Scenes::kSampleScene);
        ASSERT_TRUE(app.RunUntil([&] {
            return GlobalNPCScript::chattingNPC && !app.Find("Canvas/LoadingView")->activeSelf() &&
                   server.Count(kVoices) == 1 && (!catalogue || NPCVoiceScript::sNPCVoiceArray);
        }));
    }
    NPCDetailPanel* Detail() const { return app.Find<NPCDetailPanel>("Canvas/NPCDetailPanel"); }
    NPCVoicePanelScript* Voices() const { return app.Find<NPCVoicePanelScript>("Canvas/NPCDetailPanel/NPCVoicePanel"); }
    engine::InputField* Field(const std::string& name) const {
        return app.Find<engine::InputField>("Canvas/NPCDetailPanel/" + name);
    }
    NPCProperty* Current() const { return GlobalNPCScript::chattingNPC->GetComponent<NPCProperty>(); }
    std::vector<std::string> Options(engine::Dropdown* d) const {
        std::vector<std::string> out;
        for (auto& o : d->options) out.push_back(o.text);
        return out;
    }
    void Confirm() {
        app.Step(0.02);  // the dialog binds its buttons as it first shows
        app.Find<SelectDialog>("Canvas/SelectDialog")->confirmButton->Click();
    }
    // A reference to the agent's live list, so a test can add a message and later see whether the
    // panel emptied it.
    std::vector<LLM::SendData>& ShortMem() const { return app.Find<KivoLLM>("ChatAgent")->m_DataList; }
};

TEST_F(CharacterDetail, TheCascadeFollowsTheCharactersVoice) {
    Start();
    app.Find("Canvas/NPCDetailPanel")->SetActive(true);
    app.Step(0.02);
    auto* v = Voices();
    EXPECT_EQ(Field("NameInputField")->text(), "Rin");
    // Id 6 is 女 and 中文 in the catalogue, so the three dropdowns are set backwards from the voice:
    // sex first, then language at index 1, then the one voice that fits both.
    EXPECT_EQ(v->currentVoiceId, 6);
    EXPECT_EQ(Options(v->sexDropdown.get()), (std::vector<std::string>{"女", "男"}));
    EXPECT_EQ(Options(v->languageDropdown.get()), (std::vector<std::string>{"英语", "中文"}));
    EXPECT_EQ(v->languageDropdown->value(), 1);
    EXPECT_EQ(Options(v->voiceDropdown.get()), (std::vector<std::string>{"6_小美"}));
    // Filling the dropdowns from the character doesn't count as a pick; only a selection by the
    // user does, and a save depends on the difference.
    EXPECT_FALSE(v->voicePicked);

    // Picking a language selects its first voice; the id is the text before the first "_".
    v->languageDropdown->Select(0);
    EXPECT_EQ(Options(v->voiceDropdown.get()), (std::vector<std::string>{"5_Alex_US", "8_Mia"}));
    EXPECT_EQ(v->currentVoiceId, 5);
    EXPECT_TRUE(v->voicePicked);
    // A change of sex keeps the language when the new sex has it.
    v->sexDropdown->Select(1);
    EXPECT_EQ(v->currentLanguage, "英语");
    // 男 with 英语 leaves only Bob, id 9. Had the language gone back to the first one for 男, this
    // would be 7.
    EXPECT_EQ(v->currentVoiceId, 9);

    // The sample plays on the character.
    server.On("POST", kTest, Reply::Bytes(std::string(reinterpret_cast<const char*>(EncodeToneMp3(0.3).data()),
                                                      EncodeToneMp3(0.3).size()), "audio/mpeg"));
    v->voiceTestButton->Click();
    // The button is hidden while the sample is on its way and shown again once the reply is
    // handled, so its return marks the end of the request.
    EXPECT_FALSE(v->voiceTestButton->gameObject()->activeSelf());
    ASSERT_TRUE(app.RunUntil([&] { return v->voiceTestButton->gameObject()->activeSelf(); }));
    EXPECT_EQ(server.Last(kTest).body, R"({"voiceid":9,"audioType":1})");
    EXPECT_TRUE(GlobalNPCScript::chattingNPC->GetComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(CharacterDetail, ASaveSendsTheStoredVoiceUnlessOneWasPicked) {
    Start();
    // Read before the panel opens, so that the wait looks for a new list request and not for the
    // one made at the scene's start.
    const int opened = server.Count(kList);
    app.Find("Canvas/NpcListPanel")->SetActive(true);  // the detail panel comes with the list
    ASSERT_TRUE(app.RunUntil([&] {
        return server.Count(kList) > opened && !app.Find("Canvas/LoadingView")->activeSelf() &&
               app.Find("Canvas/NPCDetailPanel")->activeSelf();
    }));
    app.Step(0.02);
    ShortMem().push_back(LLM::SendData("user", "hi"));
    // The reply names another character: nothing is copied.
    server.On("POST", kUpdate, Reply::Json(Envelope(200, "修改成功", engine::json::Dump(NpcJson(99, "别人", 7)))));
    Field("NameInputField")->SetText("Rina");
    // An emptied field must be sent as an empty string and not left out or replaced by the old
    // prompt.
    Field("PromptInputField")->SetText("");
    const int lists = server.Count(kList);
    Detail()->ShowSaveDialog();
    Confirm();
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kUpdate) == 1 && engine::Toast::Last() == "修改成功"; }));
    // No voice was picked, so the character's stored 6 goes out.
    EXPECT_EQ(server.Last(kUpdate).body, R"({"npcId":8,"name":"Rina","calluser":"你","prompt":"","voiceid":6})");
    EXPECT_EQ(Current()->name, "Rin");
    // The short memory is emptied by a successful save, even though this reply copied nothing.
    EXPECT_TRUE(ShortMem().empty());
    // Gives a stray list request time to arrive; without the wait, the count below would hold
    // merely because it was read too early.
    app.RunFor(0.2);
    EXPECT_EQ(server.Count(kList), lists);  // nothing copied, nothing fetched again

    // A picked voice goes with the save; the reply is copied and the list fetched again, the
    // server's list and record carrying the rename.
    Voices()->languageDropdown->Select(0);
    const auto renamed = engine::json::Dump(NpcJson(8, "Rina", 5, 1));
    server.On("POST", kUpdate, Reply::Json(Envelope(200, "好了", renamed)));
    server.On("GET", kList, Reply::Json(Page(8, 5, "Rina")));
    server.On("POST", kInfo, Reply::Json(Envelope(200, renamed, "")));
    auto* list = app.Find<NpcListPanelScript>("Canvas/NpcListPanel");
    // Counted from here so that the wait below ends only after the new list reply has been
    // processed, not just requested.
    const int handled = list->listRepliesHandled;
    // Sends directly, without the confirm dialog used for the first save.
    Detail()->PostUserNpcUpdate();
    ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Last() == "好了"; }));
    EXPECT_EQ(Current()->name, "Rina");
    ASSERT_TRUE(app.RunUntil([&] {
        return list->listRepliesHandled > handled && !app.Find("Canvas/LoadingView")->activeSelf();
    }));
    EXPECT_EQ(server.Count(kList), lists + 1);
    EXPECT_EQ(list->npcInfoPage->list.at(0).name, "Rina");
    EXPECT_EQ((*server.Last(kUpdate).Json())["voiceid"].get<int>(), 5);
    EXPECT_EQ(Current()->name, "Rina");
    EXPECT_EQ(Current()->voiceid, 5);
    // The list entry says 0, so this 1 can only have come from the record.
    EXPECT_EQ(Current()->sex, 1);

    // A failed transfer.
    server.On("POST", kUpdate, Reply::Drop());
    Detail()->PostUserNpcUpdate();
    // rfind with position 0 tests for a prefix: the text after it depends on the transfer error
    // and is left open.
    ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Last().rfind("错误：", 0) == 0; }));
    EXPECT_EQ(Current()->name, "Rina");
}

TEST_F(CharacterDetail, VoiceSaveAndAnEmptyCatalogueFetchedAgain) {
    Start(false);
    EXPECT_FALSE(NPCVoiceScript::sNPCVoiceArray);
    auto* v = Voices();
    // The character has voice 6, but without a catalogue there is nothing to look it up in, so the
    // id stays at -1 and the save is turned down with that id in the toast.
    EXPECT_EQ(v->currentVoiceId, -1);
    v->PostUserNpcVoiceUpdate();
    EXPECT_EQ(engine::Toast::Last(), "选中音色ID无效.-1");

    server.On("GET", kVoices, Reply::Json(Envelope(200, kCatalogue, "")));
    app.Find("Canvas/NPCDetailPanel")->SetActive(true);
    // Opening the panel while the catalogue is absent asks for it again, and its arrival then
    // selects the character's own voice.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kVoices) == 2 && v->currentVoiceId == 6; }));
    // Once loaded it is not fetched again.
    app.Find("Canvas/NPCDetailPanel")->SetActive(false);
    app.Find("Canvas/NPCDetailPanel")->SetActive(true);
    app.RunFor(0.2);
    EXPECT_EQ(server.Count(kVoices), 2);

    v->sexDropdown->Select(1);  // 男: 中文 kept, 阿强
    ASSERT_EQ(v->currentVoiceId, 7);
    server.On("POST", kUpdate, Reply::Json(Envelope(200, "音色已改", engine::json::Dump(NpcJson(8, "Rin", 7, 1)))));
    v->ShowSaveDialog();
    Confirm();
    ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Last() == "音色已改"; }));
    // The voice panel sends the id and the voice alone, so unsaved text in the detail fields isn't
    // saved along with it.
    EXPECT_EQ(server.Last(kUpdate).body, R"({"npcId":8,"voiceid":7})");
    EXPECT_EQ(Current()->voiceid, 7);
    // The pick is used up by the save, so a later save goes back to the stored voice, which is now
    // 7.
    EXPECT_FALSE(v->voicePicked);
}

}  // namespace
