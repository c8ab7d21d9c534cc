/*
 * Checks that the settings panel, the saved preferences and the things they control stay in step.
 * Build makes by hand a panel with its controls, the audio sources, terrains and camera they act
 * on, and a separate applier that holds a reference to the panel's script. A test first puts any
 * stored choices into PlayerPrefs, then calls Build and steps a frame, and after that works the
 * controls as a user would. Results are read from the controls, the engine's settings, the store,
 * the log and the toasts. The fixture also records material style changes and takes its
 * process-wide hooks out again at the end.
 */
#include <engine/Application.h>
#include <engine/AudioSource.h>
#include <engine/Debug.h>
#include <engine/PlayerPrefs.h>
#include <engine/QualitySettings.h>
#include <engine/Scene.h>
#include <engine/Toast.h>

#include <gtest/gtest.h>

#include "ShellRig.h"
#include "TestApp.h"
#include "shell/AppSetting.h"
#include "shell/GlobalConstants.h"
#include "shell/ShellHooks.h"

using namespace engine;
using G = GlobalConstants;

namespace {

// The caller picks the number of options so that each index the tests select exists. The frame
// rate list gets nine, which allows index 8, one that has no rate of its own.
Dropdown* MakeDropdown(GameObject* parent, const std::string& name, int options) {
    auto* d = AddChild<Dropdown>(parent, name);
    for (int i = 0; i < options; ++i) d->options.push_back({"option " + std::to_string(i)});
    return d;
}

// The objects are made by Build and not by the constructor, so a test can fill the store first and
// choose whether the panel starts open.
class Settings : public ::testing::Test {
protected:
    TestApp app;
    LogCapture log;
    GameObject* panel = nullptr;
    AppSetting* s = nullptr;
    InertBloom* bloom = nullptr;
    AudioSource* voice = nullptr;
    AudioSource* music = nullptr;
    AudioSource* character = nullptr;
    std::vector<ShellHooks::MaterialStyle> styles;

    Settings() {
        // The hook is process-wide and the lambda holds this fixture, so the destructor has to
        // remove it, or a later call would reach a destroyed object.
        ShellHooks::SetMaterialStyleSetter([this](ShellHooks::MaterialStyle st) { styles.push_back(st); });
        // With no finder set there is no current character, which is the starting state the volume
        // tests count on.
        ShellHooks::SetVoiceSourceFinder(nullptr);
    }
    ~Settings() override { ShellHooks::SetMaterialStyleSetter(nullptr); ShellHooks::SetVoiceSourceFinder(nullptr); }

    // The panel and the scene objects it drives; the panel opens when `open`.
    void Build(bool open = true) {
        BuildScope scope;
        auto* camera = GameObject::Create("Main Camera");
        bloom = camera->AddComponent<InertBloom>();
        // Bloom starts off so that finding it on after the first step proves the light setting was
        // applied, and not just left as it was.
        bloom->SetEnabled(false);
        voice = GameObject::Create("NpcVoice")->AddComponent<AudioSource>();
        music = GameObject::Create("Music")->AddComponent<AudioSource>();
        character = GameObject::Create("Character")->AddComponent<AudioSource>();
        // The applier sits on an object of its own that stays active, so it can work while the
        // panel is closed. It reaches the settings through the reference set below.
        auto* applier = GameObject::Create("SettingApplier")->AddComponent<AppSettingApplier>();

        panel = GameObject::Create("SettingPanel");
        s = panel->AddComponent<AppSetting>();
        applier->setting = s;
        s->_autoStartChat = AddChild<Toggle>(panel, "AutoStartChat");
        s->_autoSceneChat = AddChild<Toggle>(panel, "AutoSceneChat");
        s->_displayActPoint = AddChild<Toggle>(panel, "DisplayActPoint");
        s->_audioQuickDisplay = AddChild<Toggle>(panel, "AudioQuick");
        s->_npcTouchInteract = AddChild<Toggle>(panel, "TouchInteract");
        s->_npcFace = AddChild<Toggle>(panel, "NpcFace");
        s->_npcEventTriggle = AddChild<Toggle>(panel, "EventTriggle");
        s->_npcVoiceSlider = AddChild<Slider>(panel, "VoiceSlider");
        s->_bgVoiceSlider = AddChild<Slider>(panel, "MusicSlider");
        s->_displayQualityDropdown = MakeDropdown(panel, "Quality", 3);
        s->_displayLightDropdown = MakeDropdown(panel, "Light", 2);
        s->_displayFpsDropdown = MakeDropdown(panel, "Fps", 9);
        s->_npcAudioSource = voice;
        s->_bgAudioSource = music;
        s->_actPointPanel = GameObject::Create("ActPointPanel");
        s->_audioQuickPanel = GameObject::Create("AudioQuickPanel");
        s->_newTerrain = GameObject::Create("NewTerrain");
        s->_oldTerrain = GameObject::Create("OldTerrain");
        s->_mainCamera = camera;
        // The group makes the two render toggles exclusive, so clicking one switches the other off
        // and both report a change.
        auto* group = panel->AddComponent<ToggleGroup>();
        s->_modelRenderDefaultToggle = AddChild<Toggle>(panel, "RenderDefault");
        s->_modelRenderHQToggle = AddChild<Toggle>(panel, "RenderHQ");
        s->_modelRenderDefaultToggle->SetGroup(group);
        s->_modelRenderHQToggle->SetGroup(group);
        if (!open) panel->SetActive(false);
    }
    // The order matters: EachChangeIsStoredAtOnce pairs these toggles by position with its list of
    // keys.
    std::vector<Toggle*> OnOffs() const {
        return {s->_autoStartChat.get(), s->_autoSceneChat.get(), s->_displayActPoint.get(),
                s->_audioQuickDisplay.get(), s->_npcTouchInteract.get(), s->_npcFace.get(),
                s->_npcEventTriggle.get()};
    }
};

}  // namespace

// With nothing stored, the controls and the things they drive must agree on the defaults.
TEST_F(Settings, AnEmptyStoreOpensWithTheDefaults) {
    Build();
    app.Step(0.02);
    for (Toggle* t : OnOffs()) EXPECT_TRUE(t->isOn()) << t->gameObject()->name;
    EXPECT_FLOAT_EQ(s->_npcVoiceSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(s->_bgVoiceSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(voice->volume, 0.6f);
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
    // The character's own source stays at full volume because no finder names it as the current
    // character.
    EXPECT_FLOAT_EQ(character->volume, 1.0f);
    EXPECT_EQ(s->_displayQualityDropdown->value(), 0);
    // Dropdown indices and engine levels differ: the default index 0 gives level 2 with the old
    // terrain, while index 2 gives level 1 with the new one.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_FALSE(s->_newTerrain->activeSelf());
    EXPECT_TRUE(s->_oldTerrain->activeSelf());
    EXPECT_EQ(s->_displayLightDropdown->value(), 1);
    EXPECT_TRUE(bloom->enabled());
    EXPECT_EQ(s->_displayFpsDropdown->value(), 1);
    EXPECT_EQ(Application::targetFrameRate(), 24);
    EXPECT_TRUE(s->_modelRenderHQToggle->isOn());
    EXPECT_FALSE(s->_modelRenderDefaultToggle->isOn());
    EXPECT_TRUE(s->_actPointPanel->activeSelf());
    EXPECT_TRUE(s->_audioQuickPanel->activeSelf());

    // Setting the controls up on opening must not count as a user's change, so there is no toast,
    // no style call and nothing written to the store.
    EXPECT_TRUE(Toast::Shown().empty());
    EXPECT_TRUE(styles.empty());
    for (const std::string* key : {&G::KEY_APP_SETTING_AUTO_START_CHAT, &G::KEY_APP_SETTING_DISPLAY_QUALITY,
                                   &G::KEY_APP_SETTING_NPC_VOLUME, &G::KEY_APP_SETTING_MODEL_RENDER_TYPE})
        EXPECT_FALSE(PlayerPrefs::HasKey(*key)) << *key;  // opening stores nothing
    EXPECT_EQ(log.Count("AppSetting Start qualityIndex=0"), 1);
    EXPECT_EQ(log.Count("AppSetting Start lightIndex=1"), 1);
    EXPECT_EQ(log.Count("AppSetting Start fpsIndex=1"), 1);
}

TEST_F(Settings, StoredChoicesApplyAtSceneStartWithThePanelClosed) {
    // Each stored value differs from its default, for instance frame rate index 4 instead of 1 and
    // voice volume 0.25 instead of 0.6, so a setting that was not applied shows up. They are
    // stored before Build so that they are there when the scene starts.
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_QUALITY, 2);
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_LIGHT, 0);
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_FPS, 4);
    PlayerPrefs::SetFloat(G::KEY_APP_SETTING_NPC_VOLUME, 0.25f);
    PlayerPrefs::SetFloat(G::KEY_APP_SETTING_BG_VOLUME, 0.1f);
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_ACT_POINT, 0);
    Build(false);
    // Turned on by hand because the stored light index 0 should turn it off. Left at its starting
    // state, the check would pass without anything having been applied.
    bloom->SetEnabled(true);
    app.Step(0.02);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_TRUE(QualitySettings::lastApplyExpensiveChanges());
    EXPECT_TRUE(s->_newTerrain->activeSelf());
    EXPECT_FALSE(s->_oldTerrain->activeSelf());
    EXPECT_FALSE(bloom->enabled());
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_FLOAT_EQ(voice->volume, 0.25f);
    EXPECT_FLOAT_EQ(music->volume, 0.1f);
    EXPECT_FALSE(s->_actPointPanel->activeSelf());
    // No value was stored for this panel, so it keeps its default of shown even though its
    // neighbour is hidden.
    EXPECT_TRUE(s->_audioQuickPanel->activeSelf());

    // Opening the panel later must bring the controls to the values already in force, again
    // without a toast.
    panel->SetActive(true);
    app.Step(0.02);
    EXPECT_FALSE(s->_displayActPoint->isOn());
    EXPECT_EQ(s->_displayQualityDropdown->value(), 2);
    EXPECT_EQ(s->_displayFpsDropdown->value(), 4);
    EXPECT_FLOAT_EQ(s->_npcVoiceSlider->value(), 0.25f);
    EXPECT_TRUE(Toast::Shown().empty());
}

TEST_F(Settings, FrameRateTable) {
    // Index 0 maps to -1, and 1 to 6 map to the fixed rates. Any other index tested, whether
    // negative, just past the end or far beyond it, falls back to 30.
    const std::pair<int, int> table[] = {{0, -1}, {1, 24}, {2, 30}, {3, 45}, {4, 60},
                                         {5, 90}, {6, 120}, {7, 30}, {-1, 30}, {100, 30}};
    for (auto [index, fps] : table) EXPECT_EQ(AppSetting::FrameRateOfIndex(index), fps) << index;
    Build();
    app.Step(0.02);
    s->_displayFpsDropdown->Select(6);
    EXPECT_EQ(Application::targetFrameRate(), 120);
    s->_displayFpsDropdown->Select(0);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    // Index 8 can be chosen but has no rate of its own, so 30 is applied. The store keeps the
    // chosen index 8, not the rate, so the dropdown can show the same entry next time.
    s->_displayFpsDropdown->Select(8);
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_FPS), 8);
    // Exactly one line of each kind shows that a single selection is handled and applied once.
    EXPECT_EQ(log.Count("_displayFpsDropdown value=8"), 1);
    EXPECT_EQ(log.Count("ApplyFpsSettings fpsIndex=8"), 1);
}

TEST_F(Settings, EachChangeIsStoredAtOnce) {
    Build();
    app.Step(0.02);
    // Same order as OnOffs, since the loop below matches toggle i with key i.
    const std::string* keys[] = {&G::KEY_APP_SETTING_AUTO_START_CHAT, &G::KEY_APP_SETTING_AUTO_SCENE_CHAT,
                                 &G::KEY_APP_SETTING_DISPLAY_ACT_POINT, &G::KEY_APP_SETTING_NPC_AUDIO_QUICK,
                                 &G::KEY_APP_SETTING_NPC_TOUCH_INTERACT, &G::KEY_APP_SETTING_NPC_FACE,
                                 &G::KEY_NPC_EVENT_TRIGGLE};
    const auto toggles = OnOffs();
    for (size_t i = 0; i < toggles.size(); ++i) {
        toggles[i]->Click();
        // All the toggles start on, so one click stores 0. The fallback of 7 tells a stored 0 from
        // a key that was never written.
        EXPECT_EQ(PlayerPrefs::GetInt(*keys[i], 7), 0) << *keys[i];
    }
    EXPECT_FALSE(s->_actPointPanel->activeSelf());
    EXPECT_FALSE(s->_audioQuickPanel->activeSelf());
    // A second click on the same toggle shows that the way back on is stored and applied too.
    s->_displayActPoint->Click();
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_ACT_POINT), 1);
    EXPECT_TRUE(s->_actPointPanel->activeSelf());

    // Dragging stores the volume and changes the source in the same call, with no step in between.
    s->_bgVoiceSlider->Drag(0.3f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(G::KEY_APP_SETTING_BG_VOLUME), 0.3f);
    EXPECT_FLOAT_EQ(music->volume, 0.3f);

    s->_displayQualityDropdown->Select(2);
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_QUALITY), 2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_TRUE(s->_newTerrain->activeSelf());
    s->_displayQualityDropdown->Select(1);  // as index 0
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_FALSE(s->_newTerrain->activeSelf());
    EXPECT_TRUE(s->_oldTerrain->activeSelf());

    s->_displayLightDropdown->Select(0);
    EXPECT_FALSE(bloom->enabled());
    // The fallback of 9 makes a missing key fail here, where a fallback of 0 would hide it.
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_LIGHT, 9), 0);
    EXPECT_EQ(log.Count("_displayLightDropdown value=0"), 1);
    EXPECT_EQ(log.Count("ApplyLightSettings lightIndex=0"), 1);
    s->_displayLightDropdown->Select(1);
    EXPECT_TRUE(bloom->enabled());

    panel->SetActive(false);  // closing writes the store to storage
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// The slider always sets the scene's voice source, and the character's source only when the finder
// returns one.
TEST_F(Settings, TheVoiceSliderReachesTheCurrentCharacterOnlyWhenThereIsOne) {
    Build();
    app.Step(0.02);
    s->_npcVoiceSlider->Drag(0.4f);
    EXPECT_FLOAT_EQ(voice->volume, 0.4f);
    EXPECT_FLOAT_EQ(character->volume, 1.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(G::KEY_APP_SETTING_NPC_VOLUME), 0.4f);

    // Installed after the first drag, so the finder must be asked on each change and not just once
    // at the start. The next drag then moves both sources to 0.9.
    ShellHooks::SetVoiceSourceFinder([this] { return character; });
    s->_npcVoiceSlider->Drag(0.9f);
    EXPECT_FLOAT_EQ(voice->volume, 0.9f);
    EXPECT_FLOAT_EQ(character->volume, 0.9f);
}

TEST_F(Settings, RenderTogglesSwitchTheStyleOfModelsBuiltNext) {
    Build();
    app.Step(0.02);
    // The HQ toggle is on by default, so this click also switches it off through the group. Both
    // changes are logged, but only the toggle that went on stores its type, sets the style and
    // shows a toast.
    s->_modelRenderDefaultToggle->Click();
    EXPECT_FALSE(s->_modelRenderHQToggle->isOn());
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_MODEL_RENDER_TYPE, 9), 0);
    EXPECT_EQ(styles, std::vector{ShellHooks::MaterialStyle::Default});
    EXPECT_EQ(Toast::Shown(), std::vector<std::string>{"切换至【真实】效果，请重新切换角色以生效"});
    EXPECT_EQ(log.Count("_modelRenderDefaultToggle isOn=True"), 1);
    EXPECT_EQ(log.Count("_modelRenderHQToggle isOn=False"), 1);

    s->_modelRenderHQToggle->Click();
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_MODEL_RENDER_TYPE), 1);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The single-element list above needs none.
    EXPECT_EQ(styles, (std::vector{ShellHooks::MaterialStyle::Default, ShellHooks::MaterialStyle::Toon}));
    EXPECT_EQ(Toast::Last(), "切换至【次元】效果，请重新切换角色以生效");
    EXPECT_EQ(Toast::Shown().size(), 2u);  // switching off shows nothing
}

// With 0 stored, the panel has to move away from its HQ default while opening. That switch comes
// from the store and not from a user, so it must neither show a toast nor set a style.
TEST_F(Settings, AStoredDefaultStyleOpensWithTheDefaultToggle) {
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_MODEL_RENDER_TYPE, 0);
    Build();
    app.Step(0.02);
    EXPECT_TRUE(s->_modelRenderDefaultToggle->isOn());
    EXPECT_FALSE(s->_modelRenderHQToggle->isOn());
    EXPECT_TRUE(Toast::Shown().empty());
    EXPECT_TRUE(styles.empty());
}
