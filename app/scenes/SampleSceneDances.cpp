#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Text.h"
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
}

}  // namespace SampleScene
