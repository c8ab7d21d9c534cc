// The stage's panels in the main scene: built-in scenes with their act points, the capture screen,
// AI songs, ringtones, AR mode and desk-pet mode with the bloom switch. Each panel opens from a
// button of the stage bar along the left edge.
#include "chat/ChatPanelScipt.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Collider.h"
#include "engine/Image.h"
#include "engine/ImageTarget.h"
#include "engine/InputField.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "live/LiveRoom.h"
#include "scenes/SampleScene.h"
#include "shell/PanelButtons.h"
#include "scenes/StageWidgets.h"
#include "shell/FullLoadingPanelScript.h"
#include "shell/SelectDialog.h"
#include "shell/ShellHooks.h"
#include "stage/AISongFunScript.h"
#include "stage/ARModeController.h"
#include "stage/CameraRotate.h"
#include "stage/DeskPet.h"
#include "stage/DeskPetMouseController.h"
#include "stage/RingToneScript.h"
#include "stage/SceneLocationScript.h"
#include "stage/ScreenshotWithLogo.h"

using engine::GameObject;
using namespace StageWidgets;

namespace SampleScene {

namespace {

// Makes a centred panel under the canvas, moved 60 to the right, towards the side away from the
// stage bar. It is returned active; the callers fill it first and hide it themselves at the end.
GameObject* Panel(engine::Scene& scene, Parts& parts, const char* name, engine::Vector2 size) {
    GameObject* panel = scene.CreateObject(name, parts.canvas->transform());
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {60, 0}, size);
    Background(panel, kPanelColour);
    return panel;
}

// A bar button that shows or hides `panel`.
void Opener(engine::Scene& scene, Parts& parts, const char* name, const char* label, GameObject* panel) {
    // The button goes on parts.stageBar, which must exist by now. Only the pointer to the panel is
    // handed over, so the panel may already be inactive at this point.
    engine::Button* open = BarButton(scene, parts.stageBar, name, label);
    open->gameObject()->AddComponent<FunPanelButtonScript>()->funPanel = panel;
}

// Builds an input box from a background and two stretched children: an empty text in ink colour
// for what is typed and a grey hint as placeholder. Both are linked to the field, so the caller
// needs to keep only the returned pointer, or nothing at all. The position is an offset from the
// parent's top left, so y values going down are negative.
engine::InputField* Field(engine::Scene& scene, GameObject* parent, const char* name, const char* hint,
                          engine::Vector2 pos, engine::Vector2 size) {
    GameObject* go = scene.CreateObject(name, parent->transform());
    Place(go, {0, 1}, {0, 1}, pos, size);
    auto* field = go->AddComponent<engine::InputField>();
    field->targetGraphic = Background(go, kButtonColour);
    GameObject* text = scene.CreateObject("Text", go->transform());
    Fill(text);
    field->textComponent = Caption(text, "", 24, kInkColour);
    GameObject* ph = scene.CreateObject("Placeholder", go->transform());
    Fill(ph);
    field->placeholder = Caption(ph, hint, 24, engine::Color(0.5f, 0.5f, 0.55f, 1));
    return field;
}

// Builds the scene picker, the cover shown during a move and the templates for act points. The
// dialog may be null and is stored as it comes, both in the location script and in the act point
// template.
void BuildScenes(engine::Scene& scene, Parts& parts, SelectDialog* dialog) {
    GameObject* panel = Panel(scene, parts, "SceneSelectPanel", {560, 520});
    auto* location = panel->AddComponent<SceneLocationScript>();
    location->_camera = parts.camera->gameObject();
    location->_globalNPCScript = parts.npcScript;
    location->_chatSample = parts.chatSample;
    location->selectDialog = dialog;
    location->_beachSceneSelect = PanelButton(scene, panel, "Beach", "海边", {10, -10}, {170, 70});
    location->_hoseSceneSelect = PanelButton(scene, panel, "House", "房间", {195, -10}, {170, 70});
    location->_classroomSceneSelect = PanelButton(scene, panel, "Classroom", "教室", {380, -10}, {170, 70});
    location->_customSceneButton = PanelButton(scene, panel, "Custom", "自定义场景", {10, -90}, {540, 70});
    GameObject* sub = scene.CreateObject("SubScenePanel", panel->transform());
    Place(sub, {0, 1}, {0, 1}, {10, -170}, {540, 340});
    // Template row for the list of sub-scenes. It is linked to its caption and to the location
    // script before it is hidden, so the wiring is complete by the time it becomes itemPrefab.
    GameObject* item = scene.CreateObject("SubSceneItem", sub->transform());
    Place(item, {0, 1}, {0, 1}, {0, 0}, {540, 70});
    item->AddComponent<engine::Button>()->targetGraphic = Background(item, kButtonColour);
    GameObject* name = scene.CreateObject("Name", item->transform());
    Fill(name);
    auto* entry = item->AddComponent<SubSceneItem>();
    entry->name = Caption(name, "", 24, kInkColour);
    entry->sceneLocationScript = location;
    item->SetActive(false);
    location->itemPrefab = item;
    location->layoutGroup = sub;
    // The same object serves as the parent of the rows and as the sub-scene panel, so hiding that
    // panel hides its rows too. It starts at -170 and is 340 high, ending at -510 within the
    // panel's 520.
    location->_subScenePanel = sub;
    location->_sceneFunPanel = panel;
    // Looked up by name, so the ground object must be in the scene before this runs and must keep
    // this name; BuildModes searches for the same one.
    location->_defaultSceneObject = scene.FindObject("Ground");

    // The full-screen cover of a move.
    GameObject* cover = scene.CreateObject("FullLoadingPanel", parts.canvas->transform());
    // Stretched over the canvas in opaque black, so it hides what lies beneath it while shown. Its
    // CanvasGroup sits on the cover object itself, which lets the loading script work on the cover
    // as a whole.
    Fill(cover);
    Background(cover, engine::Color(0, 0, 0, 1));
    auto* loading = cover->AddComponent<FullLoadingPanelScript>();
    loading->loadingPanelCanvasGroup = cover->AddComponent<engine::CanvasGroup>();
    cover->SetActive(false);
    location->fullLoadingPanelScript = loading;

    // Act points live in the scene; their floating buttons on the canvas.
    GameObject* follow = scene.CreateObject("FollowButton", parts.canvas->transform());
    // Anchored to the canvas's lower left corner with its pivot in the middle, so its position is
    // the button's centre measured from that corner. That lets a screen point be turned into a
    // position without correcting for the 64 by 64 size.
    Place(follow, {0, 0}, {0.5f, 0.5f}, {0, 0}, {64, 64});
    follow->AddComponent<engine::Button>()->targetGraphic = Background(follow, engine::Color(1, 1, 1, 0.4f));
    GameObject* rings = scene.CreateObject("Circle_rotating_1", follow->transform());
    Fill(rings);
    for (const char* ring : {"circle_rotating_1_1", "circle_rotating_1_2"}) {
        GameObject* r = scene.CreateObject(ring, rings->transform());
        Fill(r);
        // The rings cover the button's whole area. With raycastTarget off they do not catch
        // clicks, which go through to the button's own background.
        Background(r, engine::Color(1, 1, 1, 1))->raycastTarget = false;
    }
    follow->SetActive(false);
    GameObject* points = scene.CreateObject("ActPoints");
    // Template for one act point: a small sphere to hit in the scene, linked to the floating
    // button template and the dialog. Only the template is hidden; its parent ActPoints stays
    // active, so points placed under it can be shown.
    GameObject* point = scene.CreateObject("ActPoint", points->transform());
    point->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    auto* act = point->AddComponent<InteractObjectScript>();
    act->sceneLocation = location;
    act->followButtonPref = follow;
    act->selectDialog = dialog;
    act->_chatSample = parts.chatSample;
    point->SetActive(false);
    location->actPointPrefab = point;
    location->actPointLayoutGroup = points;
    panel->SetActive(false);
    Opener(scene, parts, "SceneButton", "场景", panel);
}

// Builds the capture screen on a canvas of its own, then hooks it to both chat panels. It is the
// one builder here that adds no button to the stage bar: the screen is reached through the chat
// panels' capture buttons.
void BuildCapture(engine::Scene& scene, Parts& parts) {
    GameObject* canvas = scene.CreateObject("CaptureCanvas");
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 5;
    Place(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Fill(canvas);
    auto* capture = canvas->AddComponent<CapturePanelScript>();
    capture->chatCanvas = parts.chatPanel;
    capture->chatCanvasPortrait = parts.chatPanelPortrait;
    capture->closeButton = PanelButton(scene, canvas, "CloseButton", "关闭", {16, -16}, {120, 70});
    auto* shots = canvas->AddComponent<ScreenshotWithLogo>();
    shots->shotButton = PanelButton(scene, canvas, "ShotButton", "拍照", {16, -100}, {120, 70});
    GameObject* logo = scene.CreateObject("LogoToggle", canvas->transform());
    Place(logo, {0, 1}, {0, 1}, {16, -184}, {120, 70});
    auto* toggle = logo->AddComponent<engine::Toggle>();
    toggle->targetGraphic = Background(logo, kButtonColour);
    GameObject* mark = scene.CreateObject("Checkmark", logo->transform());
    Place(mark, {0, 0}, {0, 0}, {0, 0}, {120, 6});
    toggle->graphic = Background(mark, kAccentColour);
    GameObject* logoText = scene.CreateObject("Text", logo->transform());
    Fill(logoText);
    Caption(logoText, "水印", 24, kInkColour);
    // Sets the watermark on as the starting state without calling change listeners, since this is
    // setup and not a choice made by the user.
    toggle->SetIsOnWithoutNotify(true);
    shots->_logoToggle = toggle;
    GameObject* preview = scene.CreateObject("PreviewPanel", canvas->transform());
    Place(preview, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {840, 560});
    Background(preview, kPanelColour);
    GameObject* image = scene.CreateObject("PreviewImage", preview->transform());
    // The image is centred and raised by 30, so in the 560-high preview it runs from 25 to 475
    // below the top edge. The save button starts at 480 and ends at 550, which leaves 5 above it
    // and 10 below; a taller image would run into it.
    Place(image, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {800, 450});
    shots->displayImage = image->AddComponent<engine::Image>();
    shots->saveLocalButton = PanelButton(scene, preview, "SaveButton", "保存到相册", {320, -480}, {200, 70});
    preview->SetActive(false);
    shots->_parentPanel = preview;
    canvas->SetActive(false);
    // Both chat panels must exist, as each is dereferenced. One without the chat script is
    // skipped; the others share the one capture canvas. A capture button that is already set is
    // kept, and only a panel lacking one gets a new button.
    for (GameObject* chat : {parts.chatPanel, parts.chatPanelPortrait}) {
        auto* script = chat->GetComponent<ChatPanelScipt>();
        if (!script) continue;
        script->captureCanvas = canvas;
        if (!script->captureButton) {
            GameObject* b = scene.CreateObject("CaptureButton", chat->transform());
            Place(b, {1, 1}, {1, 1}, {-16, -12}, {100, 50});  // above the reply bubble
            script->captureButton = b->AddComponent<engine::Button>();
            script->captureButton->targetGraphic = Background(b, kButtonColour);
            GameObject* t = scene.CreateObject("Text", b->transform());
            Fill(t);
            Caption(t, "截图", 24, kInkColour);
        }
    }
}

// Builds the song panel from top to bottom: the form ends at -340, the message line runs from -350
// to -400, and the list from -410 to -890 inside a height of 900. Making one part taller means
// moving those below it.
void BuildSongs(engine::Scene& scene, Parts& parts) {
    GameObject* panel = Panel(scene, parts, "AISongPanel", {760, 900});
    auto* songs = panel->AddComponent<AISongFunScript>();
    auto* music = panel->AddComponent<MusicScript>();
    music->_musicAudioSource = panel->AddComponent<engine::AudioSource>();
    songs->musicScript = music;
    GameObject* form = scene.CreateObject("ModelPanel", panel->transform());
    Place(form, {0, 1}, {0, 1}, {10, -10}, {740, 330});
    // The three fields are not handed to the song script by pointer; it receives only their
    // parent, as modelPanel. Their names and their place under the form are what tells them apart,
    // so keep both when changing the layout.
    Field(scene, form, "LyricsInputField", "歌词", {0, 0}, {560, 140});
    Field(scene, form, "StyleInputField", "风格", {0, -150}, {560, 70});
    Field(scene, form, "TitleInputField", "歌名", {0, -230}, {560, 70});
    songs->genLyricsBtn = PanelButton(scene, form, "LyricsButton", "写歌词", {570, 0}, {170, 70});
    songs->genStyleBtn = PanelButton(scene, form, "StyleButton", "写风格", {570, -150}, {170, 70});
    songs->genSongBtn = PanelButton(scene, form, "GenButton", "生成", {570, -230}, {170, 70});
    songs->modelPanel = form;
    GameObject* msg = scene.CreateObject("MsgText", panel->transform());
    Place(msg, {0, 1}, {0, 1}, {10, -350}, {740, 50});
    songs->msgText = Caption(msg, "", 22);
    GameObject* list = scene.CreateObject("SongList", panel->transform());
    Place(list, {0, 1}, {0, 1}, {10, -410}, {740, 480});
    GameObject* item = scene.CreateObject("SongItem", list->transform());
    Place(item, {0, 1}, {0, 1}, {0, 0}, {740, 90});
    item->AddComponent<engine::Button>()->targetGraphic = Background(item, engine::Color(0.19f, 0.19f, 0.19f, 1));
    // The component is added without any links to the row's children. The names of the icon,
    // title, tags and buttons below are therefore the handle for finding them within a row, and
    // should stay stable.
    item->AddComponent<SongItemInfo>();
    GameObject* icon = scene.CreateObject("SongIcon", item->transform());
    Place(icon, {0, 0.5f}, {0, 0.5f}, {10, 0}, {70, 70});
    icon->AddComponent<engine::Image>();
    GameObject* info = scene.CreateObject("SongInfo", item->transform());
    Place(info, {0, 0.5f}, {0, 0.5f}, {90, 0}, {360, 80});
    GameObject* title = scene.CreateObject("Title", info->transform());
    Place(title, {0, 1}, {0, 1}, {0, 0}, {360, 40});
    Caption(title, "", 24);
    GameObject* tags = scene.CreateObject("Tags", info->transform());
    Place(tags, {0, 0}, {0, 0}, {0, 0}, {360, 36});
    Caption(tags, "", 20);
    // The waiting text and the row of buttons after it occupy the same place at the right end, so
    // a row showing both would draw one over the other. In a row 740 wide the buttons start at 740
    // - 10 - 280 = 450, just where the title block ends (90 + 360).
    GameObject* pending = scene.CreateObject("SongItemLoading", item->transform());
    Place(pending, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {260, 60});
    Caption(pending, "生成中…", 22);
    GameObject* fun = scene.CreateObject("SongFunItem", item->transform());
    Place(fun, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {280, 70});
    float x = 0;
    // Only the first entry spells out std::pair: it settles the element type of the list, and the
    // bare braces after it convert to that type. The buttons land at x = 0, 70, 140 and 210, the
    // last ending at 274 within the 280 available.
    for (auto [name, label] : {std::pair{"PlayButton", "播放"}, {"DownAudioButton", "音频"},
                               {"DownVideoButton", "视频"}, {"DeleteButton", "删除"}}) {
        PanelButton(scene, fun, name, label, {x, 0}, {64, 70});
        x += 70;
    }
    // Hidden after its children are complete, so the row serves as a template and does not appear
    // as a song of its own.
    item->SetActive(false);
    songs->itemPrefab = item;
    songs->layoutGroup = list;
    // Created as the panel's last child and stretched over it, after the form and the list. An
    // alpha of 0.4 dims them without making them unreadable.
    GameObject* busy = scene.CreateObject("LoadingView", panel->transform());
    Fill(busy);
    Background(busy, engine::Color(0, 0, 0, 0.4f));
    busy->SetActive(false);
    songs->loadingView = busy;
    panel->SetActive(false);
    Opener(scene, parts, "SongButton", "AI歌曲", panel);
}

// Two rows of the same six actions, one for the last audio and one for custom text, with the text
// field between them. The loading view is the shared one from Parts, not one built for this panel.
void BuildRingtones(engine::Scene& scene, Parts& parts, SelectDialog* dialog) {
    GameObject* panel = Panel(scene, parts, "RingTonePanel", {620, 420});
    auto* ring = panel->AddComponent<RingToneScript>();
    ring->chatSample = parts.chatSample;
    ring->selectDialog = dialog;
    ring->_loadingView = parts.loadingView;
    // Takes the addresses of the script's button fields, so one piece of code can fill either set
    // of six. The prefix keeps object names distinct between rows: "LastAudio" with "PlayBtn"
    // gives LastAudioPlayBtn, while the other row gets CustomAudioPlayBtn. The order of arguments
    // decides which field gets which action, and since they share one type the compiler will not
    // notice a swap.
    auto row = [&](float y, const char* prefix, engine::Ref<engine::Button>* play, engine::Ref<engine::Button>* down,
                   engine::Ref<engine::Button>* ringtone, engine::Ref<engine::Button>* alarm,
                   engine::Ref<engine::Button>* notify, engine::Ref<engine::Button>* folder) {
        // Local to each call, so every row starts again at 10. Six steps of 100 put the last
        // button at 510, ending at 604 inside the panel's 620.
        float x = 10;
        auto b = [&](engine::Ref<engine::Button>* slot, const char* name, const char* label) {
            *slot = PanelButton(scene, panel, std::string(prefix) + name, label, {x, y}, {94, 70});
            x += 100;
        };
        b(play, "PlayBtn", "播放");
        b(down, "DownBtn", "保存");
        b(ringtone, "RingtoneBtn", "来电");
        b(alarm, "AlarmBtn", "闹钟");
        b(notify, "NotifyBtn", "提示");
        b(folder, "FolderBtn", "目录");
    };
    row(-10, "LastAudio", &ring->_lastAudioReplayBtn, &ring->_lastAudioDownBtn, &ring->_lastAudioRingtoneBtn,
        &ring->_lastAudioAlarmBtn, &ring->_lastAudioNotifyBtn, &ring->_lastOpenFolderBtn);
    // Runs from -100 to -190, between the first row, which ends at -80, and the second, which
    // starts at -210.
    ring->_customInputField = Field(scene, panel, "CustomInputField", "自定义语音内容", {10, -100}, {600, 90});
    row(-210, "CustomAudio", &ring->_customAudioPlayBtn, &ring->_customAudioDownBtn, &ring->_customAudioRingtoneBtn,
        &ring->_customAudioAlarmBtn, &ring->_customAudioNotifyBtn, &ring->_customOpenFolderBtn);
    panel->SetActive(false);
    Opener(scene, parts, "RingToneButton", "铃声", panel);
}

// Sets up bloom, desk-pet mode, the portrait side panel and AR. The camera, NPC script and stage
// bar are required, while the orbit controller and the live panel are optional links, tested
// before use.
void BuildModes(engine::Scene& scene, Parts& parts) {
    GameObject* camera = parts.camera->gameObject();
    // The bloom the settings and desk-pet mode switch.
    if (auto* inert = camera->GetComponent<InertBloom>()) engine::Object::DestroyImmediate(inert);
    // Added after an InertBloom has been removed at once, so the two kinds of bloom are not on the
    // camera together.
    camera->AddComponent<Bloom>();
    // Tells the shell how to find a camera's bloom without knowing its type. The lambda captures
    // nothing and searches the camera given at each call, so it does not depend on this builder's
    // variables. Bloom is preferred; a camera without one falls back to InertBloom, and the result
    // is null if it has neither.
    ShellHooks::SetBloomFinder([](engine::GameObject& cam) -> engine::Behaviour* {
        if (auto* bloom = cam.GetComponent<Bloom>()) return bloom;
        return cam.GetComponent<InertBloom>();
    });
    // One window component is shared by the clear-flag controller and the desk-pet mouse
    // controller, so both act on the same window state.
    auto* window = camera->AddComponent<BackGroundSet>();
    auto* flags = camera->AddComponent<CameraClearFlagController>();
    flags->mainCamera = parts.camera;
    flags->backGroundSet = window;
    flags->sceneObj = scene.FindObject("Ground");
    flags->chatCanvas = parts.chatPanel;
    flags->chatCanvasPortrait = parts.chatPanelPortrait;

    auto* pet = scene.CreateObject("DeskPetMouseController")->AddComponent<DeskPetMouseController>();
    pet->backGroundSet = window;
    pet->chatCanvasPortrait = parts.chatPanelPortrait;
    pet->npcClick = parts.npcScript->GetComponent<NPCClick>();
    pet->chatSample = parts.chatSample;
    // Gives the orbit controller its link back to desk-pet mode. The controller was built earlier,
    // before the pet object existed, so the link can only be made here.
    if (parts.cameraRotate) parts.cameraRotate->deskPetMouseController = pet;

    engine::Button* deskPet = BarButton(scene, parts.stageBar, "DeskPetButton", "桌宠");
    deskPet->gameObject()->AddComponent<DeskPetBtnScript>()->cameraClearFlagController = flags;

    GameObject* side = scene.CreateObject("PortraitFunctionPanel", parts.canvas->transform());
    Place(side, {1, 0.5f}, {1, 0.5f}, {-16, 0}, {140, 300});
    auto* portrait = side->AddComponent<PortraitFunctionPanelScript>();
    portrait->chatSample = parts.chatSample;
    portrait->chatPanelPortrait = parts.chatPanelPortrait;
    portrait->cameraClearFlagController = flags;
    if (parts.livePanel) {
        portrait->livePanel = parts.livePanel->gameObject();
        // The callback keeps a Ref and tests it when called, so a logout after the live panel has
        // been destroyed does nothing. Without a live panel at build time, neither the panel link
        // nor the callback is set.
        engine::Ref<Cantrel::Runtime::LivePanelScript> live(parts.livePanel);
        portrait->liveLogout = [live] { if (live) live->LiveLogout(); };
    }
    side->SetActive(false);

    // AR: the AR camera rig and one printed picture.
    GameObject* arRoot = scene.CreateObject("ARRoot");
    auto* arCamera = arRoot->AddComponent<engine::Camera>();
    arCamera->depth = -1;
    GameObject* target = scene.CreateObject("ImageTarget", arRoot->transform());
    // The observer identifies its picture by this string, which is separate from the object's name
    // although the text is the same. Renaming the object leaves the target name untouched.
    target->AddComponent<engine::ImageTargetObserver>()->TargetName = "ImageTarget";
    arRoot->SetActive(false);
    GameObject* hint = scene.CreateObject("ARPanel", parts.canvas->transform());
    Place(hint, {0.5f, 1}, {0.5f, 1}, {0, -200}, {600, 80});
    Background(hint, kPanelColour);
    GameObject* hintText = scene.CreateObject("Text", hint->transform());
    Fill(hintText);
    Caption(hintText, "请将镜头对准识别图", 26);
    hint->SetActive(false);
    // Sits on its own root object and not under arRoot, so it stays active while the rig is
    // switched off and can switch it back on.
    auto* ar = scene.CreateObject("ARModeController")->AddComponent<ARModeController>();
    ar->arRoot = arRoot;
    ar->arCamera = arCamera;
    ar->_arPanel = hint;
    // The ground goes into the list only when it is found, so the list gets no null entry from
    // here.
    if (GameObject* ground = scene.FindObject("Ground")) ar->normalObjects.push_back(ground);
    ar->canvasList.push_back(parts.canvas->GetComponent<engine::Canvas>());
    ar->imageTargetObjects.push_back(target);
    engine::Button* arButton = BarButton(scene, parts.stageBar, "ARButton", "AR");
    // Same pattern as the logout callback: the button may outlive the controller, so the reference
    // is tested at each click.
    engine::Ref<ARModeController> arRef(ar);
    arButton->onClick.AddListener([arRef] { if (arRef) arRef->ToggleARMode(); });
}

}  // namespace

// Finds the dialog once and passes it to the two builders that need it; it is null when Parts has
// no dialog object or that object lacks the component. The call order is also the order in which
// buttons join the bar: scenes, songs, ringtones, desk pet, AR.
void BuildStagePanels(engine::Scene& scene, Parts& parts) {
    SelectDialog* dialog = parts.selectDialog ? parts.selectDialog->GetComponent<SelectDialog>() : nullptr;
    BuildScenes(scene, parts, dialog);
    BuildCapture(scene, parts);
    BuildSongs(scene, parts);
    BuildRingtones(scene, parts, dialog);
    BuildModes(scene, parts);
}

}  // namespace SampleScene
