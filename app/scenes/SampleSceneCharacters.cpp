// The main scene's character screen: the detail panel with its voices, and the character list.
#include <string>

#include <memory>

#include "character/NPCChatLinks.h"
#include "character/NPCDetailPanel.h"
#include "character/NPCVoicePanelScript.h"
#include "character/NPCVoiceScript.h"
#include "character/NpcListPanelScript.h"
#include "character/NpcListShares.h"
#include "character/VoiceQuickPanelScript.h"
#include "chat/ChatSample.h"
#include "engine/Dropdown.h"
#include "character/UserNpcFavorController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Outline.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "scenes/SampleScene.h"
#include "shell/SelectDialog.h"

using engine::GameObject;

namespace SampleScene {

namespace {

// Adds a child object under `parent` and returns the new T component on it, so a caller reaches
// the object itself through gameObject(). `parent` must not be null, since its transform is read
// at once.
template <class T>
T* Widget(engine::Scene& scene, const std::string& name, GameObject* parent) {
    return scene.CreateObject(name, parent->transform())->AddComponent<T>();
}

// The caption is a separate object named "Text" below the button, which keeps the button's own
// object free for its component. What comes back is the button; callers that store an object
// instead, such as the detail panel's CloseButton, take its gameObject().
engine::Button* Labelled(engine::Scene& scene, const std::string& name, GameObject* parent, const std::string& label) {
    auto* button = Widget<engine::Button>(scene, name, parent);
    Widget<engine::Text>(scene, "Text", button->gameObject())->text = label;
    return button;
}

// The typed text and the placeholder are two sibling objects under the field, each with its own
// Text, so showing or changing one leaves the other alone.
engine::InputField* Input(engine::Scene& scene, const std::string& name, GameObject* parent) {
    auto* input = Widget<engine::InputField>(scene, name, parent);
    input->textComponent = Widget<engine::Text>(scene, "Text", input->gameObject());
    input->placeholder = Widget<engine::Text>(scene, "Placeholder", input->gameObject());
    return input;
}

// Wraps the scene's ChatSample in an adapter that the character panels hold as an NPCChatHub. Each
// call makes a new adapter around the same ChatSample.
std::shared_ptr<NPCChatHub> Hub(Parts& parts) {
    return std::make_shared<NPCChatHubRef<ChatSample>>(engine::Ref<ChatSample>(parts.chatSample));
}

}  // namespace

// Run this before BuildCharacterList, which finds the panel made here by its name under the canvas
// and skips its links when there is none. The canvas and the chat panel must already exist in
// `parts`.
void BuildDetailPanel(engine::Scene& scene, Parts& parts) {
    // This object has no parent, so closing the detail panel does not switch it off.
    scene.CreateObject("NPCVoiceScript")->AddComponent<NPCVoiceScript>();
    GameObject* panel = scene.CreateObject("NPCDetailPanel", parts.canvas->transform());
    // Closed before any component is added, so all the wiring below happens on an inactive panel.
    panel->SetActive(false);
    auto* detail = panel->AddComponent<NPCDetailPanel>();
    detail->chatSample = Hub(parts);
    detail->CloseButton = Labelled(scene, "CloseButton", panel, "关闭")->gameObject();
    detail->SaveButton = Labelled(scene, "SaveButton", panel, "保存")->gameObject();
    detail->npcInfoNameText = Widget<engine::Text>(scene, "NpcInfoNameText", panel);
    detail->NameInputField = Input(scene, "NameInputField", panel)->gameObject();
    detail->NameUserInputField = Input(scene, "NameUserInputField", panel)->gameObject();
    detail->PromptInputField = Input(scene, "PromptInputField", panel)->gameObject();

    GameObject* voices = scene.CreateObject("NPCVoicePanel", panel->transform());
    auto* voicePanel = voices->AddComponent<NPCVoicePanelScript>();
    // Takes the hub the detail panel already holds instead of calling Hub again, so both panels
    // work through one adapter.
    voicePanel->chatSample = detail->chatSample;
    voicePanel->_npcDetailPanel = detail;
    voicePanel->sexDropdown = Widget<engine::Dropdown>(scene, "SexDropdown", voices);
    voicePanel->languageDropdown = Widget<engine::Dropdown>(scene, "LanguageDropdown", voices);
    voicePanel->voiceDropdown = Widget<engine::Dropdown>(scene, "VoiceDropdown", voices);
    voicePanel->voiceTestButton = Labelled(scene, "VoiceTestButton", voices, "试听");
    voicePanel->saveButton = Labelled(scene, "SaveButton", voices, "保存音色");
    // The loading text is kept as an object, because it is shown and hidden as a whole; it starts
    // hidden.
    GameObject* testLoading = Widget<engine::Text>(scene, "VoiceTestLoading", voices)->gameObject();
    testLoading->GetComponent<engine::Text>()->text = "加载中";
    testLoading->SetActive(false);
    voicePanel->voiceTestLoading = testLoading;
    // The quick panel belongs to the chat panel and is found by name. If it has not been built by
    // now, the link simply stays unset, so it has to exist before this call for the two voice
    // panels to be connected.
    if (engine::Transform* quick = parts.chatPanel->transform()->Find("VoiceQuickPanel"))
        voicePanel->_voiceQuickPanelScript = quick->gameObject()->GetComponent<VoiceQuickPanelScript>();
    // Closes the loop with `_npcDetailPanel` above: each of the two panels can now reach the
    // other.
    detail->npcVoicePanelScript = voicePanel;
}

// Builds the closed list panel, one item template and the share part, then links the list with the
// detail panel in both directions. The later steps copy `list->selectDialog`, so it has to be set
// before them.
void BuildCharacterList(engine::Scene& scene, Parts& parts) {
    GameObject* panel = scene.CreateObject("NpcListPanel", parts.canvas->transform());
    panel->SetActive(false);
    auto* list = panel->AddComponent<NpcListPanelScript>();
    list->loadingViewScript = parts.loadingView;
    list->globalNPCScript = parts.npcScript;
    // Without a select dialog in `parts` the field keeps its default, and the share, detail and
    // voice panels below receive that same unset value.
    if (parts.selectDialog) list->selectDialog = parts.selectDialog->GetComponent<SelectDialog>();
    list->npcAddButton = Labelled(scene, "NpcAddButton", panel, "添加");
    list->npcDeleteButton = Labelled(scene, "NpcDeleteButton", panel, "删除");
    list->refreshButton = Labelled(scene, "RefreshButton", panel, "刷新");
    list->_pageInfoText = Widget<engine::Text>(scene, "PageInfoText", panel);
    list->_pageUpButton = Labelled(scene, "PageUpButton", panel, "上一页");
    list->_pageDownButton = Labelled(scene, "PageDownButton", panel, "下一页");
    auto* search = Widget<engine::InputField>(scene, "SearchInputField", panel);
    search->placeholder = Widget<engine::Text>(scene, "Placeholder", search->gameObject());
    list->_searchInputField = search;
    list->_searchRefreshButton = Labelled(scene, "SearchButton", panel, "搜索");
    list->_searchClearButton = Labelled(scene, "SearchClearButton", panel, "清除");
    // First half of the link to the detail panel: the list records its object here, and the panel
    // gets its pointer back to the list at the end, once the dialog is known.
    if (engine::Transform* detail = parts.canvas->transform()->Find("NPCDetailPanel"))
        list->npcRelativePanels.emplace_back(detail->gameObject());

    GameObject* content = scene.CreateObject("Content", panel->transform());
    list->layoutGroup = content->transform();
    // The template for one character, built by hand in place of a prefab. It sits under the same
    // content object that serves as the list's layout group, so it is a child there beside
    // whatever is added later.
    GameObject* item = scene.CreateObject("NpcItem", content->transform());
    item->AddComponent<NPCProperty>();
    // The outline is part of the template but starts disabled, so a copy begins without it.
    item->AddComponent<engine::Outline>()->SetEnabled(false);
    GameObject* avatar = scene.CreateObject("NPCAvatarBg", item->transform());
    avatar->AddComponent<engine::Image>();
    avatar->AddComponent<engine::Button>();
    GameObject* nameBg = scene.CreateObject("NPCAvatarNameBg", item->transform());
    nameBg->AddComponent<engine::Image>();
    nameBg->AddComponent<engine::Button>();
    Widget<engine::Text>(scene, "NPCName", nameBg);
    GameObject* share = scene.CreateObject("ShareToggle", item->transform());
    share->AddComponent<engine::Toggle>();
    // Hidden in the template, so the toggle has to be activated on an item before it can be seen.
    share->SetActive(false);
    GameObject* heart = scene.CreateObject("HeartImage", item->transform());
    heart->AddComponent<engine::Image>()->type = engine::Image::Type::Filled;
    heart->AddComponent<UserNpcFavorController>();
    GameObject* pin = scene.CreateObject("StickieButton", item->transform());
    pin->AddComponent<engine::Image>();
    pin->AddComponent<engine::Button>();
    // Deactivated once complete, so the template does not show up as an entry of its own.
    item->SetActive(false);
    list->itemPrefab = item;

    // The share part works on the list's items.
    auto* shares = panel->AddComponent<NpcListShares>();
    // The same content object as the list's layout group, held here as a GameObject where the list
    // holds its transform.
    shares->layoutGroup = content;
    shares->selectDialog = list->selectDialog;
    shares->loadingViewScript = parts.loadingView;
    // The chain assigns right to left: the new button goes to the share part first and then to the
    // list, so both refer to one button and not to two with the same name.
    list->npcShareButton = shares->npcShareButton = Labelled(scene, "NpcShareButton", panel, "分享");
    list->npcShareGetButton = shares->npcShareGetButton = Labelled(scene, "NpcShareGetButton", panel, "领取");

    // Inside this block `panel` is the NPCDetailPanel component and hides the outer `panel`, the
    // list's object.
    if (engine::Transform* detail = parts.canvas->transform()->Find("NPCDetailPanel")) {
        auto* panel = detail->gameObject()->GetComponent<NPCDetailPanel>();
        panel->npcListPanelScript = list;
        panel->selectDialog = list->selectDialog;
        // The voice panel was built without a dialog, since BuildDetailPanel sets none; it gets
        // the list's dialog here.
        if (engine::Transform* voices = detail->Find("NPCVoicePanel"))
            voices->gameObject()->GetComponent<NPCVoicePanelScript>()->selectDialog = list->selectDialog;
    }
}

}  // namespace SampleScene
