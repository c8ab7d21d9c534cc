/*
 * Builds a small scene on a TestApp and wires it so that a test can load models through the viewer
 * and watch the outcome. The constructor makes the app, then Build lays out the camera, template
 * character, UI and manager, which share one RecordingHub with the template. Tests step the app
 * and read the static GlobalNPCScript::chattingNPC, the faces collected by the ModelFaceRig hook
 * and the toasts raised since Build. The statics and the hook outlive a rig, so they are set up in
 * Build and cleared in the destructor, and only one rig should be alive at a time.
 */
#pragma once
// A stage for the viewer and the character manager: camera, template character, manager (without
// its start-up requests), viewer, loading view and select dialog, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/ModelFaceRig.h"
#include "character/NPCAnimator.h"
#include "character/NPCProperty.h"
#include "character/NpcModelSelect.h"
#include "character/ViewerUI.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Dropdown.h"
#include "engine/InputField.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"

namespace viewer_test {

// The manager without the start-up road (no list request, no permissions).
struct QuietNpcScript : GlobalNPCScript {
    void Start() override { saveDefaultObjectTransform(); }
};

// Records what a hub is told.
struct RecordingHub : NPCChatHub {
    // A plain field, so a test sets the answer of isChatting directly.
    bool chatting = false;
    std::vector<std::string> sent;
    std::vector<engine::GameObject*> updates;
    bool isChatting() const override { return chatting; }
    void UpdateNPC(engine::GameObject* npc) override { updates.push_back(npc); }
    void clearChatHistoryAndMem() override {}
    void clearShortMem() override {}
    void SpeakTextTest(int, std::function<void(std::shared_ptr<engine::AudioClip>)> callback) override {
        // Answers at once, inside the call, with a null clip, so a caller waiting for speech still
        // gets its callback; an empty function is skipped because calling it would throw.
        if (callback) callback(nullptr);
    }
    void PlayVoiceNoType(std::shared_ptr<engine::AudioClip>) override {}
    void SendData(const std::string& postWord) override { sent.push_back(postWord); }
    void SendInteractChat(const std::string&, int) override {}
};

template <class T>
T* Widget(engine::GameObject* parent, const std::string& name) {
    return engine::GameObject::Create(name, parent->transform())->AddComponent<T>();
}

struct ViewerRig {
    // Declared before app because members are initialised in declaration order and app is bound to
    // *owned. Being first it is also destroyed last, after the other members.
    std::unique_ptr<TestApp> owned;
    TestApp& app;
    engine::GameObject* camera = nullptr;
    engine::GameObject* templateNpc = nullptr;
    QuietNpcScript* npcs = nullptr;
    ViewerUI* viewer = nullptr;
    LoadingViewScript* loading = nullptr;
    SelectDialog* dialog = nullptr;
    NpcModelSelect* found = nullptr;
    engine::Text* names = nullptr;
    std::shared_ptr<RecordingHub> hub = std::make_shared<RecordingHub>();
    std::vector<ModelFaceRig::PmxFace> faces;
    // Length of the engine's toast list when Build ran; toasts() skips that many entries, so
    // messages of earlier tests are not counted.
    std::size_t toastBase = 0;

    // The toasts shown since the rig was made.
    std::vector<std::string> toasts() const {
        auto all = engine::Toast::Shown();
        // With a base of 3 and 5 toasts shown, the last 2 are returned. The min keeps the start
        // iterator within the list if it has become shorter than the base, which then gives an
        // empty result.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(toastBase, all.size())), all.end()};
    }
    int ToastCount(const std::string& text) const {
        auto t = toasts();
        return static_cast<int>(std::count(t.begin(), t.end(), text));
    }

    explicit ViewerRig(const std::string& baseUrl = "")
        : owned(baseUrl.empty() ? std::make_unique<TestApp>() : std::make_unique<TestApp>(baseUrl)), app(*owned) {
        Build();
    }

    void Build() {
        // Comes before any object is made, so that no current character of an earlier test is left
        // when WaitForNewCurrent(nullptr) looks for the first one.
        GlobalNPCScript::ResetStatics();
        toastBase = engine::Toast::Shown().size();
        engine::BuildScope scope;
        camera = engine::GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->transform()->SetPositionAndRotation({0.0f, 1.0f, 3.0f}, engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
        camera->AddComponent<engine::Camera>();

        templateNpc = engine::GameObject::Create("DefaultNpc");
        templateNpc->tag = "NPC";
        templateNpc->AddComponent<engine::Animator>();
        // The volume, the box size and the property name are values the tests look for again on a
        // character equipped from this template, so changing them here means changing those
        // checks.
        templateNpc->AddComponent<engine::AudioSource>()->volume = 0.5f;
        auto* box = templateNpc->AddComponent<engine::BoxCollider>();
        box->center = {0.0f, 0.8f, 0.0f};
        box->size = {0.6f, 1.6f, 0.4f};
        auto* property = templateNpc->AddComponent<NPCProperty>();
        property->name = "模板";
        property->modelpath = "0";
        // The same hub goes to the manager below; tests compare the pointer on a built character
        // with rig.hub.
        templateNpc->AddComponent<NPCAnimator>()->chatSample = hub;
        // Switched off only after its components are in place; it serves as a source to equip
        // from, not as a visible character.
        templateNpc->SetActive(false);

        auto* canvas = engine::GameObject::Create("Canvas");
        auto* loadingGo = engine::GameObject::Create("LoadingView", canvas->transform());
        loading = loadingGo->AddComponent<LoadingViewScript>();
        loading->textView = Widget<engine::Text>(loadingGo, "Text");
        loadingGo->SetActive(false);

        auto* dialogGo = engine::GameObject::Create("SelectDialog", canvas->transform());
        dialog = dialogGo->AddComponent<SelectDialog>();
        dialog->confirmButton = Widget<engine::Button>(dialogGo, "Confirm");
        dialog->cancelButton = Widget<engine::Button>(dialogGo, "Cancel");
        dialog->messageText = Widget<engine::Text>(dialogGo, "Message");
        auto* inputGo = engine::GameObject::Create("CodeInput", dialogGo->transform());
        inputGo->AddComponent<engine::InputField>()->placeholder = Widget<engine::Text>(inputGo, "Placeholder");
        dialog->codeInputField = inputGo;
        dialog->optionsDropdown = Widget<engine::Dropdown>(dialogGo, "Options");
        dialogGo->SetActive(false);

        found = Widget<NpcModelSelect>(canvas, "NpcModelSelect");
        names = Widget<engine::Text>(canvas, "NpcName");

        auto* manager = engine::GameObject::Create("GlobalNPCScript");
        npcs = manager->AddComponent<QuietNpcScript>();
        npcs->defaultNpc = templateNpc;
        npcs->chatSample = hub;
        npcs->loadingViewScript = loading;
        npcs->chatPanelNpcName = names;
        viewer = engine::GameObject::Create("ViewerUI")->AddComponent<ViewerUI>();
        viewer->globalNPCScript = npcs;
        viewer->_loadingViewScript = loading;
        viewer->_selectDialog = dialog;
        viewer->npcModelSelect = found;
        // Closes the loop: the viewer already points at the manager, and the manager reaches the
        // viewer through vrmLoader.
        npcs->vrmLoader = viewer;
        // The hook is static but captures this, so it must not outlive the rig. It records each
        // face instead of equipping it, in call order.
        ModelFaceRig::equipPmxFace = [this](const ModelFaceRig::PmxFace& f) { faces.push_back(f); };
    }

    ~ViewerRig() {
        // Drops the lambda holding this before faces is destroyed; a later call would otherwise
        // write into a dead rig.
        ModelFaceRig::equipPmxFace = nullptr;
        GlobalNPCScript::ResetStatics();
    }

    bool loadingShown() const { return loading->gameObject()->activeSelf(); }

    // Runs until the current character is an object other than `than`.
    bool WaitForNewCurrent(engine::GameObject* than, double seconds = 60) {
        // With than null, the first character to become current ends the wait. With the old
        // character given, both "none" and "still the old one" keep it running, so a moment
        // without a current character does not count as a change.
        return app.RunUntil(
            [than] {
                engine::GameObject* now = GlobalNPCScript::chattingNPC.get();
                return now && now != than;
            },
            seconds);
    }
};

inline std::string ModelDir() { return GlobalNPCScript::GetModelDir(); }

}  // namespace viewer_test
