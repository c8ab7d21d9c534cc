#pragma once
// Built-in scenes: the sub-scene list of a scene, moves of the camera and the characters to a
// sub-scene or an act point (where the character can sit or lie down), the custom scene switch,
// and the screen orientation a scene starts in.
#include <optional>
#include <string>
#include <vector>

#include "character/GlobalNPCScript.h"
#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Vector4.h"
#include "shell/FullLoadingPanelScript.h"
#include "shell/SelectDialog.h"

struct SubSceneResponse {
    int id = 0;
    int pid = 0;
    int actid = 0;
    std::string name;
    std::string prompt;
    std::string json;
    std::string dialog;
    std::string imagePath;
    std::string detail;
};
JSON_RECORD(SubSceneResponse, id, pid, actid, name, prompt, json, dialog, imagePath, detail)

struct SubSceneResponseJson {
    std::vector<float> cam_params;
    std::vector<float> npc_params;
};
JSON_RECORD(SubSceneResponseJson, cam_params, npc_params)

struct ActPointResponseJson {
    std::vector<float> point_params;
    std::vector<float> cam_params;
    std::vector<float> npc_params;
    int npc_act = 0;
};
JSON_RECORD(ActPointResponseJson, point_params, cam_params, npc_params, npc_act)

class SceneLocationScript : public engine::MonoBehaviour {
public:
    static inline const std::string kSitPath = "Animation/Female/Controller/Sample_Sit01";
    static inline const std::string kSleepPath = "Animation/Female/Controller/Sample_Sleep01";

    engine::Ref<engine::Button> _beachSceneSelect, _hoseSceneSelect, _classroomSceneSelect, _customSceneButton;
    engine::Ref<engine::GameObject> _camera;
    engine::Ref<GlobalNPCScript> _globalNPCScript;
    engine::Ref<ChatSample> _chatSample;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<FullLoadingPanelScript> fullLoadingPanelScript;
    std::vector<SubSceneResponse> _dataList;
    std::vector<SubSceneResponse> _actPointList;
    engine::Ref<engine::GameObject> itemPrefab, layoutGroup;
    engine::Ref<engine::GameObject> _subScenePanel, _sceneFunPanel, _defaultSceneObject;
    engine::Ref<engine::GameObject> actPointPrefab, actPointLayoutGroup;

    void Start() override;

    void RequestInteractSubSceneList(int pid);
    void RequestInteractActPointList(int pid);
    void ShowMoveDialog(const SubSceneResponse& response, const engine::Vector4& cameraConfig,
                        const engine::Vector4& npcConfig);
    bool GotoPosition(const engine::Vector4& cameraConfig, const engine::Vector4& npcConfig);
    void RefreshListView();
    void RefreshActPointListView();
    static void ClearLayoutGroup(engine::GameObject* layoutGroup, engine::GameObject* itemPrefab);
    void CustomSceneButtonClick();

    // Hides the custom scene model, if any, and records it hidden.
    static void HideCustomScene();
    // Both characters back to their default controllers, the character standing.
    void RestoreDefaultAnimators();
    // Both characters on the controller at `path`, the character sitting or lying.
    void ApplyActAnimator(const std::string& path);

private:
    engine::Routine GetPlaceList(int pid, bool actPoints);
};

class SubSceneItem : public engine::MonoBehaviour {
public:
    std::optional<SubSceneResponse> _subSceneResponse;
    engine::Ref<engine::Text> name;
    engine::Ref<SceneLocationScript> sceneLocationScript;

    void Awake() override;
    void SetSubSceneRespose(const SubSceneResponse& response);
    void OnClick();
};

class InteractObjectScript : public engine::MonoBehaviour {
public:
    engine::Ref<SceneLocationScript> sceneLocation;
    engine::Ref<engine::GameObject> followButtonPref;
    engine::Ref<engine::GameObject> _followButton;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<ChatSample> _chatSample;
    engine::Ref<engine::Image> _circleImage1_1, _circleImage1_2;
    std::optional<SubSceneResponse> _actPointInfo;
    ActPointResponseJson _actPointJson;

    void Update() override;
    void OnDestroy() override;
    void SetActPointInfo(const SubSceneResponse& response);
    void OnObjectClick();

    // The marker is in the main camera's view and nothing stands between them.
    bool IsVisible() const;

private:
    bool HitsMarker(const engine::Vector3& screenPoint) const;
    void SetRings(const engine::Color& colour);
    int openedFrame_ = -1;
};

class SceneScript : public engine::MonoBehaviour {
public:
    bool isDefaultPortrait = false;
    void Start() override;
};
