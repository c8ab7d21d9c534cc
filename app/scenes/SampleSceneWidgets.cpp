// The main scene's small widgets: hover tips on the stage bar, one stage panel open at a time, a
// first-run tips card, copying the reply, clearing the input, and popups closing on a touch
// outside them.
#include <map>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GraphicRaycaster.h"
#include "engine/InputField.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "scenes/SampleScene.h"
#include "scenes/StageWidgets.h"
#include "shell/PanelButtons.h"
#include "shell/PointerWidgets.h"

using engine::GameObject;
using namespace StageWidgets;

namespace SampleScene {

namespace {

const std::map<std::string, std::string> kBarTips = {
    {"PerspButton", "切换视角"},   {"RollButton", "旋转镜头"},     {"ActButton", "角色动作"},
    {"SceneButton", "切换场景"},   {"SongButton", "AI歌曲"},       {"RingToneButton", "来电铃声"},
    {"DeskPetButton", "桌面宠物"}, {"ARButton", "AR模式"},
};

// A tip to the right of a bar button, hidden until the pointer is over the button.
void AddTip(engine::Scene& scene, GameObject* button, const std::string& text) {
    GameObject* bg = scene.CreateObject("TipsBg", button->transform());
    bg->transform()->SetSiblingIndex(0);  // the tip's background is the first child
    Place(bg, {1, 0.5f}, {0, 0.5f}, {8, 0}, {150, 48});
    Background(bg, kPanelColour)->raycastTarget = false;
    GameObject* label = scene.CreateObject("Text", bg->transform());
    Fill(label);
    Caption(label, "", 22);
    bg->SetActive(false);
    button->AddComponent<HoverButton>()->tipsMsg = text;
}

}  // namespace

void BuildWidgets(engine::Scene& scene, Parts& parts) {
    GameObject* canvas = parts.canvas;
    if (!canvas->GetComponent<engine::GraphicRaycaster>()) canvas->AddComponent<engine::GraphicRaycaster>();

    // Stage bar: a tip on each button; the panels its buttons open are shown one at a time.
    std::vector<engine::Ref<GameObject>> barPanels;
    if (GameObject* bar = parts.stageBar) {
        for (int i = 0; i < bar->transform()->childCount(); ++i) {
            GameObject* button = bar->transform()->GetChild(i)->gameObject();
            if (auto it = kBarTips.find(button->name); it != kBarTips.end()) AddTip(scene, button, it->second);
            if (auto* fun = button->GetComponent<FunPanelButtonScript>(); fun && fun->funPanel)
                barPanels.push_back(fun->funPanel);
        }
    }
    for (auto& panel : barPanels) panel->AddComponent<MutualObjects>()->mutualObjectArray = barPanels;

    // The chat panel: copy the reply, clear the input.
    if (GameObject* chat = parts.chatPanel) {
        if (engine::Transform* msg = chat->transform()->Find("TextBack/Image/MsgText")) {
            GameObject* bubble = msg->parent()->gameObject();
            engine::Button* copy = PanelButton(scene, bubble, "CopyButton", "复制", {0, 0}, {90, 44});
            Place(copy->gameObject(), {1, 0}, {1, 0}, {-12, 10}, {90, 44});
            copy->gameObject()->AddComponent<CopyButtonScript>()->copyText = msg->gameObject()->GetComponent<engine::Text>();
        }
        if (engine::Transform* field = chat->transform()->Find("InputField")) {
            engine::Button* clear = PanelButton(scene, field->gameObject(), "ClearButton", "×", {0, 0}, {60, 60});
            Place(clear->gameObject(), {1, 0.5f}, {1, 0.5f}, {-12, 0}, {60, 60});
            field->gameObject()->AddComponent<InputFiledClear>()->ClearButton = clear;
        }
    }

    // The history's copy-and-edit popup closes on a touch outside it.
    if (engine::Transform* operate = canvas->transform()->Find("ChatHistoryPanel/HistoryOperate"))
        operate->gameObject()->AddComponent<HidePanelOnClickOutside>();

    // First-run tips: a tap dismisses them for good; they can be dragged aside.
    GameObject* tips = scene.CreateObject("TipsPanel", canvas->transform());
    Place(tips, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {440, 160});
    auto* tipsButton = tips->AddComponent<engine::Button>();
    tipsButton->targetGraphic = Background(tips, kPanelColour);
    GameObject* tipsText = scene.CreateObject("Text", tips->transform());
    Fill(tipsText);
    Caption(tipsText, "点击角色与TA互动，拖动屏幕转动视角，\n长按历史消息可复制或编辑。\n点击关闭提示，按住可拖动", 22);
    tips->AddComponent<TipsPanelScript>();
    tips->AddComponent<UIDragHandler>();
}

}  // namespace SampleScene
