// The main scene's account area (avatar button, user centre, sign-in, feedback, news, start-up
// fetches) and its settings panel.
#include <string>
#include <vector>

#include "character/GlobalNPCScript.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "engine/Transform.h"
#include "model/MaterialLoader.h"
#include "scenes/SampleScene.h"
#include "shell/PanelButtons.h"
#include "shell/AppNewsScript.h"
#include "shell/AppSetting.h"
#include "shell/AppUpgradeScript.h"
#include "shell/FeedbackScript.h"
#include "shell/FunController.h"
#include "shell/SelectDialog.h"
#include "shell/ShellHooks.h"
#include "shell/UserAvatarScript.h"
#include "shell/UserCenterScript.h"
#include "shell/UserSign.h"

using engine::GameObject;

namespace SampleScene {

namespace {

// The helpers below create their child widgets through this one. The parent is dereferenced, so it
// has to exist already.
template <class T>
T* Widget(engine::Scene& scene, const std::string& name, GameObject* parent) {
    return scene.CreateObject(name, parent->transform())->AddComponent<T>();
}

// A button with its label.
engine::Button* LabelledButton(engine::Scene& scene, const std::string& name, GameObject* parent,
                               const std::string& label) {
    auto* button = Widget<engine::Button>(scene, name, parent);
    Widget<engine::Text>(scene, "Text", button->gameObject())->text = label;
    return button;
}

// Builds the shared dialog on the first call and returns the same one afterwards, with
// parts.selectDialog as the mark that it exists. The canvas must be there for the first call.
// Callers may therefore ask for it in any order without ending up with two dialogs.
SelectDialog* EnsureSelectDialog(engine::Scene& scene, Parts& parts) {
    if (parts.selectDialog) return parts.selectDialog->GetComponent<SelectDialog>();
    GameObject* go = scene.CreateObject("SelectDialog", parts.canvas->transform());
    auto* dialog = go->AddComponent<SelectDialog>();
    dialog->messageText = Widget<engine::Text>(scene, "Message", go);
    dialog->confirmButton = LabelledButton(scene, "Confirm", go, "确定");
    dialog->cancelButton = LabelledButton(scene, "Cancel", go, "取消");
    auto* input = Widget<engine::InputField>(scene, "CodeInput", go);
    input->placeholder = Widget<engine::Text>(scene, "Placeholder", input->gameObject());
    // The dialog is given the field's object and not its InputField, so the placeholder child goes
    // with it when the object is shown or hidden.
    dialog->codeInputField = input->gameObject();
    dialog->optionsDropdown = Widget<engine::Dropdown>(scene, "Options", go);
    go->SetActive(false);
    // Stored as the object, so a later call gets the component back from it, and Build can move
    // the dialog above the panels.
    parts.selectDialog = go;
    return dialog;
}

engine::Toggle* OnOffToggle(engine::Scene& scene, const std::string& name, GameObject* parent) {
    return Widget<engine::Toggle>(scene, name, parent);
}

// The entries keep the order given, and a choice is known by its position: with "关闭", "开启" the
// first is 0 and the second is 1.
engine::Dropdown* Choice(engine::Scene& scene, const std::string& name, GameObject* parent,
                         const std::vector<std::string>& options) {
    auto* dropdown = Widget<engine::Dropdown>(scene, name, parent);
    dropdown->AddOptions(options);
    return dropdown;
}

}  // namespace

// The dialog comes first because the user centre, feedback, news and upgrade scripts all store it.
// The user centre and the help text come before the avatar for the same reason: the avatar script
// is given both. Needs the canvas and the chat agent from earlier builders.
void BuildAccountArea(engine::Scene& scene, Parts& parts) {
    SelectDialog* dialog = EnsureSelectDialog(scene, parts);
    GameObject* canvas = parts.canvas;

    // User centre, closed until the avatar is tapped.
    GameObject* centreGo = scene.CreateObject("UserCenterPanel", canvas->transform());
    auto* centre = centreGo->AddComponent<UserCenterScript>();
    centre->nickNameText = Widget<engine::Text>(scene, "NickName", centreGo);
    centre->nickNameTextOut = Widget<engine::Text>(scene, "NickNameOut", centreGo);
    centre->integralText = Widget<engine::Text>(scene, "Integral", centreGo);
    centre->levelValueText = Widget<engine::Text>(scene, "Level", centreGo);
    centre->editNameButton = LabelledButton(scene, "EditNameButton", centreGo, "修改昵称");
    centre->logoutButton = LabelledButton(scene, "LogoutButton", centreGo, "退出登录");
    centre->closeButton = LabelledButton(scene, "CloseButton", centreGo, "关闭");
    centre->selectDialog = dialog;
    // Hidden after its fields are set. The avatar script gets this object below and can open it
    // through that pointer.
    centreGo->SetActive(false);
    parts.userCenterPanel = centreGo;

    // Help text, filled by the app information.
    GameObject* help = scene.CreateObject("HelpPanel", canvas->transform());
    // The text component is kept in a local because the avatar script, not the help panel,
    // receives it.
    auto* helpText = Widget<engine::Text>(scene, "Text", help);
    help->SetActive(false);

    GameObject* avatarGo = scene.CreateObject("UserAvatar", canvas->transform());
    auto* avatar = avatarGo->AddComponent<UserAvatarScript>();
    avatar->nameText = Widget<engine::Text>(scene, "Name", avatarGo);
    avatar->avatarImage = Widget<engine::Image>(scene, "Avatar", avatarGo);
    avatar->frameImage = Widget<engine::Image>(scene, "Frame", avatarGo);
    // Name, picture and frame are separate objects, and each gets its own Button so that all three
    // can take a tap. The casts bring three different component types to one base pointer, as the
    // braced list needs a single type. No listeners are added here.
    for (engine::Component* c : {static_cast<engine::Component*>(avatar->nameText.get()),
                                 static_cast<engine::Component*>(avatar->avatarImage.get()),
                                 static_cast<engine::Component*>(avatar->frameImage.get())})
        c->gameObject()->AddComponent<engine::Button>();
    avatar->userCenterPanel = centreGo;
    avatar->helpInfoText = helpText;

    auto* sign = scene.CreateObject("UserSign", canvas->transform())->AddComponent<UserSign>();
    // The button is a child of the sign-in object, so the script can sit on a parent that stays
    // active if the button is hidden.
    sign->signButton = LabelledButton(scene, "SignButton", sign->gameObject(), "签到");

    GameObject* feedbackGo = scene.CreateObject("FeedbackButton", canvas->transform());
    feedbackGo->AddComponent<engine::Button>();
    // The script shares its object with the Button added just above, and uses the same dialog as
    // the other account features.
    feedbackGo->AddComponent<FeedbackScript>()->selectDialog = dialog;

    GameObject* newsGo = scene.CreateObject("NewsButton", canvas->transform());
    newsGo->AddComponent<engine::Button>();
    auto* news = newsGo->AddComponent<AppNewsScript>();
    news->selectDialog = dialog;
    // The dot is a child of the news button, so it follows the button's place and visibility. It
    // starts hidden, and the news script holds the object to switch it.
    GameObject* dot = scene.CreateObject("TipsImage", newsGo->transform());
    dot->AddComponent<engine::Image>();
    dot->SetActive(false);
    news->tipsImage = dot;
    news->tipsText = Widget<engine::Text>(scene, "TipsText", newsGo);

    // The upgrade check rides on the chat agent; the feature flags switch it on.
    auto* upgrade = parts.chatAgent->AddComponent<AppUpgradeScript>();
    upgrade->selectDialog = dialog;
    upgrade->SetEnabled(false);
    auto* fun = scene.CreateObject("FunController")->AddComponent<FunController>();
    // This is the object that carries the disabled upgrade script, so FunController can reach that
    // component from here.
    fun->globalChatObject = parts.chatAgent;
}

// Builds the settings panel and gives AppSetting both its own widgets and the scene objects they
// act on. The camera, canvas, chat panel and template character are dereferenced without a test,
// so their builders must have run. The voice quick panel is the optional one.
void BuildSettingsPanel(engine::Scene& scene, Parts& parts) {
    GameObject* camera = parts.camera->gameObject();
    // The test keeps the camera from getting a second bloom component if one is already there.
    if (!camera->GetComponent<InertBloom>()) camera->AddComponent<InertBloom>();

    // Both terrains are created active under one parent. This builder just passes them to the
    // settings and does not choose between them.
    GameObject* ground = scene.CreateObject("Ground");
    GameObject* newTerrain = scene.CreateObject("NewTerrain", ground->transform());
    GameObject* oldTerrain = scene.CreateObject("OldTerrain", ground->transform());
    auto* music = scene.CreateObject("BGMusic")->AddComponent<engine::AudioSource>();

    GameObject* actPoints = scene.CreateObject("ActPointPanel", parts.canvas->transform());
    // Made by BuildCharacterPanels, so it is found by name. If it is missing the result is null,
    // and the field below stays unset.
    engine::Transform* voiceLabel = parts.chatPanel->transform()->Find("VoiceQuickPanel");

    GameObject* panel = scene.CreateObject("SettingPanel", parts.canvas->transform());
    auto* s = panel->AddComponent<AppSetting>();
    s->_autoStartChat = OnOffToggle(scene, "AutoStartChat", panel);
    s->_autoSceneChat = OnOffToggle(scene, "AutoSceneChat", panel);
    s->_displayActPoint = OnOffToggle(scene, "DisplayActPoint", panel);
    s->_audioQuickDisplay = OnOffToggle(scene, "AudioQuickDisplay", panel);
    s->_npcTouchInteract = OnOffToggle(scene, "NpcTouchInteract", panel);
    s->_npcFace = OnOffToggle(scene, "NpcFace", panel);
    s->_npcEventTriggle = OnOffToggle(scene, "NpcEventTriggle", panel);
    s->_npcVoiceSlider = Widget<engine::Slider>(scene, "NpcVoiceSlider", panel);
    s->_bgVoiceSlider = Widget<engine::Slider>(scene, "BgVoiceSlider", panel);
    s->_displayQualityDropdown = Choice(scene, "QualityDropdown", panel, {"流畅", "均衡", "高清"});
    s->_displayLightDropdown = Choice(scene, "LightDropdown", panel, {"关闭", "开启"});
    // Position identifies the choice, not the label: "默认" is 0, "30" is 2 and "120" is 6. An entry
    // added in the middle would shift the meaning of those after it, so code that uses the index
    // has to change along with this list.
    s->_displayFpsDropdown = Choice(scene, "FpsDropdown", panel, {"默认", "24", "30", "45", "60", "90", "120"});
    // This is the hidden template's source. For the character in conversation, the finder at the
    // end of this function looks up the source anew.
    s->_npcAudioSource = parts.defaultNpc->GetComponent<engine::AudioSource>();
    s->_bgAudioSource = music;
    s->_actPointPanel = actPoints;
    if (voiceLabel) s->_audioQuickPanel = voiceLabel->gameObject();
    s->_newTerrain = newTerrain;
    s->_oldTerrain = oldTerrain;
    s->_mainCamera = camera;
    auto* renderGroup = Widget<engine::ToggleGroup>(scene, "RenderType", panel);
    s->_modelRenderDefaultToggle = Widget<engine::Toggle>(scene, "Default", renderGroup->gameObject());
    s->_modelRenderHQToggle = Widget<engine::Toggle>(scene, "HQ", renderGroup->gameObject());
    // Joining one group makes the two render choices exclusive: switching one on switches the
    // other off. Both must join, or they could be on together.
    s->_modelRenderDefaultToggle->SetGroup(renderGroup);
    s->_modelRenderHQToggle->SetGroup(renderGroup);
    auto* close = parts.canvas->AddComponent<CloseBtnScript>();  // always active, so bound from the first frame
    // The button is inside the panel while the script that handles it is on the canvas, so
    // targetObject has to say which object to close.
    close->closeBtn = LabelledButton(scene, "CloseButton", panel, "关闭");
    close->targetObject = panel;
    panel->SetActive(false);
    parts.settingPanel = panel;
    // Flips the panel's own active flag, so the first tap opens the closed panel and the next one
    // closes it. The lambda holds an engine::Ref and ignores the tap if that is empty.
    LabelledButton(scene, "SettingButton", parts.canvas, "设置")->onClick.AddListener([panel = engine::Ref<GameObject>(panel)] {
        if (panel) panel->SetActive(!panel->activeSelf());
    });

    // A separate root object, because the settings panel has just been switched off. The applier
    // stays active and reaches the settings through this pointer.
    scene.CreateObject("SettingApplier")->AddComponent<AppSettingApplier>()->setting = s;

    // What the panel reaches above the shell.
    MaterialLoader::RegisterStyleSetter();
    // The lookup runs on each call and starts from the static chattingNPC, so it follows a change
    // of character. A source on the character itself wins; otherwise one among its children is
    // taken. With no character in conversation the answer is null, and callers must expect that.
    // Nothing is captured, so the hook keeps no pointer into this scene's Parts.
    ShellHooks::SetVoiceSourceFinder([]() -> engine::AudioSource* {
        GameObject* npc = GlobalNPCScript::chattingNPC.get();
        if (!npc) return nullptr;
        if (auto* source = npc->GetComponent<engine::AudioSource>()) return source;
        return npc->GetComponentInChildren<engine::AudioSource>();
    });
}

}  // namespace SampleScene
