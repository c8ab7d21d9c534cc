/*
 * Runs three dependent dropdowns over the shared voice catalogue: the sex narrows the languages,
 * and both together narrow the voices. The selection is held as an id and as the full catalogue
 * record; refreshCurrentVoiceId loads it from the current character, and the dropdown handlers
 * change it. Lists are rebuilt with refreshing_ set, so that a handler run by the rebuild is not
 * taken for a choice of the user. A save posts the id and afterwards reloads the selection from
 * the character, whether it succeeded or not.
 */
#include "character/NPCVoicePanelScript.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "character/NpcRecords.h"
#include "engine/Toast.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/SelectDialog.h"
#include "shell/ServerRequest.h"

namespace {

NPCProperty* CurrentProperty() {
    engine::GameObject* npc = GlobalNPCScript::chattingNPC.get();
    return npc ? npc->GetComponent<NPCProperty>() : nullptr;
}

// An index outside the list, or a missing dropdown, gives an empty text instead of a read past the
// options.
std::string OptionText(const engine::Dropdown* dropdown, int index) {
    if (!dropdown || index < 0 || index >= static_cast<int>(dropdown->options.size())) return "";
    return dropdown->options[index].text;
}

// Fills the dropdown; selects `wanted` without notifying when it is there. Returns the selected text.
std::string Fill(engine::Dropdown* dropdown, const std::vector<std::string>& options, const std::string* wanted) {
    if (dropdown) {
        dropdown->ClearOptions();
        dropdown->AddOptions(options);
    }
    if (wanted) {
        auto it = std::find(options.begin(), options.end(), *wanted);
        if (it != options.end()) {
            if (dropdown) dropdown->SetValueWithoutNotify(static_cast<int>(it - options.begin()));
            return *it;
        }
    }
    // The wanted text is not offered, so the first option counts as selected; the caller stores
    // this text and filters the next dropdown by it.
    return options.empty() ? "" : options.front();
}

// The id comes first so that VoiceIdOf can read it back from the option text, and it keeps two
// voices of the same name apart: id 12 named Anna becomes "12_Anna".
std::string VoiceKey(const NPCVoice& v) { return std::to_string(v.id) + "_" + v.name; }

}  // namespace

void NPCVoicePanelScript::Start() {
    if (voiceTestButton) voiceTestButton->onClick.AddListener([this] { OnVoiceTestButtonClick(); });
    if (saveButton) saveButton->onClick.AddListener([this] { ShowSaveDialog(); });
    if (sexDropdown) sexDropdown->onValueChanged.AddListener([this](int i) { OnSexChanged(i); });
    if (languageDropdown) languageDropdown->onValueChanged.AddListener([this](int i) { OnLanguageChanged(i); });
    if (voiceDropdown) voiceDropdown->onValueChanged.AddListener([this](int i) { OnVoiceChanged(i); });
}

void NPCVoicePanelScript::OnEnable() {
    // An empty catalogue (the start-up fetch failed) is asked for again.
    if ((!NPCVoiceScript::sNPCVoiceArray || NPCVoiceScript::sNPCVoiceArray->npcVoices.empty()) && !fetching_)
        StartCoroutine(FetchCatalogueThenRefresh());
    // Does not wait for the fetch. Without a catalogue the dropdowns stay as they are, and
    // FetchCatalogueThenRefresh repeats this call once the catalogue is there.
    refreshCurrentVoiceId();
}

engine::Routine NPCVoicePanelScript::FetchCatalogueThenRefresh() {
    // Keeps OnEnable from starting a second fetch when the panel is closed and opened while this
    // one is under way.
    fetching_ = true;
    co_await NPCVoiceScript::GetNPCVoiceListRequest();
    fetching_ = false;
    if (NPCVoiceScript::sNPCVoiceArray) refreshCurrentVoiceId();
}

void NPCVoicePanelScript::refreshCurrentVoiceId() {
    // From here on the selection is the character's own voice again, not a choice made in the
    // dropdowns.
    voicePicked = false;
    if (NPCProperty* property = CurrentProperty()) {
        setCurrentVoiceId(property->voiceid);
        if (_voiceQuickPanelScript) _voiceQuickPanelScript->refreshVoiceText();
    }
    refreshDropdown();
}

// Looks the id up in the catalogue and takes over the whole record. An id that is not listed
// changes nothing, so currentNPCVoice can still be the voice selected before.
void NPCVoicePanelScript::setCurrentVoiceId(int voiceid) {
    const auto& catalogue = NPCVoiceScript::sNPCVoiceArray;
    if (!catalogue) return;
    for (const NPCVoice& v : catalogue->npcVoices)
        if (v.id == voiceid) {
            currentNPCVoice = v;
            currentVoiceId = voiceid;
            return;
        }
}

// The order matters: each update filters by the text that the one before it has just stored in
// currentSex or currentLanguage.
void NPCVoicePanelScript::refreshDropdown() {
    refreshing_ = true;
    UpdateSexDropdown();
    UpdateLanguageDropdown();
    UpdateVoiceDropdown();
    refreshing_ = false;
}

void NPCVoicePanelScript::UpdateSexDropdown() {
    if (!NPCVoiceScript::sNPCVoiceArray) return;
    std::vector<std::string> options;
    for (const NPCVoice& v : NPCVoiceScript::sNPCVoiceArray->npcVoices)
        if (std::find(options.begin(), options.end(), v.sex) == options.end()) options.push_back(v.sex);
    currentSex = Fill(sexDropdown.get(), options, currentNPCVoice ? &currentNPCVoice->sex : nullptr);
}

void NPCVoicePanelScript::UpdateLanguageDropdown() {
    if (!NPCVoiceScript::sNPCVoiceArray) return;
    std::vector<std::string> options;
    for (const NPCVoice& v : NPCVoiceScript::sNPCVoiceArray->npcVoices)
        if (v.sex == currentSex && std::find(options.begin(), options.end(), v.language) == options.end())
            options.push_back(v.language);
    currentLanguage = Fill(languageDropdown.get(), options, currentNPCVoice ? &currentNPCVoice->language : nullptr);
}

void NPCVoicePanelScript::UpdateVoiceDropdown() {
    if (!NPCVoiceScript::sNPCVoiceArray) return;
    std::vector<std::string> options;
    for (const NPCVoice& v : NPCVoiceScript::sNPCVoiceArray->npcVoices)
        if (v.sex == currentSex && v.language == currentLanguage) options.push_back(VoiceKey(v));
    if (voiceDropdown) {
        voiceDropdown->ClearOptions();
        voiceDropdown->AddOptions(options);
    }
    if (currentNPCVoice) {
        auto it = std::find(options.begin(), options.end(), VoiceKey(*currentNPCVoice));
        if (it != options.end()) {
            // SetValue may notify, unlike the call in Fill, and so run OnVoiceChanged. Each caller
            // has set refreshing_ by now, which keeps voicePicked unchanged. With the options
            // "3_Mia" and "7_Eva" and voice 7 current, the index is 1.
            if (voiceDropdown) voiceDropdown->SetValue(static_cast<int>(it - options.begin()));
            currentVoice = *it;
            currentVoiceId = currentNPCVoice->id;
            return;
        }
    }
    // The current voice does not fit the filters, for example after a change of sex. The first
    // voice left takes its place, and refreshVoiceId moves the id and the record along with it.
    currentVoice = options.empty() ? "" : options.front();
    refreshVoiceId();
}

void NPCVoicePanelScript::OnSexChanged(int index) {
    if (!refreshing_) voicePicked = true;
    currentSex = OptionText(sexDropdown.get(), index);
    // The old value is put back rather than false, because this handler can run inside
    // refreshDropdown; clearing the flag here would end the outer rebuild's protection early. The
    // language of the current voice stays selected if the new sex offers it too.
    const bool was = refreshing_;
    refreshing_ = true;
    UpdateLanguageDropdown();
    UpdateVoiceDropdown();
    refreshing_ = was;
}

void NPCVoicePanelScript::OnLanguageChanged(int index) {
    if (!refreshing_) voicePicked = true;
    currentLanguage = OptionText(languageDropdown.get(), index);
    const bool was = refreshing_;
    refreshing_ = true;
    UpdateVoiceDropdown();
    refreshing_ = was;
}

void NPCVoicePanelScript::OnVoiceChanged(int index) {
    if (!refreshing_) voicePicked = true;
    currentVoice = OptionText(voiceDropdown.get(), index);
    refreshVoiceId();
}

// Cuts at the first underscore, so underscores in the name do no harm: "12_Anna_b" gives "12" and
// then 12. A text without a leading number, such as the empty one, gives 0.
int NPCVoicePanelScript::VoiceIdOf(const std::string& voiceKey) {
    return std::atoi(voiceKey.substr(0, voiceKey.find('_')).c_str());
}

void NPCVoicePanelScript::refreshVoiceId() {
    currentVoiceId = VoiceIdOf(currentVoice);
    setCurrentVoiceId(currentVoiceId);
}

void NPCVoicePanelScript::OnVoiceTestButtonClick() {
    if (!chatSample || !chatSample->present() || currentVoiceId < 0) {
        engine::Toast::Show("测试语音选项异常");
        return;
    }
    // Hidden until the sample arrives, so a second test can't be started from the button
    // meanwhile.
    if (voiceTestButton) voiceTestButton->gameObject()->SetActive(false);
    if (voiceTestLoading) voiceTestLoading->SetActive(true);
    // The callback may run after the panel or the hub is gone. The handle turns null with the
    // panel, and the weak pointer lets the hub go instead of keeping it alive through its own
    // callback.
    engine::Ref<NPCVoicePanelScript> self(this);
    std::weak_ptr<NPCChatHub> hub = chatSample;
    chatSample->SpeakTextTest(currentVoiceId, [self, hub](std::shared_ptr<engine::AudioClip> clip) {
        if (clip)
            if (auto h = hub.lock()) h->PlayVoiceNoType(clip);
        // Checked after playing: a clip is still heard when the panel has been destroyed, and
        // without a clip the button comes back all the same.
        if (!self) return;
        if (self->voiceTestButton) self->voiceTestButton->gameObject()->SetActive(true);
        if (self->voiceTestLoading) self->voiceTestLoading->SetActive(false);
    });
}

void NPCVoicePanelScript::ShowSaveDialog() {
    if (selectDialog) selectDialog->Show("确认是否修改角色音色？", [this] { PostUserNpcVoiceUpdate(); }, nullptr);
}

void NPCVoicePanelScript::PostUserNpcVoiceUpdate() {
    if (selectDialog) selectDialog->Hide();
    if (currentVoiceId < 0) {
        engine::Toast::Show("选中音色ID无效." + std::to_string(currentVoiceId));
        return;
    }
    NPCProperty* property = CurrentProperty();
    if (!property) {
        engine::Toast::Show("当前未选中角色");
        return;
    }
    // Both ids are passed by value, so a different character or voice selected during the transfer
    // does not alter this save.
    StartCoroutine(UpdateRoutine(property->npcId, currentVoiceId));
}

engine::Routine NPCVoicePanelScript::UpdateRoutine(int npcId, int voiceid) {
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_NPC_UPDATE_URL, NPCVoiceData{npcId, voiceid});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Toast::Show("错误：" + request.error());
    } else {
        auto reply = engine::json::Read<Response>(request.text());
        if (reply && reply->code == 200) {
            if (chatSample && chatSample->present()) chatSample->clearShortMem();
            auto npc = engine::json::Read<Npc>(reply->data);
            // Looked up again, since the current character can change during the request. If the
            // save was for character 5 and 8 is current now, the ids differ and 8 keeps its own
            // record.
            NPCProperty* property = CurrentProperty();
            // Only onto the character the reply names.
            if (npc && property && npc->npcId == property->npcId) {
                property->CopyFrom(*npc, false);
                GlobalNPCScript::UpdateNPCDefaultAnimator(GlobalNPCScript::chattingNPC.get());
            }
        }
        engine::Toast::Show(reply ? reply->message : std::string());
    }
    // On success this reads the new voice from the property just copied; after a failure it takes
    // the dropdowns back to the voice the character still has.
    refreshCurrentVoiceId();
}
