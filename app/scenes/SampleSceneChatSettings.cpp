// The chat settings of the main scene: the chat-mode holder with its heart and title on the chat
// panel, and the chat-setting panel (closed) with the chat-mode and memory-mode toggles and the
// model dropdown, opened by the chat panel's settings button.
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatModes.h"
#include "chat/ChatSample.h"
#include "chat/StoryEvents.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "scenes/SampleScene.h"
#include "scenes/StageWidgets.h"
#include "shell/MessageDialog.h"
#include "shell/SelectDialog.h"

using engine::GameObject;
using namespace StageWidgets;

namespace SampleScene {

namespace {

const engine::Color kHeartColour{0.93f, 0.33f, 0.45f, 1.0f};

// The hub's chat-mode switch: the scene's holder, which stores the mode and shows it.
class ChatModeRef : public ChatModeSwitch {
public:
    explicit ChatModeRef(engine::Ref<ChatMode> mode) : mode_(std::move(mode)) {}
    void SetChatMode(int mode) override {
        if (mode_) mode_->SetChatMode(mode);
    }

private:
    engine::Ref<ChatMode> mode_;
};

// A caption at the left of a row, `y` below the panel's top.
void RowCaption(engine::Scene& scene, GameObject* panel, const std::string& name, const std::string& text, float y) {
    GameObject* go = scene.CreateObject(name, panel->transform());
    Place(go, {0, 1}, {0, 1}, {24, y}, {140, 60});
    Caption(go, text, 26)->alignment = engine::TextAnchor::MiddleLeft;
}

// A toggle drawn as a tile: its face takes the selected or unselected tint.
engine::Toggle* TileToggle(engine::Scene& scene, GameObject* panel, const std::string& name, const std::string& label,
                           engine::ToggleGroup* group, engine::Vector2 pos, float width) {
    GameObject* go = scene.CreateObject(name, panel->transform());
    Place(go, {0, 1}, {0, 1}, pos, {width, 60});
    auto* toggle = go->AddComponent<engine::Toggle>();
    toggle->targetGraphic = Background(go, engine::Color(1, 1, 1, 1));
    GameObject* text = scene.CreateObject("Label", go->transform());
    Fill(text);
    Caption(text, label, 24, kInkColour);
    toggle->SetGroup(group);
    return toggle;
}

engine::ToggleGroup* Group(engine::Scene& scene, GameObject* panel, const std::string& name) {
    GameObject* go = scene.CreateObject(name, panel->transform());
    Place(go, {0, 1}, {0, 1}, {0, 0}, {0, 0});
    return go->AddComponent<engine::ToggleGroup>();
}

// The chat input's hint text, made when the field has none yet.
engine::Text* InputHint(engine::Scene& scene, Parts& parts) {
    engine::Transform* t = parts.chatPanel->transform()->Find("InputField");
    auto* field = t ? t->gameObject()->GetComponent<engine::InputField>() : nullptr;
    if (!field) return nullptr;
    if (!field->placeholder) {
        GameObject* go = scene.CreateObject("Placeholder", field->transform());
        field->placeholder = Ensure<engine::Text>(go);
    }
    return field->placeholder.get();
}

}  // namespace

void BuildChatSettings(engine::Scene& scene, Parts& parts) {
    ChatSample* hub = parts.chatSample;
    auto* dialog = parts.selectDialog ? parts.selectDialog->GetComponent<SelectDialog>() : nullptr;
    MessageDialog* message = hub->_messageDialog.get();

    // The heart and the title of the mode, on the chat panel's top row; the holder sits on the
    // hub's object, which is active from the start, so every start stores and shows the mode.
    GameObject* info = scene.CreateObject("ChatModeInfo", parts.chatPanel->transform());
    Place(info, {1, 1}, {1, 1}, {-290, -8}, {150, 48});
    GameObject* heart = scene.CreateObject("Heart", info->transform());
    Place(heart, {0, 0.5f}, {0, 0.5f}, {0, 0}, {36, 36});
    Background(heart, kHeartColour)->raycastTarget = false;
    GameObject* title = scene.CreateObject("Title", info->transform());
    Place(title, {0, 0.5f}, {0, 0.5f}, {44, 0}, {106, 48});
    auto* titleText = Caption(title, "", 24);
    titleText->alignment = engine::TextAnchor::MiddleLeft;
    auto* mode = parts.chatAgent->AddComponent<ChatMode>();
    mode->_heartImage = heart;
    mode->_chatModeTitleText = titleText;
    hub->_chatMode = std::make_shared<ChatModeRef>(engine::Ref<ChatMode>(mode));

    GameObject* root = scene.CreateObject("ChatSettingPanel", parts.canvas->transform());
    Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 480});
    Background(root, kPanelColour);
    GameObject* heading = scene.CreateObject("Title", root->transform());
    Place(heading, {0.5f, 1}, {0.5f, 1}, {0, -16}, {400, 50});
    Caption(heading, "聊天设置", 30);

    // Chat mode.
    RowCaption(scene, root, "ChatModeLabel", "对话模式", -90);
    auto* modeSelect = root->AddComponent<ChatModeSelect>();
    modeSelect->toggleGroup = Group(scene, root, "ChatModeGroup");
    modeSelect->_normalModeToggle = TileToggle(scene, root, "NormalModeToggle", "普通模式",
                                               modeSelect->toggleGroup.get(), {180, -90}, 170);
    modeSelect->_relateModeToggle = TileToggle(scene, root, "RelateModeToggle", "陪伴模式",
                                               modeSelect->toggleGroup.get(), {362, -90}, 170);
    modeSelect->_QaBtn = PanelButton(scene, root, "ChatModeQaButton", "?", {560, -90}, {56, 60});
    modeSelect->_messageDialog = message;
    modeSelect->_chatMode = mode;

    // Memory mode.
    RowCaption(scene, root, "ChatMemLabel", "记忆模式", -180);
    auto* memSelect = root->AddComponent<ChatMemSelect>();
    memSelect->toggleGroup = Group(scene, root, "ChatMemGroup");
    const std::pair<const char*, const char*> mems[] = {
        {"FlashMemToggle", "闪存记忆"}, {"ShortMemToggle", "短期记忆"}, {"LongMemToggle", "长期记忆"}};
    std::vector<engine::Toggle*> memToggles;
    float x = 180;
    for (const auto& [name, label] : mems) {
        memToggles.push_back(TileToggle(scene, root, name, label, memSelect->toggleGroup.get(), {x, -180}, 112));
        x += 122;
    }
    memSelect->_flashMemToggle = memToggles[0];
    memSelect->_shortMemToggle = memToggles[1];
    memSelect->_longMemToggle = memToggles[2];
    memSelect->_QaBtn = PanelButton(scene, root, "ChatMemQaButton", "?", {560, -180}, {56, 60});
    memSelect->_messageDialog = message;
    memSelect->selectDialog = dialog;
    memSelect->chatHistoryListPanelScript = hub->chatHistoryPanelScript;

    // Model; its hint goes into the chat input at every start, so the setting sits on the hub's
    // object as well.
    RowCaption(scene, root, "ChatLLMLabel", "对话模型", -270);
    GameObject* dropGo = scene.CreateObject("ChatLLMDropdown", root->transform());
    Place(dropGo, {0, 1}, {0, 1}, {180, -270}, {436, 60});
    auto* dropdown = dropGo->AddComponent<engine::Dropdown>();
    dropdown->targetGraphic = Background(dropGo, engine::Color(1, 1, 1, 1));
    GameObject* caption = scene.CreateObject("Label", dropGo->transform());
    Fill(caption);
    dropdown->captionText = Caption(caption, "", 24, kInkColour);
    dropdown->AddOptions({"默认模型", "DeepSeek-R1 (慢)", "DeepSeek-R1 (快)"});
    auto* llm = parts.chatAgent->AddComponent<LLMSetting>();
    llm->_chatLLMDropdown = dropdown;
    llm->_chatInputPlaceHolder = InputHint(scene, parts);

    auto* close = PanelButton(scene, root, "CloseButton", "关闭", {200, -390}, {240, 64});
    engine::Ref<GameObject> rootRef = root;
    close->onClick.AddListener([rootRef] { if (rootRef) rootRef->SetActive(false); });

    // Opened from the chat panel's top row, between the mode and the screenshot button; clear of
    // the history button above the panel and of the dance bar at the right edge.
    auto* open = PanelButton(scene, parts.chatPanel, "ChatSettingButton", "聊天设置", {0, 0}, {120, 50});
    Place(open->gameObject(), {1, 1}, {1, 1}, {-150, -6}, {120, 50});
    open->onClick.AddListener([rootRef] { if (rootRef) rootRef->SetActive(true); });
    root->SetActive(false);
}

}  // namespace SampleScene
