/*
 * Each time the panel is enabled, takes the voice id of the character being chatted with, finds it
 * in the voice catalogue and writes the label.
 */
#include "character/VoiceQuickPanelScript.h"

#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "character/NPCVoiceScript.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "shell/GlobalConstants.h"

void VoiceQuickPanelScript::Start() {
    // A missing key reads as 1, so the panel stays up until another value is stored.
    if (engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_NPC_AUDIO_QUICK, 1) != 1)
        gameObject()->SetActive(false);
}

void VoiceQuickPanelScript::OnEnable() { refreshVoiceText(); }

void VoiceQuickPanelScript::refreshVoiceText() {
    engine::Debug::Log("refreshVoiceText in");
    engine::GameObject* npc = GlobalNPCScript::chattingNPC.get();
    NPCProperty* property = npc ? npc->GetComponent<NPCProperty>() : nullptr;
    if (property) {
        int voiceid = property->voiceid;
        engine::Debug::Log("refreshVoiceText voiceid=" + std::to_string(voiceid));
        if (NPCVoiceScript::sNPCVoiceArray) {
            for (const NPCVoice& voice : NPCVoiceScript::sNPCVoiceArray->npcVoices) {
                // The first entry with the id wins. With no match the label keeps its earlier
                // text.
                if (voice.id != voiceid) continue;
                if (voiceText) voiceText->text = voice.sex + "-" + voice.language + "-" + voice.name;
                break;
            }
        }
    }
    engine::Debug::Log("refreshVoiceText out");
}
