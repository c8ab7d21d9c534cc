#pragma once
// The main scene: the stage with the template character, the chat hub, the character manager and
// the screen's panels. Each area has its own builder function; a feature adds its objects in its
// own function, called from Build, and finds what it needs in Parts.

#include "character/GlobalNPCScript.h"
#include "character/NPCAnimator.h"
#include "character/NPCProperty.h"
#include "character/ViewerUI.h"
#include "chat/ChatSample.h"
#include "chat/KivoLLM.h"
#include "chat/KivoTTS.h"
#include "chat/StageServices.h"
#include "stage/DanceController.h"
#include "stage/DanceListPanelScript.h"
#include "stage/NPCDance.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shell/LoadingViewScript.h"

class CameraRotate;
class PerspectScript;
class NpcActPanelScript;

namespace Cantrel::Runtime {
class LiveRoom;
class LivePanelScript;
class ManualLiveEx;
}  // namespace Cantrel::Runtime

namespace SampleScene {

struct Parts {
    // Stage.
    engine::Camera* camera = nullptr;       // "Main Camera"
    engine::GameObject* firstPerson = nullptr;
    NPCDance* npcDance = nullptr;           // "NPCDance"
    DanceListPanelScript* danceList = nullptr;  // "Canvas/DanceListPanel"
    DanceController* danceController = nullptr;  // "Canvas/DanceBar"
    engine::GameObject* defaultNpc = nullptr;  // "NPC/DefaultNpc", the template character
    // Conversation.
    engine::GameObject* chatAgent = nullptr;  // "ChatAgent"
    ChatSample* chatSample = nullptr;
    KivoLLM* llm = nullptr;
    KivoTTS* tts = nullptr;
    // Characters.
    GlobalNPCScript* npcScript = nullptr;  // "GlobalNPCScript"
    ViewerUI* viewer = nullptr;            // "ViewerUI"
    // Screen.
    engine::GameObject* canvas = nullptr;     // "Canvas"
    LoadingViewScript* loadingView = nullptr; // "Canvas/LoadingView"
    engine::GameObject* chatPanel = nullptr;  // "Canvas/ChatPanel"
    engine::GameObject* chatPanelPortrait = nullptr;
    engine::GameObject* selectDialog = nullptr;  // "Canvas/SelectDialog", the shared confirmation
    // Account area and settings.
    engine::GameObject* userCenterPanel = nullptr;  // "Canvas/UserCenterPanel"
    engine::GameObject* settingPanel = nullptr;     // "Canvas/SettingPanel"
    // Live room.
    Cantrel::Runtime::LiveRoom* liveRoom = nullptr;          // "LiveRoom"
    Cantrel::Runtime::LivePanelScript* livePanel = nullptr;  // "Canvas/LivePanel" (hidden)
    Cantrel::Runtime::ManualLiveEx* manualLive = nullptr;    // "ManualLive", the operator link
    // Stage controls.
    CameraRotate* cameraRotate = nullptr;       // on "Main Camera"
    PerspectScript* perspect = nullptr;         // "Canvas/StageBar/PerspButton"
    NpcActPanelScript* npcActPanel = nullptr;   // "Canvas/NpcActPanel" (hidden)
    engine::GameObject* stageBar = nullptr;     // "Canvas/StageBar", the stage's buttons
};

Parts Build(engine::Scene& scene);

// The areas, in the order Build makes them.
void BuildStage(engine::Scene& scene, Parts& parts);
void BuildChatAgent(engine::Scene& scene, Parts& parts);
void BuildCanvas(engine::Scene& scene, Parts& parts);
void BuildChatPanel(engine::Scene& scene, Parts& parts);
void BuildCharacterPanels(engine::Scene& scene, Parts& parts);
void BuildFavorDisplay(engine::Scene& scene, Parts& parts);
void BuildCharacterManager(engine::Scene& scene, Parts& parts);
// The avatar button, user centre, sign-in, feedback, news and the start-up fetches.
void BuildAccountArea(engine::Scene& scene, Parts& parts);
// The settings panel (closed) and what applies the stored settings at start.
void BuildSettingsPanel(engine::Scene& scene, Parts& parts);
// Push-to-talk, hands-free calls, the camera preview and the chat panels' components.
void BuildVoice(engine::Scene& scene, Parts& parts);
// The built-in numbers' performer and the trigger-word dance list.
void BuildDances(engine::Scene& scene, Parts& parts);
// The model import panels, the download page, the upload panel and the expression and part panels.
void BuildImports(engine::Scene& scene, Parts& parts);
void BuildLiveRoom(engine::Scene& scene, Parts& parts);
// The camera controllers, the perspective selector, the roll button and the act panel.
void BuildStageControls(engine::Scene& scene, Parts& parts);
// The character detail panel with its voice panel (closed), and the voice catalogue.
void BuildDetailPanel(engine::Scene& scene, Parts& parts);
// The character screen's list panel (closed).
void BuildCharacterList(engine::Scene& scene, Parts& parts);
// Built-in scenes, the capture screen, AI songs, ringtones, AR and desk-pet mode.
void BuildStagePanels(engine::Scene& scene, Parts& parts);
// The story-event bar, offer and event panel; the drama list, submission and drama panels.
void BuildStoryEvents(engine::Scene& scene, Parts& parts);
void BuildDramaChallenge(engine::Scene& scene, Parts& parts);
// The chat history panel (closed) and the chat panel's button opening it.
void BuildHistory(engine::Scene& scene, Parts& parts);
void BuildWidgets(engine::Scene& scene, Parts& parts);
// The chat-mode holder, the chat-setting panel (closed) and the chat panel's button opening it;
// after the history panel, which leaving flash memory clears.
void BuildChatSettings(engine::Scene& scene, Parts& parts);
// The services and links between the areas.
void Connect(Parts& parts);

}  // namespace SampleScene
