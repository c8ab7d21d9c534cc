/*
 * Assembles the main scene by running one builder per area, each adding objects to the scene and
 * leaving pointers in the shared Parts for the builders after it. The stage and chat agent come
 * first, then the canvas, the chat panel and the character panels, and then the manager that looks
 * those panels up by path. Connect runs after the builders and joins chat, dance and character
 * code through small reference adapters and static callbacks. Object names are part of the
 * contract, since several links are found by name and not through Parts.
 */
#include "scenes/SampleScene.h"

#include "scenes/Layout.h"

#include <memory>

#include "character/LoadVRMPanelScript.h"
#include "character/NPCClick.h"
#include "character/NPCChatLinks.h"
#include "character/NPCDetailPanel.h"
#include "character/UserNpcFavorController.h"
#include "character/VoiceQuickPanelScript.h"
#include "chat/ChatNpcServices.h"
#include "chat/LLMLinks.h"
#include "chat/NpcServicesAdapter.h"
#include "chat/VadPlugin.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Quaternion.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/Services.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "shell/MessageDialog.h"

using engine::GameObject;

namespace SampleScene {

namespace {

// Makes a child object under parent and returns the new component, not the object. Callers that
// need to nest further go through gameObject(). The parent is dereferenced, so it must not be
// null.
template <class T>
T* Widget(engine::Scene& scene, const std::string& name, GameObject* parent) {
    return scene.CreateObject(name, parent->transform())->AddComponent<T>();
}

}  // namespace

// The order of the calls carries dependencies. BuildChatPanel uses the chatSample made by
// BuildChatAgent and the canvas from BuildCanvas; BuildCharacterManager copies pointers from Parts
// and searches for panels that must already exist. A builder moved ahead of its source would copy
// a null or dereference one.
Parts Build(engine::Scene& scene) {
    engine::BuildScope scope;
    Parts parts;
    BuildStage(scene, parts);
    BuildChatAgent(scene, parts);
    BuildCanvas(scene, parts);
    BuildChatPanel(scene, parts);
    BuildCharacterPanels(scene, parts);
    BuildCharacterManager(scene, parts);
    BuildAccountArea(scene, parts);
    BuildSettingsPanel(scene, parts);
    BuildVoice(scene, parts);
    BuildDances(scene, parts);
    BuildCharacterList(scene, parts);
    BuildImports(scene, parts);
    BuildLiveRoom(scene, parts);
    BuildStageControls(scene, parts);
    BuildStagePanels(scene, parts);
    BuildStoryEvents(scene, parts);
    BuildDramaChallenge(scene, parts);
    BuildHistory(scene, parts);
    BuildWidgets(scene, parts);
    BuildChatSettings(scene, parts);
    // The shared dialogs, then the loading view, stay over every panel.
    if (parts.selectDialog) parts.selectDialog->transform()->SetAsLastSibling();
    // The message dialog belongs to the chat sample and may be absent, hence the test. Each of
    // these calls puts its object after its siblings, so the one moved last, the loading view,
    // ends on top.
    if (parts.chatSample->_messageDialog) parts.chatSample->_messageDialog->transform()->SetAsLastSibling();
    parts.loadingView->transform()->SetAsLastSibling();
    // Runs after all the builders, because it looks up the favour display, the click handler and
    // the template's animator that they made.
    Connect(parts);
    SceneLayout::Sample(parts.canvas);
    return parts;
}

void BuildStage(engine::Scene& scene, Parts& parts) {
    // The camera looks at the character from the front (the character faces +Z).
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    // The camera stands at z = 3 and the half turn about Y points it back along -Z, towards a
    // character at the origin.
    camera->transform()->SetPositionAndRotation({0.0f, 1.3f, 3.0f}, engine::Quaternion::Euler({0.0f, 180.0f, 0.0f}));
    parts.camera = camera->AddComponent<engine::Camera>();

    parts.firstPerson = scene.CreateObject("FirstPerson");
    parts.firstPerson->transform()->SetPosition({0.0f, 1.5f, 2.0f});

    parts.npcDance = scene.CreateObject("NPCDance")->AddComponent<NPCDance>();

    // The template character: shown only when a character on the built-in model uses it.
    GameObject* npcRoot = scene.CreateObject("NPC");
    GameObject* npc = scene.CreateObject("DefaultNpc", npcRoot->transform());
    npc->tag = "NPC";
    auto* animator = npc->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(engine::Resources::Load<engine::RuntimeAnimatorController>("Dance/Act_Default"));
    // BuildSettingsPanel later fetches this source from the template and hands it to the settings
    // as the character's voice source.
    npc->AddComponent<engine::AudioSource>();
    // The box is as tall as twice its centre height: 0.8 plus or minus 0.8 covers y from 0 to 1.6,
    // so it starts at the object's origin. Across it reaches 0.3 to each side, and 0.2 front and
    // back.
    auto* box = npc->AddComponent<engine::BoxCollider>();
    box->center = {0.0f, 0.8f, 0.0f};
    box->size = {0.6f, 1.6f, 0.4f};
    auto* property = npc->AddComponent<NPCProperty>();
    property->modelpath = "0";
    npc->AddComponent<NPCAnimator>();
    // Switched off once its components are in place. Parts keeps the pointer, through which the
    // manager, the settings and Connect reach the hidden template.
    npc->SetActive(false);
    parts.defaultNpc = npc;
}

// Puts the chat, the language model, the speech output and the logger on one object, then plugs
// the model and speech into the chat's settings. BuildStage must have run, or the chat would get a
// null npcDance.
void BuildChatAgent(engine::Scene& scene, Parts& parts) {
    parts.chatAgent = scene.CreateObject("ChatAgent");
    parts.chatSample = parts.chatAgent->AddComponent<ChatSample>();
    parts.llm = parts.chatAgent->AddComponent<KivoLLM>();
    parts.tts = parts.chatAgent->AddComponent<KivoTTS>();
    parts.chatSample->m_ChatSettings.m_ChatModel = parts.llm;
    parts.chatSample->m_ChatSettings.m_TextToSpeech = parts.tts;
    parts.chatSample->npcDance = parts.npcDance;
    parts.chatSample->dialogueLogger = parts.chatAgent->AddComponent<DialogueLogger>();
}

void BuildCanvas(engine::Scene& scene, Parts& parts) {
    parts.canvas = scene.CreateObject("Canvas");
    parts.canvas->AddComponent<engine::Canvas>();
    // The view is made early because the manager and viewer need its pointer. Panels added later
    // would come after it among the siblings, which is why Build moves it to the end again.
    GameObject* loading = scene.CreateObject("LoadingView", parts.canvas->transform());
    parts.loadingView = loading->AddComponent<LoadingViewScript>();
    parts.loadingView->textView = Widget<engine::Text>(scene, "Text", loading);
    loading->SetActive(false);
}

void BuildChatPanel(engine::Scene& scene, Parts& parts) {
    GameObject* panel = scene.CreateObject("ChatPanel", parts.canvas->transform());
    parts.chatPanel = panel;
    // Not kept in Parts: BuildCharacterManager finds this text by the name "NpcName", so renaming
    // it would leave the manager without its name label.
    Widget<engine::Text>(scene, "NpcName", panel);
    auto* input = Widget<engine::InputField>(scene, "InputField", panel);
    GameObject* bubbleBox = scene.CreateObject("TextBack", panel->transform());
    GameObject* image = scene.CreateObject("Image", bubbleBox->transform());
    auto* bubble = Widget<engine::Text>(scene, "MsgText", image);
    auto* send = Widget<engine::Button>(scene, "Button", panel);
    Widget<engine::Text>(scene, "Text", send->gameObject())->text = "发送";
    // Hands the input, the bubble text and the send button to the chat in one call, while the
    // panel is still active.
    parts.chatSample->UpdateChatPanel(input, bubble, send);
    panel->SetActive(false);

    parts.chatPanelPortrait = scene.CreateObject("ChatPanelPortrait", parts.canvas->transform());
    parts.chatPanelPortrait->SetActive(false);
}

void BuildCharacterPanels(engine::Scene& scene, Parts& parts) {
    // Stand-ins until the panels themselves are built.
    scene.CreateObject("LoadVRMPanel", parts.canvas->transform())->AddComponent<LoadVRMPanelScript>();
    // Parent and name matter here: the manager searches for "ChatPanel/VoiceQuickPanel", and the
    // settings panel looks for the same child under the chat panel.
    scene.CreateObject("VoiceQuickPanel", parts.chatPanel->transform())->AddComponent<VoiceQuickPanelScript>();
    BuildFavorDisplay(scene, parts);
    BuildDetailPanel(scene, parts);
}

// One object carries the heart image, the favour controller and the popup, with the texts as its
// children. The image is of the Filled type so that it can be drawn in part, as a heart showing a
// level needs.
void BuildFavorDisplay(engine::Scene& scene, Parts& parts) {
    GameObject* favor = scene.CreateObject("FavorController", parts.chatPanel->transform());
    auto* heart = favor->AddComponent<engine::Image>();
    heart->type = engine::Image::Type::Filled;
    auto* display = favor->AddComponent<UserNpcFavorController>();
    display->heartFillImage = heart;
    display->favorPercentText = Widget<engine::Text>(scene, "FavorPercentText", favor);
    display->favorLevelText = Widget<engine::Text>(scene, "FavorLevelText", favor);
    auto* popup = favor->AddComponent<AffectionText>();
    popup->text = Widget<engine::Text>(scene, "AffectionText", favor);
}

// Gathers what the earlier builders made into GlobalNPCScript. Stage, loading view and chat panel
// come straight from Parts, while the panels without a field there are searched for under the
// canvas.
void BuildCharacterManager(engine::Scene& scene, Parts& parts) {
    parts.viewer = scene.CreateObject("ViewerUI")->AddComponent<ViewerUI>();
    GameObject* manager = scene.CreateObject("GlobalNPCScript");
    auto* npcs = manager->AddComponent<GlobalNPCScript>();
    parts.npcScript = npcs;
    npcs->firstPerson = parts.firstPerson;
    npcs->defaultNpc = parts.defaultNpc;
    npcs->vrmLoader = parts.viewer;
    npcs->loadingViewScript = parts.loadingView;
    npcs->chatPanel = parts.chatPanel;
    npcs->chatPanelPortrait = parts.chatPanelPortrait;
    if (auto* name = parts.chatPanel->transform()->Find("NpcName")) npcs->chatPanelNpcName = name->gameObject()->GetComponent<engine::Text>();
    // Follows a path from the canvas and gives null when it leads nowhere, in which case the
    // caller leaves that field unset. "ChatPanel/FavorController" goes from the canvas to
    // ChatPanel, then to its child. ChatPanel is already hidden by now, so the search relies on
    // reaching inactive objects.
    auto find = [&parts](const char* path) -> GameObject* {
        engine::Transform* t = parts.canvas->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    };
    if (GameObject* o = find("NPCDetailPanel")) npcs->npcDetailPanel = o->GetComponent<NPCDetailPanel>();
    if (GameObject* o = find("LoadVRMPanel")) npcs->loadVRMPanelScript = o->GetComponent<LoadVRMPanelScript>();
    if (GameObject* o = find("ChatPanel/VoiceQuickPanel")) npcs->voiceQuickPanelScript = o->GetComponent<VoiceQuickPanelScript>();
    if (GameObject* o = find("ChatPanel/FavorController"))
        npcs->_userNpcFavorController = o->GetComponent<UserNpcFavorController>();
    // The link runs both ways: the manager has the viewer as its vrmLoader, and the viewer gets
    // the manager here.
    parts.viewer->globalNPCScript = npcs;
    parts.viewer->_loadingViewScript = parts.loadingView;
    // Taps on characters.
    auto* click = manager->AddComponent<NPCClick>();
    // The handler sits on the manager's object, so Connect can get it through npcScript. Its
    // chatSample is filled in there, not here.
    click->chatPanel = parts.chatPanel;
    click->chatPanelPortrait = parts.chatPanelPortrait;
    click->_globalNPCScript = npcs;
}

// Needs llm, chatPanel, chatSample, npcDance, npcScript and defaultNpc set in Parts. The favour
// display, click handler and animator are tested first, and a missing one just skips its link.
void Connect(Parts& parts) {
    if (auto* favor = parts.chatPanel->transform()->Find("FavorController"))
        parts.llm->userNpcFavorController = std::make_shared<LLMFavorDisplayRef<UserNpcFavorController>>(
            engine::Ref<UserNpcFavorController>(favor->gameObject()->GetComponent<UserNpcFavorController>()));
    engine::Services::Set<ChatNpcServices>(std::make_shared<NpcServicesAdapter>());
    // One hub is shared by the manager, the click handler and the template's animator. The shared
    // pointer owns the adapter, while the chat component itself is held through an engine::Ref.
    auto hub = std::make_shared<NPCChatHubRef<ChatSample>>(engine::Ref<ChatSample>(parts.chatSample));
    auto performer = std::make_shared<NPCPerformerRef<BuiltInPerformer>>(engine::Ref<BuiltInPerformer>(parts.npcDance));
    parts.npcScript->chatSample = hub;
    if (auto* click = parts.npcScript->GetComponent<NPCClick>()) click->chatSample = hub;
    // These are static members, so they serve the class as a whole. Each lambda reads its flag
    // when called, so a later change of mode is seen without setting the callback again.
    NPCClick::isDeskPetMode = [] { return StageModeFlags::s_isDeskPetMode; };
    NPCClick::isVading = [] { return VadPlugin::isVading; };
    if (auto* animator = parts.defaultNpc->GetComponent<NPCAnimator>()) {
        animator->chatSample = hub;
        animator->npcDance = performer;
    }
}

}  // namespace SampleScene
