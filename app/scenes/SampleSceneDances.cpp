/*
 * Builds the dance side of the main scene in code: the character's dance component, the dance list
 * and add panels, the button bar at the right edge and the server library with its detail, cover
 * and share panels. BuildDances is the entry point; it wires the components to objects that
 * `parts` already holds and shares one viewer adapter between the list and the add panel. It then
 * calls BuildDanceBar and BuildDanceLibrary in that order, because the library hands its panels to
 * the controller that the bar stores in `parts`. The panels are left inactive, and row or card
 * templates are deactivated before a panel component receives them.
 */
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "stage/DanceController.h"
#include "stage/DanceDetailPanel.h"
#include "stage/DanceListPanelScriptV2.h"
#include "stage/DanceSharePanels.h"
#include "engine/Transform.h"
#include "scenes/SampleScene.h"

using engine::GameObject;

namespace SampleScene {

namespace {

// Walks a slash-separated path below `parent`, reusing each object that exists and creating the
// ones that don't, and returns the last. For "AvatarNameBg/Name" the slash is at 12, so the first
// pass handles "AvatarNameBg" and sets `from` to 13; the second finds no slash, takes "Name" and
// returns it. Two paths with the same beginning therefore share their upper objects.
GameObject* Child(engine::Scene& scene, GameObject* parent, const std::string& path) {
    GameObject* at = parent;
    size_t from = 0;
    while (true) {
        const size_t slash = path.find('/', from);
        // With no slash left the count is npos, which makes substr take the rest of the path.
        const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        engine::Transform* found = at->transform()->Find(name);
        at = found ? found->gameObject() : scene.CreateObject(name, at->transform());
        if (slash == std::string::npos) return at;
        from = slash + 1;
    }
}

// Anchored at `anchor` of the parent with its pivot there, moved by pos, sized size.
void Place(GameObject* go, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size) {
    // An existing RectTransform is reused, so Place can be called again on the same object to move
    // or resize it.
    auto* rt = go->GetComponent<engine::RectTransform>() ? go->GetComponent<engine::RectTransform>()
                                                         : go->AddComponent<engine::RectTransform>();
    // Since anchor and pivot are the same point, offsets run inwards from that point: at {1, 1} a
    // position of {-12, -124} puts the object's top right corner 12 left of the parent's right
    // edge and 124 below its top.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
}

// A labelled button with a face image.
engine::Button* LabelledButton(engine::Scene& scene, GameObject* parent, const std::string& name, const std::string& label) {
    // The button itself gets no position or size here; callers follow up with Place. Only the
    // caption inside is placed, centred on the button.
    GameObject* go = scene.CreateObject(name, parent->transform());
    auto* button = go->AddComponent<engine::Button>();
    auto* face = go->AddComponent<engine::Image>();
    face->color = engine::Color(0.25f, 0.52f, 0.96f, 0.9f);
    button->targetGraphic = face;
    GameObject* text = scene.CreateObject("Text", go->transform());
    Place(text, {0.5f, 0.5f}, {0, 0}, {120, 40});
    auto* t = text->AddComponent<engine::Text>();
    t->text = label;
    t->fontSize = 18;
    t->color = engine::Color(1, 1, 1, 1);
    t->alignment = engine::TextAnchor::MiddleCenter;
    // The caption lies over the face, so it is taken out of hit testing and leaves clicks to the
    // button.
    t->raycastTarget = false;
    return button;
}

// The viewer's dance buttons down the right edge: the three pickers and the play button, with the
// controller that plays or stops and shows or hides the dance panels.
void BuildDanceBar(engine::Scene& scene, Parts& parts) {
    ViewerUI* viewer = parts.viewer;
    // The viewer's motion sound gets its own source on the viewer's object, apart from the one
    // BuildDances adds for the dance component.
    viewer->motionAudioSource = viewer->gameObject()->AddComponent<engine::AudioSource>();
    GameObject* bar = scene.CreateObject("DanceBar", parts.canvas->transform());
    Place(bar, {1, 1}, {-12, -124}, {130, 250});
    // The order matters: the code below picks the buttons by index, 0 to 2 for the viewer's
    // pickers, 3 for play and 4 for the library. A new entry in the middle would shift those, and
    // the loop's count of 5 has to follow the table.
    const char* names[][2] = {{"OpenMotion", "动作"}, {"OpenMotionFirstPerson", "双人动作"}, {"OpenMotionMusic", "音乐"},
                              {"PlayMotion", ""}, {"HideDance", "舞蹈库"}};
    std::vector<engine::Button*> buttons;
    for (int i = 0; i < 5; ++i) {
        engine::Button* b = LabelledButton(scene, bar, names[i][0], names[i][1]);
        // Rows are 50 apart and 44 high, leaving a gap of 6. The tops lie at 0, -50, -100, -150
        // and -200, so the last button ends at -244, inside the bar's height of 250. The play
        // button (i == 3) is a 44 by 44 square, the others are 120 wide.
        Place(b->gameObject(), {0.5f, 1}, {0, -i * 50.0f}, {i == 3 ? 44.0f : 120.0f, 44});
        buttons.push_back(b);
    }
    viewer->m_openMotion = buttons[0];
    viewer->m_openMotionFirstPerson = buttons[1];
    viewer->m_openMotionMusic = buttons[2];
    // The play button is split between two owners: the viewer holds its image and the controller
    // below holds the button. White replaces the blue face that LabelledButton gave it.
    auto* playImage = buttons[3]->gameObject()->GetComponent<engine::Image>();
    playImage->color = engine::Color(1, 1, 1, 1);
    viewer->m_playMotion = playImage;
    auto* controller = bar->AddComponent<DanceController>();
    controller->_playMotion = buttons[3];
    controller->_hideButton = buttons[4];
    controller->_viewerUI = viewer;
    // Kept for BuildDanceLibrary, which fills in the controller's two panels.
    parts.danceController = controller;
}

// A panel with a light face, anchored and sized as given.
GameObject* Panel(engine::Scene& scene, GameObject* parent, const std::string& name, engine::Vector2 anchor,
                  engine::Vector2 pos, engine::Vector2 size) {
    GameObject* go = scene.CreateObject(name, parent->transform());
    Place(go, anchor, pos, size);
    go->AddComponent<engine::Image>()->color = engine::Color(1, 1, 1, 0.95f);
    return go;
}

// The name goes through Child, so it may be a path into objects that already exist, as with the
// card's "AvatarNameBg/Name". The text starts without content; callers set the alignment on the
// returned component where they need one.
engine::Text* Label(engine::Scene& scene, GameObject* parent, const std::string& path, engine::Vector2 anchor,
                    engine::Vector2 pos, engine::Vector2 size) {
    GameObject* go = Child(scene, parent, path);
    Place(go, anchor, pos, size);
    auto* t = go->AddComponent<engine::Text>();
    t->fontSize = 18;
    t->color = engine::Color(0.15f, 0.15f, 0.18f, 1);
    return t;
}

// A field 360 wide, centred at the parent's top; `y` is the offset of its upper edge and so is
// negative for a field inside the panel.
engine::InputField* Field(engine::Scene& scene, GameObject* parent, const std::string& name, float y) {
    GameObject* go = scene.CreateObject(name, parent->transform());
    Place(go, {0.5f, 1}, {0, y}, {360, 44});
    go->AddComponent<engine::Image>()->color = engine::Color(0.94f, 0.95f, 0.97f, 1);
    auto* field = go->AddComponent<engine::InputField>();
    GameObject* text = scene.CreateObject("Text", go->transform());
    Place(text, {0.5f, 0.5f}, {0, 0}, {340, 40});
    field->textComponent = text->AddComponent<engine::Text>();
    field->textComponent->fontSize = 18;
    field->textComponent->color = engine::Color(0.15f, 0.15f, 0.18f, 1);
    return field;
}

// The server dance library (left), the dance detail (centre), the cover panel and the two share
// panels (right), all closed until the dance bar's library button opens the library and the
// detail together; the cover and share panels come with the library.
void BuildDanceLibrary(engine::Scene& scene, Parts& parts) {
    GameObject* canvas = parts.canvas;
    // Null when the scene has no select dialog; the list, detail and share panels are then given
    // null.
    auto* dialog = parts.selectDialog ? parts.selectDialog->GetComponent<SelectDialog>() : nullptr;

    GameObject* listGo = Panel(scene, canvas, "DanceListPanelV2", {0, 0.5f}, {12, 0}, {300, 640});
    GameObject* grid = Child(scene, listGo, "Grid");
    Place(grid, {0.5f, 1}, {0, -50}, {280, 480});
    // The card template for one dance, built below the grid that is also the list's layout group.
    // Its outline is disabled and the whole card is deactivated before the list gets it, so the
    // template does not appear as a dance.
    GameObject* card = scene.CreateObject("Card", grid->transform());
    Place(card, {0.5f, 1}, {0, 0}, {130, 150});
    card->AddComponent<CardOutline>()->SetEnabled(false);
    GameObject* avatar = Child(scene, card, "AvatarBg");
    Place(avatar, {0.5f, 1}, {0, 0}, {120, 110});
    avatar->AddComponent<engine::Image>()->color = engine::Color(0.8f, 0.82f, 0.86f, 1);
    avatar->AddComponent<engine::Button>();
    GameObject* nameBg = Child(scene, card, "AvatarNameBg");
    Place(nameBg, {0.5f, 0}, {0, 0}, {120, 34});
    nameBg->AddComponent<engine::Image>();
    nameBg->AddComponent<engine::Button>();
    // "AvatarNameBg" exists already, so Child finds it and creates just "Name" inside it.
    Label(scene, card, "AvatarNameBg/Name", {0.5f, 0.5f}, {0, 0}, {116, 30})->alignment = engine::TextAnchor::MiddleCenter;
    GameObject* shareToggle = Child(scene, card, "ShareToggle");
    Place(shareToggle, {1, 1}, {0, 0}, {30, 30});
    shareToggle->AddComponent<engine::Image>();
    shareToggle->AddComponent<engine::Toggle>();
    card->SetActive(false);
    auto* list = listGo->AddComponent<DanceListPanelScriptV2>();
    list->itemPrefab = card;
    list->layoutGroup = grid;
    list->loadingViewScript = parts.loadingView;
    list->globalNPCScript = parts.npcScript;
    list->selectDialog = dialog;
    // Stands 60 above the bottom edge, clear of the page buttons, whose tops reach 6 + 40 = 46.
    list->_pageInfoText = Label(scene, listGo, "PageInfo", {0.5f, 0}, {0, 60}, {120, 30});
    list->_pageInfoText->alignment = engine::TextAnchor::MiddleCenter;
    const char* buttons[][2] = {{"AddButton", "新建"}, {"DeleteButton", "删除"}, {"ShareButton", "分享"},
                                {"ShareGetButton", "领取"}, {"PageUpButton", "上一页"}, {"PageDownButton", "下一页"}};
    // Pointers to the list's own fields, in the same order as the captions above, so the loop can
    // store button i in its field. An entry added or moved in one table needs the same change in
    // the other, and in the count of 6.
    engine::Ref<engine::Button>* slots[] = {&list->_addButton, &list->_deleteButton, &list->_shareButton,
                                            &list->_shareGetButton, &list->_pageUpButton, &list->_pageDownButton};
    for (int i = 0; i < 6; ++i) {
        engine::Button* b = LabelledButton(scene, listGo, buttons[i][0], buttons[i][1]);
        // The first four buttons form a row at the top left, 72 apart: x is 6, 78, 150 and 222,
        // and the last ends at 290 in a panel 300 wide. Button 4 goes to the bottom left corner
        // and button 5 to the bottom right, where the inset of 6 turns negative.
        Place(b->gameObject(), i < 4 ? engine::Vector2{0, 1} : engine::Vector2{i == 4 ? 0.0f : 1.0f, 0},
              i < 4 ? engine::Vector2{6 + i * 72.0f, -6} : engine::Vector2{i == 4 ? 6.0f : -6.0f, 6}, {68, 40});
        *slots[i] = b;
    }

    GameObject* detailGo = Panel(scene, canvas, "DanceDetailPanel", {0.5f, 0.5f}, {0, 0}, {400, 460});
    auto* detail = detailGo->AddComponent<DanceDetailPanel>();
    // The three fields step down by 54 with a height of 44, so 10 stays free between them; the
    // third ends at -172, above the first path label at -190.
    detail->_nameInputField = Field(scene, detailGo, "NameInputField", -20)->gameObject();
    detail->_triggleWordsInputField = Field(scene, detailGo, "TriggleWordsInputField", -74)->gameObject();
    detail->_detailInputField = Field(scene, detailGo, "DetailInputField", -128)->gameObject();
    // The two paths are plain texts, not input fields, so they can't be typed into here.
    detail->danceModelPathText = Label(scene, detailGo, "DanceModelPath", {0.5f, 1}, {0, -190}, {360, 30});
    detail->danceMusicPathText = Label(scene, detailGo, "DanceMusicPath", {0.5f, 1}, {0, -226}, {360, 30});
    engine::Button* save = LabelledButton(scene, detailGo, "SaveButton", "保存");
    Place(save->gameObject(), {0, 0}, {20, 20}, {110, 48});
    engine::Button* upload = LabelledButton(scene, detailGo, "UploadModelButton", "上传");
    Place(upload->gameObject(), {0.5f, 0}, {0, 20}, {110, 48});
    engine::Button* close = LabelledButton(scene, detailGo, "CloseButton", "关闭");
    Place(close->gameObject(), {1, 0}, {-20, 20}, {110, 48});
    detail->SaveButton = save->gameObject();
    detail->CloseButton = close->gameObject();
    detail->uploadModelButton = upload;
    detail->_danceListPanelScript = list;
    detail->selectDialog = dialog;
    detail->_globalNPCScript = parts.npcScript;
    detail->_viewerUI = parts.viewer;
    // The viewer and the list both get the detail panel, as it got both of them above; with that
    // each pair is linked in both directions.
    parts.viewer->_danceDetailPanel = detail;
    list->_danceDetailPanel = detail;
    detailGo->SetActive(false);

    GameObject* coverGo = Panel(scene, canvas, "DanceImagePanel", {1, 1}, {-12, -12}, {260, 220});
    auto* cover = coverGo->AddComponent<DanceImagePanelScript>();
    GameObject* coverImage = scene.CreateObject("AvatarImage", coverGo->transform());
    Place(coverImage, {0.5f, 1}, {0, -10}, {140, 140});
    cover->avatarImage = coverImage->AddComponent<engine::Image>();
    cover->changeButton = LabelledButton(scene, coverGo, "ChangeButton", "选图");
    cover->uploadButton = LabelledButton(scene, coverGo, "UploadButton", "上传");
    cover->closeButton = LabelledButton(scene, coverGo, "CloseButton", "关闭");
    int at = 0;
    // `at` counts the buttons as they are placed, giving x = 8, 92 and 176. The last one ends at
    // 254, within the panel's width of 260.
    for (engine::Button* b : {cover->changeButton.get(), cover->uploadButton.get(), cover->closeButton.get()})
        Place(b->gameObject(), {0, 0}, {8 + 84.0f * at++, 8}, {78, 40});
    cover->_danceListPanelScriptV2 = list;
    coverGo->SetActive(false);

    // Makes the "List" container and one "Row" template for a share panel, with a text column per
    // name. Columns are 70 wide and start every 74, so two end at 144 and three at 218 of the
    // row's 240. The caller adds its own controls to the returned row and then deactivates it.
    auto shareRows = [&](GameObject* panel, std::initializer_list<const char*> texts) {
        GameObject* rows = Child(scene, panel, "List");
        Place(rows, {0.5f, 1}, {0, -10}, {240, 180});
        GameObject* row = scene.CreateObject("Row", rows->transform());
        Place(row, {0.5f, 1}, {0, 0}, {240, 36});
        float x = 0;
        for (const char* t : texts) {
            Label(scene, row, t, {0, 0.5f}, {x, 0}, {70, 32});
            x += 74;
        }
        return std::pair{rows, row};
    };
    GameObject* mineGo = Panel(scene, canvas, "MySharePanel", {1, 0.5f}, {-150, 40}, {260, 200});
    auto [mineRows, mineRow] = shareRows(mineGo, {"Index", "Name", "ShareCode"});
    GameObject* publicToggle = Child(scene, mineRow, "PublicToggle");
    Place(publicToggle, {1, 0.5f}, {0, 0}, {30, 30});
    publicToggle->AddComponent<engine::Image>();
    publicToggle->AddComponent<engine::Toggle>();
    // Deactivated after the toggle has been added, so the template is complete but not shown as a
    // share.
    mineRow->SetActive(false);
    auto* mine = mineGo->AddComponent<MySharePanelScript>();
    mine->itemPrefab = mineRow;
    mine->layoutGroup = mineRows;
    mine->loadingViewScript = parts.loadingView;
    mine->selectDialog = dialog;
    mineGo->SetActive(false);

    GameObject* pubGo = Panel(scene, canvas, "PubSharePanel", {1, 0}, {-150, 12}, {260, 240});
    auto [pubRows, pubRow] = shareRows(pubGo, {"Index", "Name"});
    GameObject* pubCover = Child(scene, pubRow, "NPCAvatarBg");
    // Counted from the row's right edge, the cover covers x 158 to 190 and the button below 194 to
    // 240, which leaves the two text columns, ending at 144, uncovered.
    Place(pubCover, {1, 0.5f}, {-50, 0}, {32, 32});
    pubCover->AddComponent<engine::Image>();
    engine::Button* get = LabelledButton(scene, pubRow, "GetButton", "领取");
    Place(get->gameObject(), {1, 0.5f}, {0, 0}, {46, 32});
    pubRow->SetActive(false);
    auto* pub = pubGo->AddComponent<PubSharePanelScript>();
    pub->itemPrefab = pubRow;
    pub->layoutGroup = pubRows;
    pub->loadingViewScript = parts.loadingView;
    pub->selectDialog = dialog;
    pub->_danceListPanelScript = list;
    pub->_pageInfoText = Label(scene, pubGo, "PageInfo", {0.5f, 0}, {0, 8}, {80, 30});
    pub->_pageUpButton = LabelledButton(scene, pubGo, "PageUpButton", "<");
    pub->_pageDownButton = LabelledButton(scene, pubGo, "PageDownButton", ">");
    // The page buttons were stored unplaced, so they are positioned here through the panel's
    // fields, one in each bottom corner.
    Place(pub->_pageUpButton->gameObject(), {0, 0}, {8, 6}, {50, 34});
    Place(pub->_pageDownButton->gameObject(), {1, 0}, {-8, 6}, {50, 34});
    pubGo->SetActive(false);

    // The cover and the two share panels go to the list as its companions. The detail panel is not
    // among them; the controller receives it separately below.
    list->relativePanels = {coverGo, mineGo, pubGo};
    listGo->SetActive(false);
    // Needs the controller from BuildDanceBar, so the bar has to be built first.
    parts.danceController->_danceListPanel = listGo;
    parts.danceController->_danceDetailPanel = detailGo;
}

}  // namespace

// Expects the viewer, the dance component, the default character, the camera, the canvas and the
// chat sample to be in `parts` already, as they are used without a check.
void BuildDances(engine::Scene& scene, Parts& parts) {
    NPCDance* dance = parts.npcDance;
    // Two different sources: this one is new and sits on the dance component's object, while
    // `npcAudioSource` below is the one looked up on the character.
    dance->audioSource = dance->gameObject()->AddComponent<engine::AudioSource>();
    dance->npcModel = parts.defaultNpc;
    // The animator is looked up on the character and not added, so it has to be there before this
    // call for the dance to have one.
    dance->animator = parts.defaultNpc->GetComponent<engine::Animator>();
    dance->npcAudioSource = parts.defaultNpc->GetComponent<engine::AudioSource>();
    // A child of the character, so it moves along with it, and hidden until something activates
    // it.
    GameObject* microphone = scene.CreateObject("Microphone", parts.defaultNpc->transform());
    microphone->SetActive(false);
    dance->microphone = microphone;
    GameObject* camera = parts.camera->gameObject();
    // The camera may or may not have an animator yet; an existing one is reused so that it doesn't
    // end up with two.
    dance->cameraAnimator = camera->GetComponent<engine::Animator>() ? camera->GetComponent<engine::Animator>()
                                                                     : camera->AddComponent<engine::Animator>();

    // The list panel (closed) with its row template.
    GameObject* panel = scene.CreateObject("DanceListPanel", parts.canvas->transform());
    // Creates the nested scroll objects on the way and returns the innermost, which holds the
    // rows.
    GameObject* content = Child(scene, panel, "Scroll View/Viewport/Content");
    GameObject* row = scene.CreateObject("DanceItem", content->transform());
    for (const char* path : {"TriggleWordItem/Value", "DanceModelItem/Scroll View/Viewport/Content/Value",
                             "DanceMusicItem/Scroll View/Viewport/Content/Value"})
        Child(scene, row, path)->AddComponent<engine::Text>();
    // Both buttons share one "DanceFunItem": the first call creates it and the second finds it.
    Child(scene, row, "DanceFunItem/PlayButton")->AddComponent<engine::Button>();
    Child(scene, row, "DanceFunItem/DeleteButton")->AddComponent<engine::Button>();
    row->SetActive(false);
    auto* list = panel->AddComponent<DanceListPanelScript>();
    list->itemPrefab = row;
    list->layoutGroup = content;
    panel->SetActive(false);
    parts.danceList = list;
    // The chat sample gets the same list that `parts` keeps, so both refer to one set of dances.
    parts.chatSample->danceListPanelScript = list;
    // One adapter around the viewer, shared by the list here and the add panel below, so both work
    // on the same viewer.
    auto viewer = std::make_shared<DanceViewerRef<ViewerUI>>(engine::Ref<ViewerUI>(parts.viewer));
    list->viewerUI = viewer;

    // The add panel (closed): a trigger word for the dance the viewer holds.
    GameObject* addPanel = scene.CreateObject("DanceAddPanel", parts.canvas->transform());
    Child(scene, addPanel, "TriggleWordItem/InputField")->AddComponent<engine::InputField>();
    // The model and music texts sit at the same paths as in the list's row template, but directly
    // under the add panel.
    for (const char* path : {"DanceModelItem/Scroll View/Viewport/Content/Value", "DanceMusicItem/Scroll View/Viewport/Content/Value"})
        Child(scene, addPanel, path)->AddComponent<engine::Text>();
    auto* add = addPanel->AddComponent<DanceAddPanelScript>();
    add->viewerUI = viewer;
    add->danceListPanelScript = list;
    add->danceAddButton = Child(scene, addPanel, "AddButton")->AddComponent<engine::Button>();
    addPanel->SetActive(false);

    BuildDanceBar(scene, parts);
    BuildDanceLibrary(scene, parts);
}

}  // namespace SampleScene
