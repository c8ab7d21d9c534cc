/*
 * PlayerPrefs is the shared state here: Start copies the stored choices into the controls, applies
 * them to the scene and then binds the listeners. From then on each listener writes its new value
 * to PlayerPrefs and applies it where there is something to apply. ApplyStoredSettings reads only
 * PlayerPrefs and no control, which lets AppSettingApplier call it without the panel having
 * started. References that are not set are skipped, so a scene may wire up just some of the
 * controls and targets.
 */
#include "shell/AppSetting.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/QualitySettings.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"
#include "shell/ShellHooks.h"

using engine::PlayerPrefs;
using G = GlobalConstants;

// Start, ApplyStoredSettings and BindHandlers all loop over these rows, so a new on/off setting
// needs a row here and a larger array size, but no new handler. The rows hold addresses of the
// keys, not their text, and so don't depend on the key strings being constructed first.
const AppSetting::OnOff AppSetting::kOnOffs[7] = {
    {&AppSetting::_autoStartChat, &G::KEY_APP_SETTING_AUTO_START_CHAT, nullptr},
    {&AppSetting::_autoSceneChat, &G::KEY_APP_SETTING_AUTO_SCENE_CHAT, nullptr},
    {&AppSetting::_displayActPoint, &G::KEY_APP_SETTING_DISPLAY_ACT_POINT, &AppSetting::_actPointPanel},
    {&AppSetting::_audioQuickDisplay, &G::KEY_APP_SETTING_NPC_AUDIO_QUICK, &AppSetting::_audioQuickPanel},
    {&AppSetting::_npcTouchInteract, &G::KEY_APP_SETTING_NPC_TOUCH_INTERACT, nullptr},
    {&AppSetting::_npcFace, &G::KEY_APP_SETTING_NPC_FACE, nullptr},
    {&AppSetting::_npcEventTriggle, &G::KEY_NPC_EVENT_TRIGGLE, nullptr},
};

namespace {

// A key that was never stored reads as 1, so these settings begin switched on.
bool StoredOn(const std::string& key) { return PlayerPrefs::GetInt(key, 1) == 1; }

void SetVolume(engine::AudioSource* source, float volume) {
    if (source) source->volume = volume;
}

// Sets the shown choice without running listeners, so filling the panel neither stores nor applies
// anything.
void Select(engine::Dropdown* dropdown, int index) {
    if (dropdown) dropdown->SetValueWithoutNotify(index);
}

}  // namespace

// BindHandlers has to stay last: SetIsOn and SetValue run before this method's listeners exist, so
// showing the stored values doesn't write them back or raise the render style toast.
void AppSetting::Start() {
    for (const OnOff& o : kOnOffs)
        if (auto& toggle = this->*o.toggle) toggle->SetIsOn(StoredOn(*o.key));
    if (_npcVoiceSlider)
        _npcVoiceSlider->SetValue(PlayerPrefs::GetFloat(G::KEY_APP_SETTING_NPC_VOLUME, kDefaultVolume));
    if (_bgVoiceSlider) _bgVoiceSlider->SetValue(PlayerPrefs::GetFloat(G::KEY_APP_SETTING_BG_VOLUME, kDefaultVolume));

    const int quality = PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_QUALITY, 0);
    engine::Debug::Log("AppSetting Start qualityIndex=" + std::to_string(quality));
    Select(_displayQualityDropdown.get(), quality);
    const int light = PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_LIGHT, 1);
    engine::Debug::Log("AppSetting Start lightIndex=" + std::to_string(light));
    Select(_displayLightDropdown.get(), light);
    const int fps = PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_FPS, 1);
    engine::Debug::Log("AppSetting Start fpsIndex=" + std::to_string(fps));
    Select(_displayFpsDropdown.get(), fps);
    ApplyStoredSettings();

    // Nothing stored counts as 1 and selects the HQ toggle; only a stored 0 selects the default
    // one.
    if (PlayerPrefs::GetInt(G::KEY_APP_SETTING_MODEL_RENDER_TYPE, 1) != 0) {
        if (_modelRenderHQToggle) _modelRenderHQToggle->SetIsOn(true);
    } else if (_modelRenderDefaultToggle) {
        _modelRenderDefaultToggle->SetIsOn(true);
    }

    BindHandlers();
}

// The listeners only set values; this saves them together when the panel is disabled.
void AppSetting::OnDisable() { PlayerPrefs::Save(); }

void AppSetting::ApplyStoredSettings() {
    for (const OnOff& o : kOnOffs)
        if (o.panel && this->*o.panel) (this->*o.panel)->SetActive(StoredOn(*o.key));
    ApplyVolumes();
    ApplyQualitySettings(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_QUALITY, 0));
    ApplyLightSettings(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_LIGHT, 1));
    ApplyFpsSettings(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_FPS, 1));
}

// Covers the two sources wired to the panel; the voice playing at the moment is reached only by
// the slider listener.
void AppSetting::ApplyVolumes() {
    SetVolume(_npcAudioSource.get(), PlayerPrefs::GetFloat(G::KEY_APP_SETTING_NPC_VOLUME, kDefaultVolume));
    SetVolume(_bgAudioSource.get(), PlayerPrefs::GetFloat(G::KEY_APP_SETTING_BG_VOLUME, kDefaultVolume));
}

// Index 2 alone is the high choice: it selects engine level 1 and the new terrain. Every other
// index, including the unset 0, selects level 2 and the old terrain.
void AppSetting::ApplyQualitySettings(int qualityIndex) {
    const bool high = qualityIndex == 2;
    engine::QualitySettings::SetQualityLevel(high ? 1 : 2, true);
    if (_newTerrain) _newTerrain->SetActive(high);
    if (_oldTerrain) _oldTerrain->SetActive(!high);
}

// Bloom is on for index 1 only, which is also the index used when nothing is stored.
void AppSetting::ApplyLightSettings(int lightIndex) {
    engine::Debug::Log("ApplyLightSettings lightIndex=" + std::to_string(lightIndex));
    if (!_mainCamera) return;
    if (engine::Behaviour* bloom = ShellHooks::BloomOf(*_mainCamera)) bloom->SetEnabled(lightIndex == 1);
}

// Index 1 gives 24 and index 4 gives 60; an index outside the table, such as -1 or 7, gives 30.
// The order must match the entries of the drop-down.
int AppSetting::FrameRateOfIndex(int index) {
    static constexpr int table[] = {-1, 24, 30, 45, 60, 90, 120};
    return index >= 0 && index < static_cast<int>(std::size(table)) ? table[index] : 30;
}

void AppSetting::ApplyFpsSettings(int index) {
    engine::Debug::Log("ApplyFpsSettings fpsIndex=" + std::to_string(index));
    engine::Application::SetTargetFrameRate(FrameRateOfIndex(index));
}

// Each call adds another set of listeners, so it must run only once per panel; Start is its one
// caller.
void AppSetting::BindHandlers() {
    for (const OnOff& o : kOnOffs) {
        auto& toggle = this->*o.toggle;
        if (!toggle) continue;
        // The row is captured by value; the key it points to is a static string, so the listener
        // can use it long after this loop.
        toggle->onValueChanged.AddListener([this, o](bool isOn) {
            PlayerPrefs::SetInt(*o.key, isOn ? 1 : 0);
            if (o.panel && this->*o.panel) (this->*o.panel)->SetActive(isOn);
        });
    }
    if (_npcVoiceSlider)
        _npcVoiceSlider->onValueChanged.AddListener([this](float value) {
            PlayerPrefs::SetFloat(G::KEY_APP_SETTING_NPC_VOLUME, value);
            SetVolume(_npcAudioSource.get(), value);
            // The slider also has to reach the voice source in use now, which may be another one
            // than the default source set above.
            SetVolume(ShellHooks::CurrentVoiceSource(), value);
        });
    if (_bgVoiceSlider)
        _bgVoiceSlider->onValueChanged.AddListener([this](float value) {
            PlayerPrefs::SetFloat(G::KEY_APP_SETTING_BG_VOLUME, value);
            SetVolume(_bgAudioSource.get(), value);
        });

    struct Choice {
        engine::Ref<engine::Dropdown> AppSetting::*dropdown;
        const char* name;
        const std::string* key;
        void (AppSetting::*apply)(int);
    };
    static const Choice choices[] = {
        {&AppSetting::_displayQualityDropdown, "_displayQualityDropdown", &G::KEY_APP_SETTING_DISPLAY_QUALITY,
         &AppSetting::ApplyQualitySettings},
        {&AppSetting::_displayLightDropdown, "_displayLightDropdown", &G::KEY_APP_SETTING_DISPLAY_LIGHT,
         &AppSetting::ApplyLightSettings},
        {&AppSetting::_displayFpsDropdown, "_displayFpsDropdown", &G::KEY_APP_SETTING_DISPLAY_FPS,
         &AppSetting::ApplyFpsSettings},
    };
    // The three drop-downs differ only in key and apply method, so one listener serves them all:
    // it logs, stores, then applies.
    for (const Choice& c : choices) {
        auto& dropdown = this->*c.dropdown;
        if (!dropdown) continue;
        dropdown->onValueChanged.AddListener([this, c](int index) {
            engine::Debug::Log(std::string(c.name) + " value=" + std::to_string(index));
            PlayerPrefs::SetInt(*c.key, index);
            (this->*c.apply)(index);
        });
    }

    if (_modelRenderDefaultToggle)
        _modelRenderDefaultToggle->onValueChanged.AddListener([this](bool isOn) { OnRenderToggle(false, isOn); });
    if (_modelRenderHQToggle)
        _modelRenderHQToggle->onValueChanged.AddListener([this](bool isOn) { OnRenderToggle(true, isOn); });
}

void AppSetting::OnRenderToggle(bool hq, bool isOn) {
    engine::Debug::Log(std::string(hq ? "_modelRenderHQToggle" : "_modelRenderDefaultToggle") +
                       " isOn=" + (isOn ? "True" : "False"));
    // Switching from one style to the other can report both toggles; only the one turned on stores
    // its style, so the order of the two events doesn't matter.
    if (!isOn) return;
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_MODEL_RENDER_TYPE, hq ? 1 : 0);
    ShellHooks::SetMaterialStyle(hq ? ShellHooks::MaterialStyle::Toon : ShellHooks::MaterialStyle::Default);
    engine::Toast::Show(hq ? "切换至【次元】效果，请重新切换角色以生效" : "切换至【真实】效果，请重新切换角色以生效");
}

void AppSettingApplier::Start() {
    if (setting) setting->ApplyStoredSettings();
}
