#pragma once
// The voice panel of the character detail screen: sex, language and voice dropdowns in cascade,
// a sample of the selected voice, and a save of it on the current character.

#include <memory>
#include <optional>
#include <string>

#include "character/NPCChatLinks.h"
#include "character/NPCVoiceScript.h"
#include "character/VoiceQuickPanelScript.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

#include "shell/SelectDialog.h"

// The body of the voice update.
struct NPCVoiceData {
    int npcId = 0;
    int voiceid = 0;
};
JSON_RECORD(NPCVoiceData, npcId, voiceid)

class NPCVoicePanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Dropdown> sexDropdown, languageDropdown, voiceDropdown;
    engine::Ref<engine::Button> voiceTestButton, saveButton;
    engine::Ref<engine::GameObject> voiceTestLoading;
    std::shared_ptr<NPCChatHub> chatSample;
    engine::Ref<VoiceQuickPanelScript> _voiceQuickPanelScript;
    engine::Ref<engine::MonoBehaviour> _npcDetailPanel;  // the hosting detail panel
    engine::Ref<SelectDialog> selectDialog;

    std::string currentSex, currentLanguage, currentVoice;
    int currentVoiceId = -1;
    std::optional<NPCVoice> currentNPCVoice;
    // The user chose a voice in the dropdowns since the last refresh from the character.
    bool voicePicked = false;

    void Start() override;
    void OnEnable() override;

    void refreshCurrentVoiceId();
    void setCurrentVoiceId(int voiceid);
    void refreshDropdown();
    void OnSexChanged(int index);
    void OnLanguageChanged(int index);
    void OnVoiceChanged(int index);
    void OnVoiceTestButtonClick();
    void ShowSaveDialog();
    void PostUserNpcVoiceUpdate();

    static int VoiceIdOf(const std::string& voiceKey);

private:
    void UpdateSexDropdown();
    void UpdateLanguageDropdown();
    void UpdateVoiceDropdown();
    void refreshVoiceId();
    engine::Routine FetchCatalogueThenRefresh();
    engine::Routine UpdateRoutine(int npcId, int voiceid);
    bool refreshing_ = false;
    bool fetching_ = false;
};
