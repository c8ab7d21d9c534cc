// The model import panels, the download page, the model upload panel, the expression and part
// panels, the share lists and the avatar editor of the main scene, opened from a small bar on
// the left below the avatar.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "character/AvatarPanelScript.h"
#include "character/GlobalNPCScript.h"
#include "character/LoadVRMPanelScript.h"
#include "character/ModelImportPanels.h"
#include "character/ModelWebViewManager.h"
#include "character/NpcEditPanels.h"
#include "character/NpcListPanelScript.h"
#include "character/NpcListShares.h"
#include "character/NpcModelSelect.h"
#include "character/NpcSharePanels.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "engine/WebView.h"
#include "scenes/SampleScene.h"

using engine::GameObject;
using engine::Vector2;

namespace SampleScene {

namespace {

const engine::Color kInk(0.15f, 0.15f, 0.18f, 1);
const engine::Color kFace(0.25f, 0.52f, 0.96f, 0.9f);

// Anchored at `anchor` of the parent with its pivot there, moved by pos, sized size.
void Place(GameObject* go, Vector2 anchor, Vector2 pos, Vector2 size) {
    // An object that already has a RectTransform is moved instead of getting a second one. That
    // allows repeated calls: a toggle is placed again after LabelledToggle, and the existing
    // LoadVRMPanel is resized the same way.
    auto* rt = go->GetComponent<engine::RectTransform>() ? go->GetComponent<engine::RectTransform>()
                                                         : go->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
}

// Adds dark text that ignores raycasts, so presses reach the face behind it. Its GameObject is
// reached through the returned component.
engine::Text* Label(engine::Scene& scene, GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos,
                    Vector2 size, const std::string& text = "") {
    GameObject* go = scene.CreateObject(name, parent->transform());
    Place(go, anchor, pos, size);
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = 18;
    t->color = kInk;
    t->raycastTarget = false;
    return t;
}

engine::Button* LabelledButton(engine::Scene& scene, GameObject* parent, const std::string& name, const std::string& label,
                               Vector2 anchor, Vector2 pos, Vector2 size = {120, 48}) {
    GameObject* go = scene.CreateObject(name, parent->transform());
    Place(go, anchor, pos, size);
    auto* button = go->AddComponent<engine::Button>();
    auto* face = go->AddComponent<engine::Image>();
    face->color = kFace;
    button->targetGraphic = face;
    // The caption is a centred child named "Text", 8 units smaller each way: a 120 by 48 button
    // holds a 112 by 40 text. Label's dark colour is replaced by white to stand out on the blue
    // face.
    engine::Text* text = Label(scene, go, "Text", {0.5f, 0.5f}, {0, 0}, {size.x - 8, size.y - 8}, label);
    text->color = engine::Color(1, 1, 1, 1);
    text->alignment = engine::TextAnchor::MiddleCenter;
    return button;
}

// Returns a centred, nearly opaque card that is still active; the caller fills and wires it, then
// hides it.
GameObject* Panel(engine::Scene& scene, GameObject* parent, const std::string& name, Vector2 size) {
    GameObject* go = scene.CreateObject(name, parent->transform());
    Place(go, {0.5f, 0.5f}, {0, 0}, size);
    go->AddComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0.95f);
    return go;
}

// A close button in the panel's top right corner.
void CloseButton(engine::Scene& scene, GameObject* panel) {
    // The listener just deactivates the panel, so its contents are kept for the next opening. It
    // needs no script on the panel; AvatarPanel and WebViewPanel hand their close buttons to their
    // scripts instead.
    engine::Button* close = LabelledButton(scene, panel, "CloseButton", "关闭", {1, 1}, {-8, -8}, {80, 40});
    engine::Ref<GameObject> target(panel);
    close->onClick.AddListener([target] {
        if (target) target->SetActive(false);
    });
}

// A list area of `height` below `top` in the panel, holding its entry template.
GameObject* ListArea(engine::Scene& scene, GameObject* panel, float top, float height) {
    // `top` is negative, measured down from the panel's upper edge: -70 with a height of 680 ends
    // at 750 in a 760 high panel. The area is a bare rect; no layout or scroll component is added
    // to it here.
    GameObject* content = scene.CreateObject("Content", panel->transform());
    Place(content, {0.5f, 1}, {0, top}, {560, height});
    return content;
}

// The entry template: a button with a child "Text".
GameObject* EntryTemplate(engine::Scene& scene, GameObject* content) {
    // The entry comes back active, so the caller has to deactivate it once it is stored as
    // itemPrefab.
    engine::Button* entry = LabelledButton(scene, content, "Item", "", {0.5f, 1}, {0, 0}, {540, 44});
    return entry->gameObject();
}

engine::Toggle* LabelledToggle(engine::Scene& scene, GameObject* parent, const std::string& name, const std::string& label,
                               Vector2 pos) {
    GameObject* go = scene.CreateObject(name, parent->transform());
    // The toggle first hangs from the parent's top left corner at 160 by 40; rows that need
    // another spot call Place on it again. Inside, the box covers 0 to 32 and the label starts at
    // 40.
    Place(go, {0, 1}, pos, {160, 40});
    auto* toggle = go->AddComponent<engine::Toggle>();
    GameObject* box = scene.CreateObject("Background", go->transform());
    Place(box, {0, 0.5f}, {0, 0}, {32, 32});
    auto* face = box->AddComponent<engine::Image>();
    face->color = engine::Color(0.85f, 0.87f, 0.9f, 1);
    toggle->targetGraphic = face;
    GameObject* mark = scene.CreateObject("Checkmark", box->transform());
    Place(mark, {0.5f, 0.5f}, {0, 0}, {20, 20});
    auto* check = mark->AddComponent<engine::Image>();
    check->color = kFace;
    // The mark is the graphic that shows the on state, while the box around it is the target
    // graphic and stays visible when the toggle is off.
    toggle->graphic = check;
    Label(scene, go, "Label", {0, 0.5f}, {40, 0}, {120, 36}, label);
    return toggle;
}

// Share lists and the avatar editor, opened from the bar.
std::vector<std::pair<const char*, GameObject*>> BuildSharesAndAvatar(engine::Scene& scene, Parts& parts, SelectDialog* dialog) {
    // Returns caption and panel pairs in the order in which their buttons enter the bar. The first
    // target is null when the canvas has no NpcListPanel; the other three are created here.
    GameObject* canvas = parts.canvas;
    // The character list with its share part; the redeem opener shows the list.
    engine::Transform* listAt = canvas->transform()->Find("NpcListPanel");
    // NpcListPanel is looked up, not created, so each step passes a null on: no panel means no
    // list script and no share part, and the build carries on.
    GameObject* listGo = listAt ? listAt->gameObject() : nullptr;
    auto* list = listGo ? listGo->GetComponent<NpcListPanelScript>() : nullptr;
    // The link is made even when the list is missing and then wraps a null Ref. The share part,
    // the public share panel and the avatar editor hold the same link object through the
    // shared_ptr.
    auto link = std::make_shared<NpcListLinkRef<NpcListPanelScript>>(engine::Ref<NpcListPanelScript>(list));
    if (auto* shares = listGo ? listGo->GetComponent<NpcListShares>() : nullptr) shares->npcList = link;

    GameObject* myGo = Panel(scene, canvas, "MyNPCSharePanel", {600, 760});
    Label(scene, myGo, "Title", {0.5f, 1}, {0, -12}, {400, 40}, "我的分享");
    CloseButton(scene, myGo);
    GameObject* myContent = ListArea(scene, myGo, -70, 680);
    GameObject* myItem = scene.CreateObject("Item", myContent->transform());
    Place(myItem, {0.5f, 1}, {0, 0}, {540, 44});
    // The row is laid out by hand across 540 units: Index 0 to 40, Name 44 to 244, ShareCode 250
    // to 430, toggle 440 to 540. Widening one column means moving those after it.
    Label(scene, myItem, "Index", {0, 0.5f}, {0, 0}, {40, 40});
    Label(scene, myItem, "Name", {0, 0.5f}, {44, 0}, {200, 40});
    Label(scene, myItem, "ShareCode", {0, 0.5f}, {250, 0}, {180, 40});
    engine::Toggle* publicToggle = LabelledToggle(scene, myItem, "PublicToggle", "公开", {440, 0});
    // LabelledToggle pins to the top left, so the toggle is placed again, centred on the row's
    // height and narrowed to 100.
    Place(publicToggle->gameObject(), {0, 0.5f}, {440, 0}, {100, 40});
    myItem->AddComponent<UserNpcShareProperty>();
    auto* my = myGo->AddComponent<MyNPCSharePanelScript>();
    my->itemPrefab = myItem;
    my->layoutGroup = myContent;
    my->loadingViewScript = parts.loadingView;
    my->selectDialog = dialog;
    myItem->SetActive(false);
    myGo->SetActive(false);

    GameObject* pubGo = Panel(scene, canvas, "PubNPCSharePanel", {600, 800});
    Label(scene, pubGo, "Title", {0.5f, 1}, {0, -12}, {400, 40}, "公开分享");
    CloseButton(scene, pubGo);
    GameObject* searchGo = scene.CreateObject("SearchInputField", pubGo->transform());
    Place(searchGo, {0, 1}, {20, -60}, {300, 44});
    searchGo->AddComponent<engine::Image>()->color = engine::Color(0.94f, 0.95f, 0.97f, 1);
    auto* search = searchGo->AddComponent<engine::InputField>();
    search->textComponent = Label(scene, searchGo, "Text", {0.5f, 0.5f}, {0, 0}, {290, 40});
    search->placeholder = Label(scene, searchGo, "Placeholder", {0.5f, 0.5f}, {0, 0}, {290, 40}, "搜索分享...");
    GameObject* pubContent = ListArea(scene, pubGo, -120, 600);
    GameObject* pubItem = scene.CreateObject("Item", pubContent->transform());
    Place(pubItem, {0.5f, 1}, {0, 0}, {540, 60});
    Label(scene, pubItem, "Index", {0, 0.5f}, {0, 0}, {40, 40});
    GameObject* cover = scene.CreateObject("NPCAvatarBg", pubItem->transform());
    Place(cover, {0, 0.5f}, {44, 0}, {56, 56});
    // Alpha 0 keeps the cover invisible, with its 56 units reserved, until the image is given a
    // visible colour.
    cover->AddComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0);
    Label(scene, pubItem, "Name", {0, 0.5f}, {110, 0}, {280, 40});
    LabelledButton(scene, pubItem, "GetButton", "领取", {1, 0.5f}, {0, 0}, {100, 44});
    pubItem->AddComponent<UserNpcShareProperty>();
    auto* pub = pubGo->AddComponent<PubNPCSharePanelScript>();
    pub->itemPrefab = pubItem;
    pub->layoutGroup = pubContent;
    pub->loadingViewScript = parts.loadingView;
    pub->selectDialog = dialog;
    pub->_npcListPanelScript = link;
    pub->_searchInputField = search;
    // Both buttons follow the search field in one line: field 20 to 320, search 330 to 430, clear
    // 440 to 540. No listener is bound here; the script gets the pointers for that.
    pub->_searchRefreshButton = LabelledButton(scene, pubGo, "SearchButton", "搜索", {0, 1}, {330, -60}, {100, 44});
    pub->_searchClearButton = LabelledButton(scene, pubGo, "ClearButton", "清除", {0, 1}, {440, -60}, {100, 44});
    // The pager fits under the list, which ends 120 + 600 = 720 units down the 800 high panel; the
    // tops of its buttons are at 800 - 16 - 48 = 736.
    pub->_pageUpButton = LabelledButton(scene, pubGo, "PageUpButton", "上一页", {0, 0}, {20, 16}, {120, 48});
    pub->_pageDownButton = LabelledButton(scene, pubGo, "PageDownButton", "下一页", {1, 0}, {-20, 16}, {120, 48});
    pub->_pageInfoText = Label(scene, pubGo, "PageInfoText", {0.5f, 0}, {0, 20}, {200, 40});
    pub->_pageInfoText->alignment = engine::TextAnchor::MiddleCenter;
    pubItem->SetActive(false);
    pubGo->SetActive(false);

    GameObject* avatarGo = Panel(scene, canvas, "AvatarPanel", {600, 900});
    Label(scene, avatarGo, "Title", {0.5f, 1}, {0, -12}, {400, 40}, "角色头像");
    GameObject* imageGo = scene.CreateObject("AvatarImage", avatarGo->transform());
    Place(imageGo, {0.5f, 1}, {0, -70}, {450, 600});
    auto* avatar = avatarGo->AddComponent<AvatarPanelScript>();
    avatar->avatarImage = imageGo->AddComponent<engine::Image>();
    avatar->changeButton = LabelledButton(scene, avatarGo, "ChangeButton", "选择图片", {0, 0}, {20, 20}, {130, 52});
    avatar->uploadButton = LabelledButton(scene, avatarGo, "UploadButton", "上传", {0, 0}, {160, 20}, {130, 52});
    avatar->captureModeButton = LabelledButton(scene, avatarGo, "CaptureModeButton", "拍照模式", {0, 0}, {300, 20}, {130, 52});
    avatar->captureButton = LabelledButton(scene, avatarGo, "CaptureButton", "拍照", {0.5f, 0}, {0, 90}, {160, 52});
    // Hidden separately from the panel, so opening the avatar editor shows it without the capture
    // button until that is switched on.
    avatar->captureButton->gameObject()->SetActive(false);
    // This panel doesn't use the CloseButton helper, so nothing is bound here and the click is
    // left to AvatarPanelScript.
    avatar->closeButton = LabelledButton(scene, avatarGo, "CloseButton", "关闭", {1, 1}, {-8, -8}, {80, 40});
    avatar->npcListPanelScript = link;
    avatarGo->SetActive(false);

    return {{"领取角色", listGo}, {"我的分享", myGo}, {"公开分享", pubGo}, {"头像", avatarGo}};
}

}  // namespace

// parts.canvas and parts.viewer must be set; a missing selectDialog turns into a null dialog.
// NpcListPanel and LoadVRMPanel have to be on the canvas before this runs, otherwise their bar
// buttons are left out. The panels are built in order of need: the page is given the download
// list, and the menu is given the page.
void BuildImports(engine::Scene& scene, Parts& parts) {
    GameObject* canvas = parts.canvas;
    SelectDialog* dialog = parts.selectDialog ? parts.selectDialog->GetComponent<SelectDialog>() : nullptr;
    ViewerUI* viewer = parts.viewer;
    viewer->_selectDialog = dialog;

    // Models found in an archive.
    GameObject* foundGo = Panel(scene, canvas, "NpcModelSelect", {600, 640});
    Label(scene, foundGo, "Title", {0.5f, 1}, {0, -12}, {400, 40}, "压缩包中的模型");
    CloseButton(scene, foundGo);
    GameObject* foundContent = ListArea(scene, foundGo, -70, 560);
    auto* found = foundGo->AddComponent<NpcModelSelect>();
    found->itemPrefab = EntryTemplate(scene, foundContent);
    found->layoutGroup = foundContent;
    found->_viewerUI = viewer;
    found->itemPrefab->SetActive(false);
    foundGo->SetActive(false);
    viewer->npcModelSelect = found;

    // The download folder.
    GameObject* listGo = Panel(scene, canvas, "DownloadedModelList", {600, 700});
    Label(scene, listGo, "Title", {0.5f, 1}, {0, -12}, {400, 40}, "下载目录");
    CloseButton(scene, listGo);
    engine::Toggle* npcToggle = LabelledToggle(scene, listGo, "NpcToggle", "角色", {20, -60});
    engine::Toggle* sceneToggle = LabelledToggle(scene, listGo, "SceneToggle", "场景", {200, -60});
    GameObject* groupGo = scene.CreateObject("ToggleGroup", listGo->transform());
    auto* group = groupGo->AddComponent<engine::ToggleGroup>();
    npcToggle->SetGroup(group);
    sceneToggle->SetGroup(group);
    // The two toggles share a group, so switching one on switches the other off. NpcToggle is
    // selected after both have joined, and without notifying, so setting the starting choice runs
    // no listener.
    npcToggle->SetIsOnWithoutNotify(true);
    GameObject* listContent = ListArea(scene, listGo, -110, 570);
    auto* downloads = listGo->AddComponent<DownloadedModelList>();
    downloads->itemPrefab = EntryTemplate(scene, listContent);
    downloads->layoutGroup = listContent;
    downloads->_viewerUI = viewer;
    downloads->_selectDialog = dialog;
    downloads->_npcToggle = npcToggle;
    downloads->_sceneToggle = sceneToggle;
    downloads->itemPrefab->SetActive(false);
    listGo->SetActive(false);

    // The download page: the web view over the panel, its buttons along the bottom.
    GameObject* pageGo = Panel(scene, canvas, "WebViewPanel", {680, 900});
    auto* web = pageGo->AddComponent<engine::WebView>();
    auto* page = pageGo->AddComponent<ModelWebViewManager>();
    page->_webView = web;
    page->_viewerUI = viewer;
    page->_loadingViewScript = parts.loadingView;
    page->_selectDialog = dialog;
    page->downloadedModelList = downloads;
    page->messageText = Label(scene, pageGo, "MessageText", {0.5f, 0}, {0, 120}, {640, 36});
    const char* names[][2] = {{"HomeBtn", "主页"}, {"BackBtn", "后退"}, {"ForwardBtn", "前进"}, {"MessageBtn", "消息"},
                              {"SwitchBtn", "切换"}, {"CloseBtn", "关闭"}};
    // The index ties a button to its role: the order of `names` has to match the assignments from
    // buttons[0] to buttons[5]. With a step of 110 the last one starts at 12 + 5 * 110 = 562 and
    // ends at 662 of the panel's 680.
    engine::Button* buttons[6];
    for (int i = 0; i < 6; ++i)
        buttons[i] = LabelledButton(scene, pageGo, names[i][0], names[i][1], {0, 0}, {12 + i * 110.0f, 12}, {100, 48});
    page->homeBtn = buttons[0];
    page->backBtn = buttons[1];
    page->forwardBtn = buttons[2];
    page->messageBtn = buttons[3];
    page->switchBtn = buttons[4];
    page->closeBtn = buttons[5];
    // The controls are stacked up from the panel's bottom edge: buttons 12 to 60, address 66 to
    // 110, message 120 to 156.
    GameObject* addressGo = scene.CreateObject("LoadUrlInputField", pageGo->transform());
    Place(addressGo, {0, 0}, {12, 66}, {520, 44});
    addressGo->AddComponent<engine::Image>()->color = engine::Color(0.94f, 0.95f, 0.97f, 1);
    auto* address = addressGo->AddComponent<engine::InputField>();
    address->textComponent = Label(scene, addressGo, "Text", {0.5f, 0.5f}, {0, 0}, {500, 40});
    address->placeholder = Label(scene, addressGo, "Placeholder", {0.5f, 0.5f}, {0, 0}, {500, 40}, "输入网址...");
    page->loadUrlInputField = address;
    page->loadUrlBtn = LabelledButton(scene, pageGo, "LoadUrlBtn", "打开", {0, 0}, {544, 66}, {124, 44});
    pageGo->SetActive(false);

    // The import menu.
    GameObject* menuGo = Panel(scene, canvas, "LoadModel", {420, 320});
    Label(scene, menuGo, "Title", {0.5f, 1}, {0, -12}, {300, 40}, "导入模型");
    CloseButton(scene, menuGo);
    auto* menu = menuGo->AddComponent<LoadModel>();
    menu->_viewerUI = viewer;
    // Buttons 56 high at steps of 70, the last ending at 210 + 56 = 266 of the panel's 320; the
    // upload panel below repeats this spacing.
    menu->loadModelStorageButton = LabelledButton(scene, menuGo, "StorageButton", "本地文件", {0.5f, 1}, {0, -70}, {300, 56});
    menu->loadModelDownloadButton = LabelledButton(scene, menuGo, "DownloadButton", "下载目录", {0.5f, 1}, {0, -140}, {300, 56});
    menu->loadModelSiteButton = LabelledButton(scene, menuGo, "SiteButton", "模型网站", {0.5f, 1}, {0, -210}, {300, 56});
    menu->webViewPanel = pageGo;
    menuGo->SetActive(false);

    // The model upload panel (made by the character panels' builder).
    if (engine::Transform* t = canvas->transform()->Find("LoadVRMPanel")) {
        // This panel already exists, so it is resized and given a face instead of being created.
        // If it has no LoadVRMPanelScript, it still gets its title and close button, but none of
        // the three action buttons.
        GameObject* uploadGo = t->gameObject();
        Place(uploadGo, {0.5f, 0.5f}, {0, 0}, {420, 320});
        uploadGo->AddComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0.95f);
        Label(scene, uploadGo, "Title", {0.5f, 1}, {0, -12}, {300, 40}, "云端模型");
        CloseButton(scene, uploadGo);
        if (auto* upload = uploadGo->GetComponent<LoadVRMPanelScript>()) {
            upload->uploadButton = LabelledButton(scene, uploadGo, "UploadButton", "上传模型", {0.5f, 1}, {0, -70}, {300, 56});
            upload->clearButton = LabelledButton(scene, uploadGo, "ClearButton", "使用初始模型", {0.5f, 1}, {0, -140}, {300, 56});
            upload->thirdpartButton = LabelledButton(scene, uploadGo, "ThirdpartButton", "更多", {0.5f, 1}, {0, -210}, {300, 56});
            upload->selectDialog = dialog;
            upload->globalNPCScript = parts.npcScript;
        }
        uploadGo->SetActive(false);
    }

    // The expression panel: a slider per blend shape.
    GameObject* emoGo = Panel(scene, canvas, "NpcEmoPanel", {600, 760});
    Label(scene, emoGo, "Title", {0.5f, 1}, {0, -12}, {400, 40}, "表情");
    CloseButton(scene, emoGo);
    GameObject* emoContent = ListArea(scene, emoGo, -70, 680);
    GameObject* emoItem = scene.CreateObject("Item", emoContent->transform());
    Place(emoItem, {0.5f, 1}, {0, 0}, {540, 44});
    Label(scene, emoItem, "Name", {0, 0.5f}, {0, 0}, {180, 40});
    GameObject* valueGo = scene.CreateObject("ValueContent", emoItem->transform());
    // ValueContent groups slider and number at the row's right: 280 for the slider, 10 free and 60
    // for the text make 350. With the 180 of Name that is 530 of the row's 540.
    Place(valueGo, {1, 0.5f}, {0, 0}, {350, 44});
    GameObject* sliderGo = scene.CreateObject("ValueSlider", valueGo->transform());
    Place(sliderGo, {0, 0.5f}, {0, 0}, {280, 30});
    sliderGo->AddComponent<engine::Image>()->color = engine::Color(0.85f, 0.87f, 0.9f, 1);
    auto* slider = sliderGo->AddComponent<engine::Slider>();
    // The range is set on the template, so sliders copied from it run from 0 to 100 as well.
    slider->minValue = 0.0f;
    slider->maxValue = 100.0f;
    GameObject* handle = scene.CreateObject("Handle", sliderGo->transform());
    Place(handle, {0, 0.5f}, {0, 0}, {20, 30});
    handle->AddComponent<engine::Image>()->color = kFace;
    slider->handleRect = handle->GetComponent<engine::RectTransform>();
    Label(scene, valueGo, "ValueText", {1, 0.5f}, {0, 0}, {60, 40});
    auto* emo = emoGo->AddComponent<NpcEmoPanelScript>();
    emo->itemPrefab = emoItem;
    emo->layoutGroup = emoContent;
    emoItem->SetActive(false);
    emoGo->SetActive(false);

    // The part panel: a toggle per material.
    GameObject* partGo = Panel(scene, canvas, "NPCMaterialList", {600, 760});
    Label(scene, partGo, "Title", {0.5f, 1}, {0, -12}, {400, 40}, "部件");
    CloseButton(scene, partGo);
    GameObject* partContent = ListArea(scene, partGo, -70, 680);
    engine::Toggle* partToggle = LabelledToggle(scene, partContent, "Item", "", {0, 0});
    // The row is a whole toggle, moved from the top left spot that LabelledToggle gives it to a
    // centred entry 540 wide. Its label stays empty in the template.
    Place(partToggle->gameObject(), {0.5f, 1}, {0, 0}, {540, 44});
    auto* partsPanel = partGo->AddComponent<NPCMaterialList>();
    partsPanel->itemPrefab = partToggle->gameObject();
    partsPanel->layoutGroup = partContent;
    partToggle->gameObject()->SetActive(false);
    partGo->SetActive(false);

    // The bar that opens them, on the left below the avatar.
    GameObject* bar = scene.CreateObject("ImportBar", canvas->transform());
    // Two columns of five, clear of the chat panel also on a landscape screen.
    Place(bar, {0, 1}, {12, -140}, {250, 220});
    // Counts the buttons actually made, not the list entries, so a skipped panel leaves no hole in
    // the bar.
    int slot = 0;
    auto next = [&slot]() {
        // Fills the first column from top to bottom, then the second: slot 4 gives (0, -176), slot
        // 5 gives (126, 0). Ten buttons of 120 by 40 fit, as slot 9 reaches 246 across and 216
        // down within 250 by 220; slot 10 would start at x = 252, outside the bar.
        const Vector2 at{static_cast<float>(slot / 5) * 126.0f, -static_cast<float>(slot % 5) * 44.0f};
        ++slot;
        return at;
    };
    const std::pair<const char*, GameObject*> openers[] = {
        {"导入", menuGo}, {"下载目录", listGo}, {"云端模型", canvas->transform()->Find("LoadVRMPanel")
                                                                 ? canvas->transform()->Find("LoadVRMPanel")->gameObject()
                                                                 : nullptr},
        {"表情", emoGo}, {"部件", partGo}};
    for (const auto& [label, target] : openers) {
        // The test must stand before next(), which uses up a slot with each call.
        if (!target) continue;
        engine::Button* open = LabelledButton(scene, bar, std::string("Open") + target->name, label, {0, 1}, next(), {120, 40});
        // The listener gets its own copy of this Ref, since it runs long after the loop and its
        // `target` are gone.
        engine::Ref<GameObject> panel(target);
        open->onClick.AddListener([panel] {
            if (panel) panel->SetActive(true);
        });
    }
    // The call builds the panels once, before the first pass, and the returned vector lives until
    // the loop ends. Its four entries after the five above fill nine of the ten slots when no
    // panel is missing.
    for (const auto& [label, target] : BuildSharesAndAvatar(scene, parts, dialog)) {
        if (!target) continue;
        if (auto* shares = target->GetComponent<NpcListShares>()) {
            // The list with the redeem dialog of its share part.
            engine::Button* open = LabelledButton(scene, bar, "OpenNpcListShares", label, {0, 1}, next(), {120, 40});
            engine::Ref<NpcListShares> flows(shares);
            open->onClick.AddListener([flows] {
                if (!flows) return;
                // The list is shown first so that the redeem flow starts on an active panel; the
                // other order would start it on a hidden one.
                flows->gameObject()->SetActive(true);
                flows->NpcShareGetBtnOnClick();
            });
        } else {
            // Also serves NpcListPanel when it lacks the share part: it then opens as a plain
            // panel, with a button named after the object.
            engine::Button* open = LabelledButton(scene, bar, std::string("Open") + target->name, label, {0, 1}, next(), {120, 40});
            engine::Ref<GameObject> panel(target);
            open->onClick.AddListener([panel] {
                if (panel) panel->SetActive(true);
            });
        }
    }
}

}  // namespace SampleScene
