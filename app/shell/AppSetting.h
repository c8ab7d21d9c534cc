#pragma once
// The settings panel: shows the stored choices, stores every change at once and applies those
// that act on the engine (volumes, quality, lighting, frame rate, the style of models built next).

#include <string>

#include "engine/AudioSource.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"

class AppSetting : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Toggle> _autoStartChat;
    engine::Ref<engine::Toggle> _autoSceneChat;
    engine::Ref<engine::Toggle> _displayActPoint;
    engine::Ref<engine::Toggle> _audioQuickDisplay;
    engine::Ref<engine::Toggle> _npcTouchInteract;
    engine::Ref<engine::Toggle> _npcFace;
    engine::Ref<engine::Toggle> _npcEventTriggle;
    engine::Ref<engine::Slider> _npcVoiceSlider;
    engine::Ref<engine::Slider> _bgVoiceSlider;
    engine::Ref<engine::Dropdown> _displayQualityDropdown;
    engine::Ref<engine::Dropdown> _displayLightDropdown;
    engine::Ref<engine::Dropdown> _displayFpsDropdown;
    engine::Ref<engine::AudioSource> _npcAudioSource;  // the default character voice
    engine::Ref<engine::AudioSource> _bgAudioSource;   // background music
    engine::Ref<engine::GameObject> _actPointPanel;
    engine::Ref<engine::GameObject> _audioQuickPanel;
    engine::Ref<engine::GameObject> _newTerrain;
    engine::Ref<engine::GameObject> _oldTerrain;
    engine::Ref<engine::GameObject> _mainCamera;  // carries the bloom effect
    engine::Ref<engine::Toggle> _modelRenderDefaultToggle;
    engine::Ref<engine::Toggle> _modelRenderHQToggle;

    static constexpr float kDefaultVolume = 0.6f;

    void Start() override;
    void OnDisable() override;

    // The stored panels' visibility, volumes, quality, lighting and frame rate applied to the
    // scene and the engine, without touching the controls (the scene does this at start while
    // the panel is closed).
    void ApplyStoredSettings();

    void ApplyQualitySettings(int qualityIndex);
    void ApplyLightSettings(int lightIndex);
    void ApplyFpsSettings(int index);
    // The frame rate of a drop-down index; -1 is the platform's own.
    static int FrameRateOfIndex(int index);

private:
    struct OnOff {
        engine::Ref<engine::Toggle> AppSetting::*toggle;
        const std::string* key;
        engine::Ref<engine::GameObject> AppSetting::*panel;  // shown while on, or null
    };
    static const OnOff kOnOffs[7];

    void ApplyVolumes();
    void BindHandlers();
    void OnRenderToggle(bool hq, bool isOn);
};

// Applies the stored settings when its scene starts, while the settings panel may stay closed.
class AppSettingApplier : public engine::MonoBehaviour {
public:
    engine::Ref<AppSetting> setting;
    void Start() override;
};
