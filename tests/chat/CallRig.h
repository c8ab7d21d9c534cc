/*
 * Builds the voice-call scene on top of VoiceRig and wires its components to each other by hand,
 * as a scene file would. The hub, the call button, the talk panel and the camera preview share one
 * dialog, one screen rotator and one picture, so an action on one piece can be observed on
 * another. Construction grants the permissions and runs one frame, after which a test can click
 * buttons or drive the voice plugin through its listener.
 */
#pragma once
// The main scene's voice-call pieces around the chat hub: the plugin's receiver and start-up, the
// call button and dialog, the two chat canvases with the call screen, and the camera preview.

#include "VoiceRig.h"
#include "chat/CameraPreview.h"
#include "chat/ChatPhone.h"
#include "chat/RotateScreen.h"
#include "chat/TalkFunsPanel.h"
#include "chat/UIManager.h"
#include "chat/VadReceiver.h"
#include "engine/Canvas.h"
#include "engine/Permission.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/VoiceActivity.h"
#include "shell/SelectDialog.h"

struct CallRig : VoiceRig {
    engine::Text* talkMessage = nullptr;
    SelectDialog* dialog = nullptr;
    engine::GameObject* chatCanvas = nullptr;
    engine::GameObject* portraitCanvas = nullptr;
    engine::GameObject* talkPanel = nullptr;
    RotateScreen* rotate = nullptr;
    ChatPhone* phone = nullptr;
    TalkFunsPanel* talk = nullptr;
    CameraPreview* preview = nullptr;
    engine::RawImage* picture = nullptr;
    engine::Camera* mainCamera = nullptr;

    CallRig() {
        {
            // The inner block closes the build scope once all references are set, before
            // permissions are granted and the first frame runs.
            engine::BuildScope scope;
            Build();
        }
        // A user who allowed the microphone and the camera before.
        Permissions().Grant(engine::Permission::Microphone);
        Permissions().Grant(engine::Permission::Camera);
        app.Step(0.02);
    }
    static engine::IPermissionService::Granting& Permissions() {
        // The cast to a reference throws std::bad_cast when the registered service is not the
        // granting kind, so a wrong set-up fails at once.
        return dynamic_cast<engine::IPermissionService::Granting&>(engine::Services::Get<engine::IPermissionService>());
    }
    void Build() {
        using engine::GameObject;
        talkMessage = GameObject::Create("TalkMessage")->AddComponent<engine::Text>();
        hub->_talkMessage = talkMessage;
        GameObject::Create("VadReceiver")->AddComponent<VadReceiver>()->_chatSample = hub;

        auto* dialogObject = GameObject::Create("SelectDialog");
        dialog = dialogObject->AddComponent<SelectDialog>();
        dialog->confirmButton = GameObject::Create("Confirm", dialogObject->transform())->AddComponent<engine::Button>();
        dialog->cancelButton = GameObject::Create("Cancel", dialogObject->transform())->AddComponent<engine::Button>();
        dialog->messageText = GameObject::Create("Message", dialogObject->transform())->AddComponent<engine::Text>();
        // The dialog starts hidden, so its buttons are not wired yet; Confirm() allows for that.
        dialogObject->SetActive(false);

        chatCanvas = GameObject::Create("ChatCanvas");
        GameObject::Create("ChatPanel", chatCanvas->transform());
        portraitCanvas = GameObject::Create("ChatCanvasPortrait");
        GameObject::Create("ChatPanel", portraitCanvas->transform());
        talkPanel = GameObject::Create("TalkPanel", portraitCanvas->transform());
        // The call starts from the landscape canvas. The talk panel lies under this hidden
        // portrait canvas.
        portraitCanvas->SetActive(false);
        rotate = GameObject::Create("RotateScreen")->AddComponent<RotateScreen>();
        rotate->chatCanvas = chatCanvas;
        rotate->chatCanvasPortrait = portraitCanvas;

        auto* cameraObject = GameObject::Create("Main Camera");
        mainCamera = cameraObject->AddComponent<engine::Camera>();
        auto* previewCanvas = GameObject::Create("CameraCanvas");
        previewCanvas->AddComponent<engine::RectTransform>()->sizeDelta = {1080, 1920};
        previewCanvas->AddComponent<engine::Canvas>();
        preview = previewCanvas->AddComponent<CameraPreview>();
        auto* image = GameObject::Create("RawImage", previewCanvas->transform());
        // The 400 x 300 box is the size the preview fits its picture into; the aspect test's
        // expected sizes are derived from it.
        image->AddComponent<engine::RectTransform>()->sizeDelta = {400, 300};
        picture = image->AddComponent<engine::RawImage>();
        preview->rawImage = picture;
        preview->mainCamera = mainCamera;
        // The hub and the preview hold the same RawImage, so the hub finds the camera picture that
        // the preview puts there.
        hub->_visionChatRawImage = picture;
        previewCanvas->SetActive(false);

        talk = talkPanel->AddComponent<TalkFunsPanel>();
        talk->_hangupBtn = GameObject::Create("Hangup", talkPanel->transform())->AddComponent<engine::Button>();
        talk->_cameraBtn = GameObject::Create("Camera", talkPanel->transform())->AddComponent<engine::Button>();
        talk->_cameraSwitchBtn = GameObject::Create("Switch", talkPanel->transform())->AddComponent<engine::Button>();
        talk->_rotateScreen = rotate;
        // The talk panel and the call button use the same dialog, so Confirm() answers whichever
        // of them opened it.
        talk->_selectDialog = dialog;
        talk->_cameraPreview = preview;

        auto* phoneButton = GameObject::Create("PhoneButton", chatCanvas->transform());
        phone = phoneButton->AddComponent<ChatPhone>();
        phone->_phoneBtn = phoneButton->AddComponent<engine::Button>();
        phone->_selectDialog = dialog;
        phone->_rotateScreen = rotate;
        phone->_chatSample = hub;
        GameObject::Create("UIManager")->AddComponent<UIManager>();
    }

    // Confirms the dialog that is open (its buttons are wired when it first shows).
    void Confirm() {
        // The frame before the click lets a freshly shown dialog wire its buttons; without it the
        // click would reach no handler. The frame after lets the confirmed action take effect.
        app.Step(0.02);
        dialog->confirmButton->Click();
        app.Step(0.02);
    }
    engine::IVoiceActivity::Listener& Plugin() {
        // Gives tests the plugin's listener side, to raise voice events themselves. As with
        // Permissions(), another kind of service throws std::bad_cast.
        return dynamic_cast<engine::IVoiceActivity::Listener&>(engine::Services::Get<engine::IVoiceActivity>());
    }
    // The name must be a direct child made in Build(), "ChatPanel" or "TalkPanel", because the
    // result of Find is used unchecked.
    engine::GameObject* PortraitChild(const char* name) { return portraitCanvas->transform()->Find(name)->gameObject(); }
};
