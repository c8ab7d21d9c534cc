// The stage's controls in the main scene: the camera controllers, the perspective selector, the
// roll button and the act panel, with a column of buttons along the left edge that open them.
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Joystick.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "engine/Transform.h"
#include "scenes/SampleScene.h"
#include "scenes/StageWidgets.h"
#include "shell/PanelButtons.h"
#include "shell/ToggleGroupController.h"
#include "stage/CameraRotate.h"
#include "stage/NpcActPanelScript.h"
#include "stage/PerspectScript.h"

using engine::GameObject;
using engine::Vector2;
using namespace StageWidgets;

namespace SampleScene {

// Needs camera, firstPerson, canvas, viewer and the chat fields of Parts to be set already. It
// fills cameraRotate, stageBar, perspect and npcActPanel; BuildStagePanels adds its own buttons to
// stageBar, so this function has to run before it.
void BuildStageControls(engine::Scene& scene, Parts& parts) {
    GameObject* camera = parts.camera->gameObject();
    auto* orbit = camera->AddComponent<CameraRotate>();
    orbit->chatCanvasPortrait = parts.chatPanelPortrait;
    auto* first = camera->AddComponent<FirstPersonCamera>();
    first->playerBody = parts.firstPerson->transform();
    first->cameraOffset = {0.0f, 0.1f, 0.0f};
    // Both controllers sit on the same camera object. Switching this one off leaves the orbit
    // controller as the one enabled at the start, so the two do not both steer the camera.
    first->SetEnabled(false);
    // An Animator that the body already carries is kept; one is added only when none is found,
    // which avoids a second on the same object.
    if (!parts.firstPerson->GetComponent<engine::Animator>()) parts.firstPerson->AddComponent<engine::Animator>();
    parts.cameraRotate = orbit;

    GameObject* bar = scene.CreateObject("StageBar", parts.canvas->transform());
    // Centred a little low: on a portrait screen below the menus under the avatar and above the
    // chat panel; on a landscape one still wholly on the screen.
    Place(bar, {0, 0.5f}, {0, 0.5f}, {16, -20}, {120, 560});
    parts.stageBar = bar;

    // Perspective selector: its own button opens the menu of four.
    engine::Button* persp = BarButton(scene, bar, "PerspButton", "视角");
    auto* perspect = persp->gameObject()->AddComponent<PerspectScript>();
    perspect->_mainCamera = camera;
    GameObject* menu = scene.CreateObject("PerspMenu", parts.canvas->transform());
    Place(menu, {0, 0.5f}, {0, 0.5f}, {150, 200}, {200, 380});
    Background(menu, kPanelColour);
    // Running offset shared by the calls to item below: it captures y by reference, so the call
    // order is the order from top to bottom. The rows land at -10, -100, -190 and -280; the last
    // is 80 high and ends at -360, inside the menu's 380.
    float y = -10;
    auto item = [&](const char* name, const char* label) {
        engine::Button* b = PanelButton(scene, menu, name, label, {10, y}, {180, 80});
        y -= 90;
        return b;
    };
    perspect->_perspRoundButton = item("Round", "环绕");
    perspect->_perspFreeButton = item("Free", "自由");
    perspect->_perspFixButton = item("Fix", "锁定");
    perspect->_perspFristButton = item("First", "人称");
    menu->SetActive(false);
    perspect->_selectItemPanel = menu;
    GameObject* tip = scene.CreateObject("PerspTip", parts.canvas->transform());
    Place(tip, {0.5f, 1}, {0.5f, 1}, {0, -130}, {400, 50});
    // The caption starts empty, so the tip shows no words until the script sets some.
    perspect->_tipText = Caption(tip, "", 28);
    parts.perspect = perspect;
    parts.viewer->perspectScript = perspect;

    engine::Button* roll = BarButton(scene, bar, "RollButton", "旋转");
    roll->gameObject()->AddComponent<RotateCamera>()->mainCamera = camera;

    // The act panel (closed): target toggles, pose lists, steps and the joystick.
    GameObject* act = scene.CreateObject("NpcActPanel", parts.canvas->transform());
    Place(act, {1, 0.5f}, {1, 0.5f}, {-16, 60}, {560, 760});
    Background(act, kPanelColour);
    auto* panel = act->AddComponent<NpcActPanelScript>();
    panel->_chatSample = parts.chatSample;
    panel->_cameraBody = parts.firstPerson;
    panel->perspectScript = perspect;
    GameObject* toggles = scene.CreateObject("Target", act->transform());
    Place(toggles, {0, 1}, {0, 1}, {10, -10}, {540, 70});
    auto* group = toggles->AddComponent<engine::ToggleGroup>();
    // Makes one target switch: a background as the clickable graphic, a 6-unit strip along the
    // bottom as the mark for the on state, and a label. Each joins the same group, which the
    // controller below is given too. At x = 0 and x = 280 with a width of 260, the pair ends at
    // 540, exactly the width of the row.
    auto toggle = [&](const char* name, const char* label, float x) {
        GameObject* t = scene.CreateObject(name, toggles->transform());
        Place(t, {0, 1}, {0, 1}, {x, 0}, {260, 70});
        auto* tg = t->AddComponent<engine::Toggle>();
        tg->targetGraphic = Background(t, kButtonColour);
        GameObject* mark = scene.CreateObject("Checkmark", t->transform());
        Place(mark, {0, 0}, {0, 0}, {0, 0}, {260, 6});
        tg->graphic = Background(mark, kAccentColour);
        GameObject* text = scene.CreateObject("Text", t->transform());
        Fill(text);
        Caption(text, label, 26);
        tg->SetGroup(group);
    };
    toggle("NPCToggle", "角色", 0);
    toggle("CameraToggle", "镜头", 280);
    auto* controller = toggles->AddComponent<ToggleGroupController>();
    controller->toggleGroup = group;
    panel->toggleGroupController = controller;

    // Places a button by its offset from the top left of the act panel. With a width of 170, the
    // three posture buttons at 10, 195 and 380 end at 550, leaving the same margin of 10 on the
    // right of the 560 panel as on the left.
    auto at = [&](const char* name, const char* label, float x, float yy, float w = 100) {
        return PanelButton(scene, act, name, label, {x, yy}, {w, 70});
    };
    panel->_standButton = at("Stand", "站", 10, -90, 170);
    panel->_sitButton = at("Sit", "坐", 195, -90, 170);
    panel->_sleepButton = at("Sleep", "躺", 380, -90, 170);
    GameObject* list = scene.CreateObject("PoseList", act->transform());
    Place(list, {0, 1}, {0, 1}, {10, -170}, {540, 160});
    // The entry that serves as itemPrefab is itself a child of the list passed as layoutGroup, so
    // clearing out all children of that list would destroy the template with them.
    GameObject* entry = scene.CreateObject("PoseItem", list->transform());
    Place(entry, {0, 1}, {0, 1}, {0, 0}, {80, 70});
    entry->AddComponent<engine::Button>()->targetGraphic = Background(entry, kButtonColour);
    GameObject* entryText = scene.CreateObject("Text", entry->transform());
    Fill(entryText);
    Caption(entryText, "↺", 26);
    panel->itemPrefab = entry;
    panel->layoutGroup = list;

    GameObject* directions = scene.CreateObject("DirectionPanel", act->transform());
    Place(directions, {0, 0}, {0, 0}, {10, 100}, {540, 320});
    auto dir = [&](const char* name, const char* label, float x, float yy) {
        return PanelButton(scene, directions, name, label, {x, yy}, {100, 70});
    };
    // The buttons form a grid: columns start at 10, 120, 230 and 340, rows at -10, -90 and -170,
    // which is a button of 100 by 70 plus a gap of 10. Forward stands above Back with Left and
    // Right on either side, so a change to one offset should keep that cross intact.
    panel->_upButton = dir("Up", "上", 10, -10);
    panel->_forwardButton = dir("Forward", "前", 120, -10);
    panel->_downButton = dir("Down", "下", 230, -10);
    panel->_leftButton = dir("Left", "左", 10, -90);
    panel->_backButton = dir("Back", "后", 120, -90);
    panel->_rightButton = dir("Right", "右", 230, -90);
    panel->_rotationLButton = dir("RotationL", "左转", 10, -170);
    panel->_rotationRButton = dir("RotationR", "右转", 120, -170);
    panel->_scaleUpButton = dir("ScaleUp", "放大", 230, -170);
    panel->_scaleDownButton = dir("ScaleDown", "缩小", 340, -170);
    panel->_cameraUpButton = dir("CameraUp", "升", 340, -10);
    panel->_cameraDownButton = dir("CameraDown", "降", 340, -90);
    panel->directionPanel = directions;
    // Takes the same corner and height as the direction panel, so the two would overlap if both
    // were shown. The joystick therefore starts hidden while the direction buttons start visible.
    GameObject* joy = scene.CreateObject("JoyStickPanel", act->transform());
    Place(joy, {0, 0}, {0, 0}, {10, 100}, {320, 320});
    Background(joy, kButtonColour);
    panel->joystick = joy->AddComponent<engine::Joystick>();
    panel->joyStickPanel = joy;
    joy->SetActive(false);
    // Belongs to the act panel itself and not to either of the two overlapping panels, so hiding
    // one of them does not hide the switch. At -690 with a height of 70 it ends exactly at the
    // panel's lower edge, 760.
    panel->_switchButton = at("Switch", "摇杆", 10, -690, 170);
    act->SetActive(false);
    parts.npcActPanel = panel;
    engine::Button* open = BarButton(scene, bar, "ActButton", "动作");
    open->gameObject()->AddComponent<FunPanelButtonScript>()->funPanel = act;
}

}  // namespace SampleScene
