#pragma once

#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

// The chat screen's label with the current character's voice: sex, language and name from the
// voice catalogue.
class VoiceQuickPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> voiceText;

    void Start() override;
    void OnEnable() override;
    virtual void refreshVoiceText();
};
