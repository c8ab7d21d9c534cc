// The main scene's voice side: the microphone recorder, push-to-talk and the input switch, the
// voice-activity plugin's start-up and receiver, the call button, the portrait canvas with the
// call screen and the camera preview, and the chat panels' own components.
#include "character/VoiceQuickPanelScript.h"
#include "chat/CameraPreview.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatPhone.h"
#include "chat/InputTypeController.h"
#include "chat/RecordBtnScript.h"
#include "chat/RotateScreen.h"
#include "chat/TalkFunsPanel.h"
#include "chat/UIManager.h"
#include "chat/VadReceiver.h"
#include "chat/VoiceInputs.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "scenes/SampleScene.h"
#include "shell/SelectDialog.h"

using engine::GameObject;

namespace SampleScene {

namespace {

// Creates a child object under parent, puts one T on it and returns the component, so callers
// reach the new object through gameObject(). parent is dereferenced unchecked and must not be
// null.
template <class T>
T* Add(engine::Scene& scene, const std::string& name, GameObject* parent) {
    return scene.CreateObject(name, parent->transform())->AddComponent<T>();
}

engine::Button* LabelledButton(engine::Scene& scene, const std::string& name, GameObject* parent, const std::string& label) {
    auto* button = Add<engine::Button>(scene, name, parent);
    Add<engine::Text>(scene, "Text", button->gameObject())->text = label;
    return button;
}

// The dialog is built once and remembered in parts.selectDialog; a later call with the same parts
// returns the existing one, so every user shares one dialog. The first call needs parts.canvas,
// which becomes its parent.
SelectDialog* Dialog(engine::Scene& scene, Parts& parts) {
    if (parts.selectDialog) return parts.selectDialog->GetComponent<SelectDialog>();
    GameObject* go = scene.CreateObject("SelectDialog", parts.canvas->transform());
    auto* dialog = go->AddComponent<SelectDialog>();
    dialog->messageText = Add<engine::Text>(scene, "Message", go);
    dialog->confirmButton = LabelledButton(scene, "Confirm", go, "确定");
    dialog->cancelButton = LabelledButton(scene, "Cancel", go, "取消");
    // Hidden once its text and both buttons are wired, so it stays out of sight until something
    // activates it.
    go->SetActive(false);
    parts.selectDialog = go;
    return dialog;
}

// Push-to-talk and the switch between typing and it, on a chat panel.
void InputControls(engine::Scene& scene, Parts& parts, GameObject* panel) {
    auto* controller = panel->AddComponent<InputTypeController>();
    GameObject* record = scene.CreateObject("RecordPanel", panel->transform());
    auto* recordButton = scene.CreateObject("RecordButton", record->transform());
    Add<engine::Text>(scene, "Text", recordButton)->text = "按住说话";
    auto* ptt = recordButton->AddComponent<RecordBtnScript>();
    ptt->chatSample = parts.chatSample;
    // A child of the chat panel and not of RecordPanel, so switching RecordPanel off does not take
    // this panel and its countdown with it.
    ptt->recordingPanel = scene.CreateObject("RecordingPanel", panel->transform());
    ptt->countdownText = Add<engine::Text>(scene, "Countdown", ptt->recordingPanel.get());
    ptt->recordingPanel->SetActive(false);
    auto* switchButton = Add<engine::Button>(scene, "InputTypeButton", panel);
    switchButton->gameObject()->AddComponent<engine::Image>();
    auto* switcher = switchButton->gameObject()->AddComponent<InputTypeBtnScript>();
    switcher->inputTypeController = controller;
    switcher->secondImage = Add<engine::Image>(scene, "SecondImage", switchButton->gameObject());
    // The typing field and the send button are looked up by child name, so renaming "InputField"
    // or "Button" on the panel leaves the matching switcher member unset, with no error here.
    if (engine::Transform* input = panel->transform()->Find("InputField"))
        switcher->inputField = input->gameObject()->GetComponent<engine::InputField>();
    if (engine::Transform* send = panel->transform()->Find("Button")) switcher->commitPanel = send->gameObject();
    switcher->recordPanel = record;
}

}  // namespace

// Runs after the chat agent, hub, canvas, camera and both chat panels are in parts, since they are
// used here without null checks. The order inside matters too: rotate, dialog and preview must
// exist before the call screen and the call button are given them.
void BuildVoice(engine::Scene& scene, Parts& parts) {
    ChatSample* hub = parts.chatSample;
    hub->m_VoiceInputs = parts.chatAgent->AddComponent<VoiceInputs>();
    scene.CreateObject("VadReceiver")->AddComponent<VadReceiver>()->_chatSample = hub;
    scene.CreateObject("UIManager")->AddComponent<UIManager>();

    // The portrait canvas: the character manager's portrait chat panel, and the call screen.
    GameObject* portrait = scene.CreateObject("CanvasPortrait");
    portrait->AddComponent<engine::Canvas>();
    parts.chatPanelPortrait->transform()->SetParent(portrait->transform(), false);
    parts.chatPanelPortrait->name = "ChatPanel";
    // The panel's own flag is on while its canvas is switched off below, so activating the canvas
    // is enough to show the chat. TalkPanel has its own flag off and needs a separate activation.
    parts.chatPanelPortrait->SetActive(true);
    GameObject* talkPanel = scene.CreateObject("TalkPanel", portrait->transform());
    hub->_talkMessage = Add<engine::Text>(scene, "TalkMessage", talkPanel);
    talkPanel->SetActive(false);
    portrait->SetActive(false);

    auto* rotate = scene.CreateObject("RotateScreen")->AddComponent<RotateScreen>();
    rotate->chatCanvas = parts.canvas;
    rotate->chatCanvasPortrait = portrait;
    // Created under the main canvas, then handed to both the call screen and the call button.
    SelectDialog* dialog = Dialog(scene, parts);

    // The camera preview: a canvas in front of the main camera, shown by the call screen.
    GameObject* previewCanvas = scene.CreateObject("CameraCanvas");
    auto* canvas = previewCanvas->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    // A ScreenSpaceCamera canvas is drawn through the camera set here, the same one the preview
    // keeps as mainCamera.
    canvas->worldCamera = parts.camera;
    auto* preview = previewCanvas->AddComponent<CameraPreview>();
    preview->mainCamera = parts.camera;
    GameObject* pictureObject = scene.CreateObject("RawImage", previewCanvas->transform());
    // 360 by 270 is a 4:3 picture; change both numbers together to keep that shape.
    pictureObject->AddComponent<engine::RectTransform>()->sizeDelta = {360.0f, 270.0f};
    preview->rawImage = pictureObject->AddComponent<engine::RawImage>();
    // The hub and the preview hold the same RawImage, so whatever texture one of them sets is what
    // the other sees.
    hub->_visionChatRawImage = preview->rawImage;
    previewCanvas->SetActive(false);

    auto* talk = talkPanel->AddComponent<TalkFunsPanel>();
    talk->_hangupBtn = LabelledButton(scene, "HangupButton", talkPanel, "挂断");
    talk->_cameraBtn = LabelledButton(scene, "CameraButton", talkPanel, "摄像头");
    talk->_cameraSwitchBtn = LabelledButton(scene, "CameraSwitchButton", talkPanel, "切换");
    talk->_rotateScreen = rotate;
    talk->_selectDialog = dialog;
    talk->_cameraPreview = preview;

    // The landscape chat panel: call button, push-to-talk, speech switch and its panel component.
    GameObject* panel = parts.chatPanel;
    auto* phoneButton = Add<engine::Button>(scene, "PhoneButton", panel);
    auto* phone = phoneButton->gameObject()->AddComponent<ChatPhone>();
    phone->_phoneBtn = phoneButton;
    phone->_selectDialog = dialog;
    phone->_rotateScreen = rotate;
    phone->_chatSample = hub;
    // Push-to-talk and the input switch go on the landscape panel alone; the loop below gives both
    // panels the components they have in common.
    InputControls(scene, parts, panel);
    for (GameObject* chat : {parts.chatPanel, parts.chatPanelPortrait}) {
        auto* script = chat->AddComponent<ChatPanelScipt>();
        script->chatSample = hub;
        // False on the first pass and true on the second, which is how one script class tells the
        // two panels apart.
        script->isChatPanelPortrait = chat == parts.chatPanelPortrait;
        script->_globalNPCScript = parts.npcScript;
        script->voiceButton = Add<engine::Button>(scene, "VoiceButton", chat);
        script->voiceButton->gameObject()->AddComponent<engine::Image>();
        // Builds SettingGUI/ChatInfo/Panel/Name under each chat panel. No pointer to these objects
        // is stored here, so their names and nesting are what other code has to find them by.
        GameObject* settings = scene.CreateObject("SettingGUI", chat->transform());
        GameObject* info = scene.CreateObject("ChatInfo", settings->transform());
        GameObject* box = scene.CreateObject("Panel", info->transform());
        Add<engine::Text>(scene, "Name", box);
    }

    // As a scene editor held it: the landscape panel active at load, hidden by its own start.
    parts.chatPanel->SetActive(true);

    // The quick panel is optional: without that child, or without its script, no label is made and
    // the scene still builds.
    if (engine::Transform* label = parts.chatPanel->transform()->Find("VoiceQuickPanel"))
        if (auto* quick = label->gameObject()->GetComponent<VoiceQuickPanelScript>())
            quick->voiceText = Add<engine::Text>(scene, "VoiceText", label->gameObject());
}

}  // namespace SampleScene
