/*
 * Shows the current character's name, prompt, form of address and voice for editing, and posts
 * them to the server after a confirmation. The local character changes only when the server's
 * reply comes back, and the fields are then filled again from it. The current character is looked
 * up afresh at each step, because it can change while the panel is open or a request is under way.
 * The small components at the end connect buttons that open panels or ask the server for a new
 * character.
 */
#include "character/NPCDetailPanel.h"

#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "character/NPCVoicePanelScript.h"
#include "character/NpcListPanelScript.h"
#include "character/NpcRecords.h"
#include "engine/Debug.h"
#include "engine/Toast.h"
#include "shell/ParloraSettings.h"
#include "shell/SelectDialog.h"
#include "shell/ServerRequest.h"

using engine::GameObject;

namespace {

NPCProperty* CurrentProperty() {
    GameObject* npc = GlobalNPCScript::chattingNPC.get();
    return npc ? npc->GetComponent<NPCProperty>() : nullptr;
}

// Gives null both for an unset object and for one without an input field; SetInput then does
// nothing and InputText returns an empty string.
engine::InputField* Input(const engine::Ref<GameObject>& go) {
    return go ? go->GetComponent<engine::InputField>() : nullptr;
}

void SetInput(const engine::Ref<GameObject>& go, const std::string& text) {
    if (auto* input = Input(go)) input->SetText(text);
}

std::string InputText(const engine::Ref<GameObject>& go) {
    auto* input = Input(go);
    return input ? input->text() : std::string();
}

void Bind(const engine::Ref<GameObject>& go, std::function<void()> action) {
    if (auto* button = go ? go->GetComponent<engine::Button>() : nullptr) button->onClick.AddListener(std::move(action));
}

}  // namespace

void NPCDetailPanel::Start() {
    Bind(CloseButton, [this] { HideNPCDetailPanel(); });
    Bind(SaveButton, [this] { ShowSaveDialog(); });
    Bind(CancelButton, [this] { HideSaveDialog(); });
    if (NPCProperty* property = CurrentProperty(); property && npcInfoNameText) npcInfoNameText->text = property->name;
}

void NPCDetailPanel::OnEnable() {
    engine::Debug::Log("NPCDetailPanel OnEnable");
    // Runs each time the panel is shown, so it opens with the stored values and not with edits
    // left from an earlier visit.
    refreshPanel();
}

void NPCDetailPanel::OnDisable() { engine::Debug::Log("NPCDetailPanel OnDisable"); }

// Overwrites whatever is typed in the fields. Without a current character they are left as they
// are.
void NPCDetailPanel::refreshPanel() {
    NPCProperty* property = CurrentProperty();
    if (!property) return;
    SetInput(NameInputField, property->name);
    if (npcInfoNameText) npcInfoNameText->text = property->name;
    SetInput(PromptInputField, property->prompt);
    SetInput(NameUserInputField, property->calluser);
    if (npcVoicePanelScript) npcVoicePanelScript->refreshCurrentVoiceId();
}

void NPCDetailPanel::HideNPCDetailPanel() { gameObject()->SetActive(false); }

void NPCDetailPanel::ShowSaveDialog(const std::string& title) {
    // The fields are read when the user confirms, not when the dialog opens. PostRequest hides the
    // dialog once the request is over.
    if (selectDialog) selectDialog->Show(title, [this] { PostUserNpcUpdate(); }, nullptr);
}

void NPCDetailPanel::HideSaveDialog() {
    if (selectDialog) selectDialog->Hide();
}

void NPCDetailPanel::PostUserNpcUpdate() {
    NPCProperty* property = CurrentProperty();
    if (!property) return;
    // The stored voice, unless the user picked another one in the voice panel.
    int voiceid = property->voiceid;
    // With 12 stored and 7 picked, 7 is sent; with nothing picked, or a negative current id, 12 is
    // sent again.
    if (npcVoicePanelScript && npcVoicePanelScript->voicePicked && npcVoicePanelScript->currentVoiceId >= 0)
        voiceid = npcVoicePanelScript->currentVoiceId;
    NPCData data(property->npcId, InputText(NameInputField), InputText(NameUserInputField),
                 InputText(PromptInputField), voiceid);
    StartCoroutine(PostRequest(ParloraSettings::USER_NPC_UPDATE_URL, engine::json::Write(data)));
}

// Both strings are taken by value because the coroutine is suspended during the request and
// outlives the caller's arguments.
engine::Routine NPCDetailPanel::PostRequest(std::string url, std::string json) {
    auto request = ServerRequest::PostJson(url, std::move(json));
    co_await request.Send();
    std::string message;
    // Covers a failed transfer only; a refusal by the server arrives as a reply whose code is not
    // 200.
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::Log("Request error: " + request.error());
        message = "错误：" + request.error();
    } else {
        auto reply = engine::json::Read<UserNPCUpdateResponse>(request.text());
        if (reply && reply->code == 200) {
            engine::Debug::Log(reply->message);
            // The short memory is emptied as soon as the server accepts, even if the returned
            // character is not the current one by then.
            if (chatSample && chatSample->present()) chatSample->clearShortMem();
            // The data member is itself JSON text, so it takes a second parse.
            auto npc = engine::json::Read<Npc>(reply->data);
            // Fetched again after the wait: if A was saved and the user has since tapped B, this
            // is B, and the comparison of ids skips the copy.
            NPCProperty* property = CurrentProperty();
            // Only onto the character the reply names.
            if (npc && property && npc->npcId == property->npcId) {
                property->CopyFrom(*npc, false);
                GlobalNPCScript::UpdateNPCDefaultAnimator(GlobalNPCScript::chattingNPC.get());
                refreshPanel();
                if (npcListPanelScript) npcListPanelScript->RequestUserNpcList();
            }
        } else {
            engine::Debug::Log("Error: " + std::to_string(reply ? reply->code : 0) + " - " +
                               (reply ? reply->message : std::string()));
        }
        // The server's own message is shown for an accepted save and for a refused one.
        if (reply) message = reply->message;
    }
    engine::Toast::Show(message);
    if (selectDialog) selectDialog->Hide();
}

void NPCInfoScript::Start() {
    if (photoButton) photoButton->onClick.AddListener([this] { PhotoOnClick(); });
}

void NPCInfoScript::PhotoOnClick() {
    if (npcDetailPanel) npcDetailPanel->SetActive(!npcDetailPanel->activeSelf());
}

void NPCPanelScript::Start() {
    if (!_npcChatButton) return;
    _npcChatButton->onClick.AddListener([this] {
        // The chat panel is opened before this object switches itself off.
        if (_chatPanel) _chatPanel->SetActive(true);
        gameObject()->SetActive(false);
    });
}

void CreateNpcMode::Start() {
    if (!_npcCustomBtn) return;
    _npcCustomBtn->onClick.AddListener([this] {
        if (!selectDialog) return;
        // Nothing is requested until the user confirms. The dialog and the list are tested again
        // inside, since the callback runs later.
        selectDialog->Show("确认创建新的角色位吗？", [this] {
            if (selectDialog) selectDialog->Hide();
            if (!_npcListPanelScript) return;
            // The panel and the list are activated before the request, because a component on an
            // inactive object cannot start a coroutine.
            if (_npcPanel) _npcPanel->SetActive(true);
            _npcListPanelScript->gameObject()->SetActive(true);
            _npcListPanelScript->RequestUserNpcAdd();
        }, nullptr);
    });
}
