#pragma once
// The character detail panel: edits the current character's name, form of address, prompt and
// voice and saves them on the server. With it, the three small buttons of the character screen.

#include <memory>
#include <string>

#include "character/NPCChatLinks.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"

#include "character/NPCVoicePanelScript.h"
#include "shell/SelectDialog.h"

class NpcListPanelScript;

// The body of the record update.
struct NPCData {
    int npcId = 0;
    std::string name;
    std::string calluser;
    std::string prompt;
    int voiceid = 0;
    NPCData() = default;
    NPCData(int id, std::string n, std::string c, std::string p, int v)
        : npcId(id), name(std::move(n)), calluser(std::move(c)), prompt(std::move(p)), voiceid(v) {}
};
JSON_RECORD(NPCData, npcId, name, calluser, prompt, voiceid)

// The update reply: data holds the updated Npc record as JSON.
struct UserNPCUpdateResponse {
    int code = 0;
    std::string message;
    std::string data;
};
JSON_RECORD(UserNPCUpdateResponse, code, message, data)

class NPCDetailPanel : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> CloseButton, SaveButton, CancelButton;
    engine::Ref<engine::GameObject> NameInputField, NameUserInputField, PromptInputField;
    engine::Ref<engine::GameObject> SaveDialog, OKButton;
    std::shared_ptr<NPCChatHub> chatSample;
    engine::Ref<engine::Text> npcInfoNameText;
    engine::Ref<NPCVoicePanelScript> npcVoicePanelScript;
    engine::Ref<NpcListPanelScript> npcListPanelScript;
    engine::Ref<SelectDialog> selectDialog;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void refreshPanel();
    void HideNPCDetailPanel();
    void ShowSaveDialog() { ShowSaveDialog("确认是否修改角色信息？"); }
    void ShowSaveDialog(const std::string& title);
    void HideSaveDialog();
    void PostUserNpcUpdate();

private:
    engine::Routine PostRequest(std::string url, std::string json);
};

// The photo button that opens and closes the detail panel.
class NPCInfoScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> npcDetailPanel;
    engine::Ref<engine::Button> photoButton;
    void Start() override;
    void PhotoOnClick();
};

// The button that leaves the character screen for the chat panel.
class NPCPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> _npcChatButton;
    engine::Ref<engine::GameObject> _chatPanel;
    void Start() override;
};

// The button that opens the character list and adds an empty character, after a confirmation.
class CreateNpcMode : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> _npcCustomBtn;
    engine::Ref<NpcListPanelScript> _npcListPanelScript;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<engine::GameObject> _npcPanel;
    void Start() override;
};

// Last: the list panel includes the character manager, which includes this header.
#include "character/NpcListPanelScript.h"
