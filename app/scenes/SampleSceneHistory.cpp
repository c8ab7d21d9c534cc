/*
 * Builds the chat history screen: a full-size panel with a title, close and clear buttons, a
 * pull-to-refresh list and an edit panel above it, wired to the scripts that run them. The order
 * matters, because the bubble templates need the edit panel that a long press opens, and the list
 * script needs the finished templates. Both bubble kinds come from one function and stay inactive
 * under the list as prefabs. The screen starts hidden; the chat panel's history button shows it,
 * and its close button hides it and shows the chat panel.
 */
#include "chat/ChatHistoryListPanelScript.h"
#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/EventTrigger.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "scenes/SampleScene.h"
#include "scenes/StageWidgets.h"
#include "shell/PanelButtons.h"
#include "shell/SelectDialog.h"

using engine::GameObject;
using namespace StageWidgets;

namespace SampleScene {

namespace {

// A bubble template under the list: its background and text, avatar or recall button, and the
// long-press detector opening the edit panel.
GameObject* BubbleTemplate(engine::Scene& scene, const std::string& name, GameObject* list,
                           engine::RectTransform* content, bool assistant, GameObject* editPanel) {
    GameObject* go = scene.CreateObject(name, list->transform());
    auto* row = Place(go, {0, 1}, {0.5f, 1}, {0, 0}, {0, 120});
    auto* box = go->AddComponent<ChatBox>();
    go->AddComponent<engine::EventTrigger>();
    Background(go, engine::Color(0, 0, 0, 0));  // takes the presses
    GameObject* bg = scene.CreateObject("ChatBg", go->transform());
    // An anchor of 0 puts the assistant's bubble at the left, 90 units in, clear of the avatar
    // that spans 10 to 80; an anchor of 1 puts the user's at the right, 20 units in.
    box->chatBackground = Place(bg, {assistant ? 0.0f : 1.0f, 1}, {assistant ? 0.0f : 1.0f, 1},
                                {assistant ? 90.0f : -20.0f, -10}, {200, 100});
    // The bubble's image ignores raycasts, so a press on it falls through to the transparent image
    // of the row, where the long-press detector sits.
    Background(bg, assistant ? kButtonColour : kAccentColour)->raycastTarget = false;
    GameObject* text = scene.CreateObject("Text", bg->transform());
    Fill(text);
    auto* t = Caption(text, "", 24, kInkColour);
    t->alignment = engine::TextAnchor::MiddleLeft;
    box->chatText = t;
    box->npcChatItem = row;
    box->scrollViewContent = content;
    box->fontSize = 24;
    box->horizonPadding = assistant ? 10.0f : 80.0f;
    if (assistant) {
        GameObject* avatar = scene.CreateObject("NPCAvatar", go->transform());
        Place(avatar, {0, 1}, {0, 1}, {10, -10}, {70, 70});
        GameObject* avatarBg = scene.CreateObject("AvatarBg", avatar->transform());
        Fill(avatarBg);
        GameObject* image = scene.CreateObject("Avatar", avatarBg->transform());
        Fill(image);
        Background(image, engine::Color(1, 1, 1, 1))->raycastTarget = false;
        PanelButton(scene, go, "ReplayButton", "重播", {10, -85}, {70, 30});
    } else {
        auto* recall = PanelButton(scene, go, "RecallButton", "回溯", {0, -85}, {70, 30});
        // PanelButton takes no anchor, so the button is placed again to hang from the row's top
        // right corner, on the user's side.
        Place(recall->gameObject(), {1, 1}, {1, 1}, {-20, -85}, {70, 30});
    }
    go->AddComponent<LongPressHandler>()->targetPanel = editPanel;
    go->SetActive(false);
    return go;
}

}  // namespace

// parts.canvas and parts.chatSample must be set, since both are dereferenced here; a missing
// selectDialog just leaves the scripts with a null dialog.
void BuildHistory(engine::Scene& scene, Parts& parts) {
    auto* dialog = parts.selectDialog ? parts.selectDialog->GetComponent<SelectDialog>() : nullptr;

    GameObject* root = scene.CreateObject("ChatHistoryPanel", parts.canvas->transform());
    Fill(root);
    Background(root, kPanelColour);
    auto* panel = root->AddComponent<ChatHistoryListPanelScript>();

    GameObject* title = scene.CreateObject("TitlePanel", root->transform());
    Place(title, {0.5f, 1}, {0.5f, 1}, {0, -10}, {400, 60});
    Caption(scene.CreateObject("Text", title->transform()), "", 28);
    Fill(title->transform()->Find("Text")->gameObject());

    auto* close = PanelButton(scene, root, "CloseButton", "关闭", {10, -10}, {110, 60});
    panel->clearHistoryBtn = PanelButton(scene, root, "ClearButton", "清空记忆", {0, -10}, {140, 60});
    Place(panel->clearHistoryBtn->gameObject(), {1, 1}, {1, 1}, {-10, -10}, {140, 60});

    GameObject* view = scene.CreateObject("ScrollView", root->transform());
    auto* viewRect = Ensure<engine::RectTransform>(view);
    viewRect->anchorMin = {0, 0};
    viewRect->anchorMax = {1, 1};
    viewRect->SetOffsetMin({10, 10});
    // The top inset of 80 leaves a strip for the title and the buttons, which end at 10 + 60 = 70.
    viewRect->SetOffsetMax({-10, -80});
    Background(view, engine::Color(0, 0, 0, 0.2f));
    auto* scroll = view->AddComponent<PullRefreshScrollView>();
    scroll->horizontal = false;
    GameObject* content = scene.CreateObject("Content", view->transform());
    auto* contentRect = Ensure<engine::RectTransform>(content);
    contentRect->anchorMin = {0, 1};
    contentRect->anchorMax = {1, 1};
    contentRect->pivot = {0.5f, 1};
    contentRect->sizeDelta = {0, 0};
    scroll->content = contentRect;

    // The edit panel, over the list.
    GameObject* edit = scene.CreateObject("HistoryOperate", root->transform());
    Place(edit, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 360});
    Background(edit, kPanelColour);
    auto* operate = edit->AddComponent<HistoryOperate>();
    GameObject* field = scene.CreateObject("Input", edit->transform());
    Place(field, {0, 1}, {0, 1}, {20, -20}, {520, 220});
    Background(field, kButtonColour);
    auto* input = field->AddComponent<engine::InputField>();
    GameObject* fieldText = scene.CreateObject("Text", field->transform());
    Fill(fieldText);
    input->textComponent = Caption(fieldText, "", 22, kInkColour);
    operate->_textInputField = input;
    operate->_copyButton = PanelButton(scene, edit, "CopyButton", "复制", {20, -260}, {150, 70});
    operate->_saveButton = PanelButton(scene, edit, "SaveButton", "保存", {195, -260}, {150, 70});
    // The component sits on the canvas because `edit` is switched off a few lines below; on `edit`
    // itself it would have to wait until the panel is first shown.
    auto* closeEdit = parts.canvas->AddComponent<CloseBtnScript>();  // bound from the first frame
    closeEdit->closeBtn = PanelButton(scene, edit, "CloseButton", "关闭", {370, -260}, {150, 70});
    closeEdit->targetObject = edit;
    operate->_selectDialog = dialog;
    operate->_chatHistoryListPanelScript = panel;
    edit->SetActive(false);

    // The templates come after `edit`, whose pointer their long-press handlers store. They are
    // children of the content given as layoutGroup, so clearing that content has to leave these
    // two in place.
    panel->assistantPrefab = BubbleTemplate(scene, "AssistantItem", content, contentRect, true, edit);
    panel->userPrefab = BubbleTemplate(scene, "UserItem", content, contentRect, false, edit);
    panel->layoutGroup = content->transform();
    panel->scrollRect = scroll;
    panel->selectDialog = dialog;
    panel->loadingViewScript = parts.loadingView;
    panel->globalNPCScript = parts.npcScript;
    panel->chatSample = parts.chatSample;
    parts.chatSample->chatHistoryPanelScript = panel;

    engine::Ref<GameObject> rootRef = root;
    engine::Ref<GameObject> chatPanel = parts.chatPanel;
    // Closing also shows the chat panel, while opening leaves that panel's state as it is. The
    // Refs are captured by value and tested because the listeners run after this function has
    // returned.
    close->onClick.AddListener([rootRef, chatPanel] {
        if (rootRef) rootRef->SetActive(false);
        if (chatPanel) chatPanel->SetActive(true);
    });
    // The chat panel's history button opens it.
    auto* open = PanelButton(scene, parts.chatPanel, "HistoryButton", "历史", {0, 0}, {90, 50});
    Place(open->gameObject(), {1, 1}, {1, 0}, {-10, 10}, {90, 50});
    open->onClick.AddListener([rootRef] { if (rootRef) rootRef->SetActive(true); });
    root->SetActive(false);
}

}  // namespace SampleScene
