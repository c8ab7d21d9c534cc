/*
 * Moves the camera and the characters between the places of the stage. A place button fetches a
 * list of sub-scenes; confirming an entry places everything through GotoPosition and then fetches
 * that sub-scene's interaction points. A point becomes a marker in the scene with a button
 * floating over it on the screen, and a click on either asks again before moving the characters
 * and choosing their pose. The chatting character and the custom scene are statics of
 * GlobalNPCScript, so panel, entries and markers act on the same ones. Moves are refused in AR
 * mode and while a chat is running.
 */
#include "stage/SceneLocationScript.h"

#include "chat/StageServices.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "model/MMDModel.h"
#include "shell/GameObjectMoveUtil.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

using engine::Debug;
using engine::GameObject;
using engine::Vector3;
using engine::Vector4;

namespace {

using SubSceneList = ParloraResponse<std::optional<std::vector<SubSceneResponse>>>;

const char* kArRefusal = "当前为AR模式，无法使用该功能...";

// Indexes without checking, so callers must first make sure that the list has at least four
// numbers.
Vector4 Config(const std::vector<float>& p) { return {p[0], p[1], p[2], p[3]}; }

}  // namespace

// ---- SceneLocationScript

void SceneLocationScript::Start() {
    engine::Ref<SceneLocationScript> self(this);
    // The handler receives the script as a reference and runs only if the Ref is still set at the
    // click.
    auto bind = [self](engine::Ref<engine::Button>& button, std::function<void(SceneLocationScript&)> fn) {
        if (button) button->onClick.AddListener([self, fn] { if (self) fn(*self.get()); });
    };
    bind(_beachSceneSelect, [](SceneLocationScript& s) { s.RequestInteractSubSceneList(0); });
    bind(_hoseSceneSelect, [](SceneLocationScript& s) { s.RequestInteractSubSceneList(1); });
    bind(_classroomSceneSelect, [](SceneLocationScript& s) { s.RequestInteractSubSceneList(2); });
    bind(_customSceneButton, [](SceneLocationScript& s) { s.CustomSceneButtonClick(); });
}

// Callable without an instance, as the list entries do. The preference is cleared only when a
// custom scene exists; with none, the stored value stays as it was.
void SceneLocationScript::HideCustomScene() {
    GameObject* scene = GlobalNPCScript::chattingScene.get();
    if (!scene) return;
    if (auto* model = scene->GetComponent<Figura::Rendo3D::MMDModel>()) model->HideModel();
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_CUSTOM_SCENE_SHOW, 0);
}

void SceneLocationScript::RequestInteractSubSceneList(int pid) {
    if (ARModeState::isARMode) {
        engine::Toast::Show(kArRefusal);
        return;
    }
    // The default scene comes back and the custom one goes before the request is sent, so this
    // switch holds even if the list fails to load.
    if (_defaultSceneObject) _defaultSceneObject->SetActive(true);
    HideCustomScene();
    StartCoroutine(GetPlaceList(pid, false));
}

void SceneLocationScript::RequestInteractActPointList(int pid) {
    // An inactive object starts no request and keeps the points it already has.
    if (!gameObject()->activeInHierarchy()) return;
    StartCoroutine(GetPlaceList(pid, true));
}

// A place's sub-scenes or its interaction points; a failed or empty reply keeps the old entries.
engine::Routine SceneLocationScript::GetPlaceList(int pid, bool actPoints) {
    auto request = ServerRequest::Get(ServerRequest::Url(
        actPoints ? ParloraSettings::INTERACT_ACTPOINT_LIST : ParloraSettings::INTERACT_SUBSCENE_LIST,
        {{"pid", std::to_string(pid)}}));
    co_await request.Send();
    // Two kinds of failure are told apart: a transfer that did not succeed is reported here, while
    // a reply that cannot be read or whose code is not 200 gets its own message below.
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<SubSceneList>(request.text());
    if (!reply || reply->code != 200) {
        engine::Toast::Show(actPoints ? "获取互动点列表失败" : "获取子场景列表失败");
        co_return;
    }
    // Absent data ends here and leaves the view alone. A list that is present but holds no records
    // goes on and clears the view.
    if (!reply->data) co_return;
    if (actPoints) {
        _actPointList = *reply->data;
        RefreshActPointListView();
    } else {
        _dataList = *reply->data;
        RefreshListView();
    }
}

void SceneLocationScript::ClearLayoutGroup(GameObject* group, GameObject* prefab) {
    if (!group) return;
    engine::Transform* parent = group->transform();
    // Runs from the last child to the first because DestroyImmediate shortens the list at once.
    // With children 0, 1 and 2, removing 2 leaves 0 and 1 in place; counting upwards, removing 0
    // would shift the others and skip one.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        GameObject* child = parent->GetChild(i)->gameObject();
        // The template may live in the same group as its copies and must survive for the next
        // refresh.
        if (child != prefab) engine::Object::DestroyImmediate(child);
    }
}

void SceneLocationScript::RefreshListView() {
    if (!itemPrefab || !layoutGroup) return;
    // The template is active while it is copied so that the copies start active too:
    // SetSubSceneRespose loads a picture only for an active entry. It is hidden again once the
    // copies are made.
    itemPrefab->SetActive(true);
    ClearLayoutGroup(layoutGroup.get(), itemPrefab.get());
    for (const SubSceneResponse& record : _dataList) {
        GameObject* entry = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
        if (auto* item = entry->GetComponent<SubSceneItem>()) item->SetSubSceneRespose(record);
    }
    itemPrefab->SetActive(false);
}

void SceneLocationScript::RefreshActPointListView() {
    if (!actPointPrefab || !actPointLayoutGroup) return;
    // Same order as in RefreshListView: activate, clear, copy, hide. Markers left inactive would
    // not get their Update calls.
    actPointPrefab->SetActive(true);
    ClearLayoutGroup(actPointLayoutGroup.get(), actPointPrefab.get());
    for (const SubSceneResponse& record : _actPointList) {
        GameObject* point = engine::Object::Instantiate(actPointPrefab.get(), actPointLayoutGroup->transform());
        if (auto* act = point->GetComponent<InteractObjectScript>()) act->SetActPointInfo(record);
    }
    actPointPrefab->SetActive(false);
}

void SceneLocationScript::ShowMoveDialog(const SubSceneResponse& response, const Vector4& cameraConfig,
                                         const Vector4& npcConfig) {
    if (!selectDialog) return;
    engine::Ref<SceneLocationScript> self(this);
    selectDialog->Show(
        response.dialog,
        [self, response, cameraConfig, npcConfig] {
            if (!self) return;
            SceneLocationScript& s = *self.get();
            if (s.selectDialog) s.selectDialog->Hide();
            if (s._subScenePanel) s._subScenePanel->SetActive(false);
            // A refused move stops here, so no points are fetched, no pose changes and no chat is
            // sent for a place that was not entered.
            if (!s.GotoPosition(cameraConfig, npcConfig)) return;
            // The id of the chosen sub-scene serves as the parent id for its points.
            s.RequestInteractActPointList(response.id);
            if (!s._globalNPCScript || !s._chatSample) return;
            s.RestoreDefaultAnimators();
            // The default of 1 means that the chat starts by itself until the setting has been
            // stored with another value.
            if (engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_AUTO_SCENE_CHAT, 1) == 1)
                s._chatSample->SendInteractChat(response.prompt, response.actid);
        },
        nullptr);
}

// Both refusals come before the loading panel and the first move, so a false result means that
// nothing has changed. The caller must test it before changing poses.
bool SceneLocationScript::GotoPosition(const Vector4& camera, const Vector4& npc) {
    if (_chatSample && _chatSample->isChatting) {
        engine::Toast::Show("请等待对话结束...");
        return false;
    }
    // The characters stand on the AR picture until AR mode ends.
    if (ARModeState::isARMode) {
        engine::Toast::Show(kArRefusal);
        return false;
    }
    if (fullLoadingPanelScript) fullLoadingPanelScript->StartLoading();
    GameObjectMoveUtil::SetPositionAndRotation(_camera.get(), camera.x, camera.y, camera.z, camera.w);
    // The default and the chatting character get the same spot, so either one stands in the right
    // place when it is shown.
    if (_globalNPCScript)
        GameObjectMoveUtil::SetPositionAndRotation(_globalNPCScript->defaultNpc.get(), npc.x, npc.y, npc.z, npc.w);
    GameObjectMoveUtil::SetPositionAndRotation(GlobalNPCScript::chattingNPC.get(), npc.x, npc.y, npc.z, npc.w);
    return true;
}

// Puts both characters back to their default animator and stores the returned paths, so that the
// recorded act matches what is playing. Status 0 goes with the default, status 1 with an act set
// by ApplyActAnimator.
void SceneLocationScript::RestoreDefaultAnimators() {
    GlobalNPCScript::chattingNPCActPath = GlobalNPCScript::UpdateNPCDefaultAnimator(GlobalNPCScript::chattingNPC.get());
    if (_globalNPCScript)
        _globalNPCScript->defaultNpcActPath = GlobalNPCScript::UpdateNPCDefaultAnimator(_globalNPCScript->defaultNpc.get());
    if (_chatSample) _chatSample->SetNpcActStatus(0);
}

void SceneLocationScript::ApplyActAnimator(const std::string& path) {
    GlobalNPCScript::chattingNPCActPath = GlobalNPCScript::UpdateNPCAnimator(GlobalNPCScript::chattingNPC.get(), path);
    if (_globalNPCScript)
        _globalNPCScript->defaultNpcActPath = GlobalNPCScript::UpdateNPCAnimator(_globalNPCScript->defaultNpc.get(), path);
    if (_chatSample) _chatSample->SetNpcActStatus(1);
}

void SceneLocationScript::CustomSceneButtonClick() {
    if (GameObject* scene = GlobalNPCScript::chattingScene.get()) {
        // The custom scene is brought to the character, not the character to the scene, so the
        // camera's view of the character is kept.
        if (GameObject* npc = GlobalNPCScript::chattingNPC.get())
            scene->transform()->SetPositionAndRotation(npc->transform()->position(), npc->transform()->rotation());
        if (auto* model = scene->GetComponent<Figura::Rendo3D::MMDModel>()) model->ShowModel();
        // Counterpart of the 0 written by HideCustomScene; the two keep the stored value in step
        // with the model's visibility.
        engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_CUSTOM_SCENE_SHOW, 1);
    }
    if (_subScenePanel) _subScenePanel->SetActive(false);
    if (_defaultSceneObject) _defaultSceneObject->SetActive(false);
    if (_sceneFunPanel) _sceneFunPanel->SetActive(true);
}

// ---- SubSceneItem

void SubSceneItem::Awake() {
    engine::Ref<SubSceneItem> self(this);
    if (auto* button = GetComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();  // a copy brings the template's
        button->onClick.AddListener([self] { if (self) self->OnClick(); });
    }
}

void SubSceneItem::SetSubSceneRespose(const SubSceneResponse& response) {
    // Stored before the picture is considered, so the entry can be clicked even if no picture gets
    // loaded.
    _subSceneResponse = response;
    if (name) name->text = response.name;
    auto* image = GetComponent<engine::Image>();
    // The prefix test accepts both http and https addresses; other paths leave the template's
    // picture. The activity test keeps the coroutine from being started on an inactive entry.
    if (image && response.imagePath.rfind("http", 0) == 0 && gameObject()->activeInHierarchy())
        StartCoroutine(GlobalNPCScript::LoadImage(response.imagePath, image));
}

void SubSceneItem::OnClick() {
    if (!_subSceneResponse) return;
    SceneLocationScript::HideCustomScene();
    Debug::Log("SubSceneItem json=" + _subSceneResponse->json);
    auto config = engine::json::Read<SubSceneResponseJson>(_subSceneResponse->json);
    // Unreadable JSON or a list with fewer than four numbers ends the click without a dialog. This
    // test is what makes the two Config calls below valid.
    if (!config || config->cam_params.size() < 4 || config->npc_params.size() < 4) return;
    if (sceneLocationScript)
        sceneLocationScript->ShowMoveDialog(*_subSceneResponse, Config(config->cam_params), Config(config->npc_params));
}

// ---- InteractObjectScript

void InteractObjectScript::SetActPointInfo(const SubSceneResponse& response) {
    _actPointInfo = response;
    Debug::Log("SubSceneItem json=" + response.json);
    auto parsed = engine::json::Read<ActPointResponseJson>(response.json);
    // Unreadable JSON gives an empty value rather than the data of an earlier point, so the size
    // tests here and in the click handler see it as missing.
    _actPointJson = parsed ? *parsed : ActPointResponseJson{};
    const auto& p = _actPointJson.point_params;
    // Needs three coordinates; with fewer, the marker stays where the template was placed.
    if (p.size() >= 3) transform()->SetPosition({p[0], p[1], p[2]});
}

// Only the first collider on the ray counts, so an object standing in front of the marker takes
// the click away from it.
bool InteractObjectScript::HitsMarker(const Vector3& screenPoint) const {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint), hit)) return false;
    return hit.collider->gameObject() == gameObject();
}

// First tests the view, then the line of sight. Viewport x and y run from 0 to 1 on the screen,
// and z is the depth in front of the camera: a point at (0.5, 1.2, 4) lies above the screen and is
// rejected, as is one with z at or below 0.
bool InteractObjectScript::IsVisible() const {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    const Vector3 marker = transform()->position();
    const Vector3 viewport = camera->WorldToViewportPoint(marker);
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1 || viewport.z <= 0) return false;
    const Vector3 from = camera->transform()->position();
    const float distance = (marker - from).magnitude();
    engine::RaycastHit hit;
    // The ray ends at the marker, so things behind it do not hide it. A first hit on another
    // object means it is covered; no hit at all counts as visible. A distance of 0 gives no
    // direction and skips the ray.
    if (distance > 0 && engine::Physics::Raycast(engine::Ray(from, marker - from), hit, distance))
        return hit.collider->gameObject() == gameObject();
    return true;
}

// The rings belong to the floating button and are unset until that has been created, hence the
// tests.
void InteractObjectScript::SetRings(const engine::Color& colour) {
    if (_circleImage1_1) _circleImage1_1->color = colour;
    if (_circleImage1_2) _circleImage1_2->color = colour;
}

void InteractObjectScript::Update() {
    using engine::Input;
    if (Input::GetMouseButtonDown(0) && HitsMarker(Input::mousePosition())) OnObjectClick();
    if (Input::touchCount() > 0 && Input::GetTouch(0).phase == engine::TouchPhase::Began) {
        const auto p = Input::GetTouch(0).position;
        if (HitsMarker({p.x, p.y, 0})) OnObjectClick();
    }
    const bool touchEnded = Input::touchCount() > 0 && (Input::GetTouch(0).phase == engine::TouchPhase::Ended ||
                                                        Input::GetTouch(0).phase == engine::TouchPhase::Canceled);
    // Any release turns the rings white again, whether or not the press was on this marker. It
    // stands before the visibility test so that a marker going out of view is reset as well.
    if (Input::GetMouseButtonUp(0) || touchEnded) SetRings(engine::Color(1, 1, 1, 1));

    if (!IsVisible()) {
        if (_followButton) _followButton->SetActive(false);
        return;
    }
    // The button is created the first time the marker is visible and then reused; later frames
    // only show, hide and move it.
    if (!_followButton && followButtonPref) {
        engine::Transform* parent = followButtonPref->transform()->parent();
        GameObject* button = engine::Object::Instantiate(followButtonPref.get(), parent);
        _followButton = button;
        engine::Ref<InteractObjectScript> self(this);
        if (auto* b = button->GetComponent<engine::Button>()) {
            // A copy may carry over the template's listeners, which would act beside this marker's
            // own.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([self] { if (self) self->OnObjectClick(); });
        }
        auto ring = [button](const char* path) -> engine::Image* {
            engine::Transform* t = button->transform()->Find(path);
            return t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
        };
        _circleImage1_1 = ring("Circle_rotating_1/circle_rotating_1_1");
        _circleImage1_2 = ring("Circle_rotating_1/circle_rotating_1_2");
    }
    if (!_followButton) return;
    _followButton->SetActive(true);
    // The main camera can be used without a test here because IsVisible has just returned true,
    // which it does not do without one.
    const Vector3 screen = engine::Camera::main()->WorldToScreenPoint(transform()->position());
    _followButton->transform()->SetPosition({screen.x, screen.y, 0});
    if (auto* rect = _followButton->GetComponent<engine::RectTransform>()) {
        // With both anchors in the lower left corner, anchoredPosition is measured from there, as
        // screen coordinates are.
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->anchoredPosition = {screen.x, screen.y};
    }
}

void InteractObjectScript::OnObjectClick() {
    // A press reaches the marker by the mouse, the touch and its floating button: one question.
    if (openedFrame_ == engine::Time::frameCount()) return;
    // Set before the dialog test, so the other input paths of the same frame return early even
    // when no question could be shown.
    openedFrame_ = engine::Time::frameCount();
    SetRings(engine::Color(0.91f, 0.77f, 0.34f, 1));
    if (!selectDialog || !_actPointInfo) return;
    engine::Ref<InteractObjectScript> self(this);
    selectDialog->Show(
        _actPointInfo->dialog,
        [self] {
            if (!self) return;
            InteractObjectScript& s = *self.get();
            if (s.selectDialog) s.selectDialog->Hide();
            const auto& j = s._actPointJson;
            if (j.cam_params.size() < 4 || j.npc_params.size() < 4 || !s.sceneLocation) return;
            SceneLocationScript& scene = *s.sceneLocation.get();
            // The pose is changed only after a successful move, as in ShowMoveDialog, but no chat
            // is sent and no new points are fetched.
            if (!scene.GotoPosition(Config(j.cam_params), Config(j.npc_params))) return;
            // The tens digit chooses the pose: 14 sits, 25 sleeps, and values outside 10 to 29,
            // such as 5 or 30, restore the default.
            if (j.npc_act >= 10 && j.npc_act <= 19) scene.ApplyActAnimator(SceneLocationScript::kSitPath);
            else if (j.npc_act >= 20 && j.npc_act <= 29) scene.ApplyActAnimator(SceneLocationScript::kSleepPath);
            else scene.RestoreDefaultAnimators();
        },
        nullptr);
}

void InteractObjectScript::OnDestroy() {
    // The button hangs under the template's parent and not under the marker, so it would stay on
    // the screen if it were not destroyed here. Markers are replaced with each refresh of the
    // points.
    if (!_followButton) return;
    _followButton->SetActive(false);
    engine::Object::Destroy(_followButton.get());
}

// ---- SceneScript

void SceneScript::Start() {
    // Chosen once when the scene starts; nothing in this method restores the earlier orientation.
    engine::Screen::SetOrientation(isDefaultPortrait ? engine::ScreenOrientation::Portrait
                                                     : engine::ScreenOrientation::LandscapeLeft);
}
