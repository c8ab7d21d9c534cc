#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "stage/DanceController.h"
#include "engine/Transform.h"
#include "scenes/SampleScene.h"

using engine::GameObject;

namespace SampleScene {

namespace {

GameObject* Child(engine::Scene& scene, GameObject* parent, const std::string& path) {
    GameObject* at = parent;
    size_t from = 0;
    while (true) {
        const size_t slash = path.find('/', from);
        const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        engine::Transform* found = at->transform()->Find(name);
        at = found ? found->gameObject() : scene.CreateObject(name, at->transform());
        if (slash == std::string::npos) return at;
        from = slash + 1;
    }
}

// Anchored at `anchor` of the parent with its pivot there, moved by pos, sized size.
void Place(GameObject* go, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size) {
    auto* rt = go->GetComponent<engine::RectTransform>() ? go->GetComponent<engine::RectTransform>()
                                                         : go->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
}

// A labelled button with a face image.
engine::Button* LabelledButton(engine::Scene& scene, GameObject* parent, const std::string& name, const std::string& label) {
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
    t->raycastTarget = false;
    return button;
}

// The viewer's dance buttons down the right edge: the three pickers and the play button, with the
// controller that plays or stops and shows or hides the dance panels.
void BuildDanceBar(engine::Scene& scene, Parts& parts) {
    ViewerUI* viewer = parts.viewer;
    viewer->motionAudioSource = viewer->gameObject()->AddComponent<engine::AudioSource>();
    GameObject* bar = scene.CreateObject("DanceBar", parts.canvas->transform());
    Place(bar, {1, 0.5f}, {-12, 0}, {130, 330});
    const char* names[][2] = {{"OpenMotion", "动作"}, {"OpenMotionFirstPerson", "双人动作"}, {"OpenMotionMusic", "音乐"},
                              {"PlayMotion", ""}, {"HideDance", "舞蹈库"}};
    std::vector<engine::Button*> buttons;
    for (int i = 0; i < 5; ++i) {
        engine::Button* b = LabelledButton(scene, bar, names[i][0], names[i][1]);
        Place(b->gameObject(), {0.5f, 1}, {0, -i * 66.0f}, {120, 56});
        buttons.push_back(b);
    }
    viewer->m_openMotion = buttons[0];
    viewer->m_openMotionFirstPerson = buttons[1];
    viewer->m_openMotionMusic = buttons[2];
    auto* playImage = buttons[3]->gameObject()->GetComponent<engine::Image>();
    playImage->color = engine::Color(1, 1, 1, 1);
    viewer->m_playMotion = playImage;
    auto* controller = bar->AddComponent<DanceController>();
    controller->_playMotion = buttons[3];
    controller->_hideButton = buttons[4];
    controller->_viewerUI = viewer;
    parts.danceController = controller;
}

}  // namespace

void BuildDances(engine::Scene& scene, Parts& parts) {
    NPCDance* dance = parts.npcDance;
    dance->audioSource = dance->gameObject()->AddComponent<engine::AudioSource>();
    dance->npcModel = parts.defaultNpc;
    dance->animator = parts.defaultNpc->GetComponent<engine::Animator>();
    dance->npcAudioSource = parts.defaultNpc->GetComponent<engine::AudioSource>();
    GameObject* microphone = scene.CreateObject("Microphone", parts.defaultNpc->transform());
    microphone->SetActive(false);
    dance->microphone = microphone;
    GameObject* camera = parts.camera->gameObject();
    dance->cameraAnimator = camera->GetComponent<engine::Animator>() ? camera->GetComponent<engine::Animator>()
                                                                     : camera->AddComponent<engine::Animator>();

    // The list panel (closed) with its row template.
    GameObject* panel = scene.CreateObject("DanceListPanel", parts.canvas->transform());
    GameObject* content = Child(scene, panel, "Scroll View/Viewport/Content");
    GameObject* row = scene.CreateObject("DanceItem", content->transform());
    for (const char* path : {"TriggleWordItem/Value", "DanceModelItem/Scroll View/Viewport/Content/Value",
                             "DanceMusicItem/Scroll View/Viewport/Content/Value"})
        Child(scene, row, path)->AddComponent<engine::Text>();
    Child(scene, row, "DanceFunItem/PlayButton")->AddComponent<engine::Button>();
    Child(scene, row, "DanceFunItem/DeleteButton")->AddComponent<engine::Button>();
    row->SetActive(false);
    auto* list = panel->AddComponent<DanceListPanelScript>();
    list->itemPrefab = row;
    list->layoutGroup = content;
    panel->SetActive(false);
    parts.danceList = list;
    parts.chatSample->danceListPanelScript = list;
    auto viewer = std::make_shared<DanceViewerRef<ViewerUI>>(engine::Ref<ViewerUI>(parts.viewer));
    list->viewerUI = viewer;

    // The add panel (closed): a trigger word for the dance the viewer holds.
    GameObject* addPanel = scene.CreateObject("DanceAddPanel", parts.canvas->transform());
    Child(scene, addPanel, "TriggleWordItem/InputField")->AddComponent<engine::InputField>();
    for (const char* path : {"DanceModelItem/Scroll View/Viewport/Content/Value", "DanceMusicItem/Scroll View/Viewport/Content/Value"})
        Child(scene, addPanel, path)->AddComponent<engine::Text>();
    auto* add = addPanel->AddComponent<DanceAddPanelScript>();
    add->viewerUI = viewer;
    add->danceListPanelScript = list;
    add->danceAddButton = Child(scene, addPanel, "AddButton")->AddComponent<engine::Button>();
    addPanel->SetActive(false);

    BuildDanceBar(scene, parts);
}

}  // namespace SampleScene
