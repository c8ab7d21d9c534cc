/*
 * Tests the way from a scene choice to the moved stage: the list request, the entries built from
 * the reply, the confirm dialog, and then the new places of camera and characters. Act points
 * follow the same pattern with a list of their own, and add a pose and a floating button. The fake
 * server answers with JSON built by small helpers, and a recording chat model shows whether a turn
 * was started. AR mode and the chatting character are static state, which the rig resets before
 * and after a test.
 */
#include "stage/SceneLocationScript.h"

#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "chat/LLM.h"
#include "chat/StageServices.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Toast.h"
#include "model/MMDModel.h"
#include "shell/GlobalConstants.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr const char* kSubScenes = "/api/front/user/interact/subscene/list";
constexpr const char* kActPoints = "/api/front/user/interact/actpoint/list";

// Notes the message and type of a turn instead of sending it. The callback is dropped, so a turn
// started in these tests gets no answer from here.
struct RecordingLLM : LLM {
    std::vector<std::pair<std::string, int>> posts;
    void PostMsg(const std::string& msg, int, int type, TextCallback) override { posts.emplace_back(msg, type); }
};

std::string Controller(GameObject* o) {
    auto& c = o->GetComponent<engine::Animator>()->runtimeAnimatorController();
    return c ? c->name : "";
}

// Builds one record by joining text, with no escaping. The json argument sits inside a string
// value, so its quotes must arrive already escaped, as in kBeachJson. The fixed actid 7 and the
// prompt come back later as the type and text of the posted turn.
std::string SubScene(int id, const std::string& name, const std::string& json) {
    return R"({"id":)" + std::to_string(id) + R"(,"pid":0,"actid":7,"name":")" + name +
           R"(","prompt":"来到海边","dialog":"去)" + name + R"(吗？","imagePath":"","json":")" + json + R"("})";
}

struct Rig {
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    GameObject* npc = nullptr;
    GameObject* camera = nullptr;
    SceneLocationScript* scenes = nullptr;
    SelectDialog* dialog = nullptr;
    ChatSample* hub = nullptr;
    RecordingLLM* llm = nullptr;
    GlobalNPCScript* manager = nullptr;
    GameObject* list = nullptr;
    GameObject* points = nullptr;
    GameObject* followTemplate = nullptr;

    Rig() {
        // These statics survive from test to test, so they are cleared here before any object is
        // built, and again in the destructor.
        GlobalNPCScript::ResetStatics();
        ARModeState::isARMode = false;
        // The list request must carry this same value in its header.
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
        engine::BuildScope scope;
        camera = GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        npc = GameObject::Create("Npc");
        npc->AddComponent<engine::Animator>();
        GlobalNPCScript::chattingNPC = npc;
        GameObject* agent = GameObject::Create("ChatAgent");
        hub = agent->AddComponent<ChatSample>();
        llm = agent->AddComponent<RecordingLLM>();
        hub->m_ChatSettings.m_ChatModel = llm;
        manager = GameObject::Create("GlobalNPCScript")->AddComponent<GlobalNPCScript>();
        manager->SetEnabled(false);
        GameObject* def = GameObject::Create("DefaultNpc");
        def->AddComponent<engine::Animator>();
        manager->defaultNpc = def;

        GameObject* dialogObject = GameObject::Create("SelectDialog");
        dialog = dialogObject->AddComponent<SelectDialog>();
        dialog->confirmButton = GameObject::Create("Ok", dialogObject->transform())->AddComponent<engine::Button>();
        dialog->messageText = GameObject::Create("Msg", dialogObject->transform())->AddComponent<engine::Text>();

        GameObject* host = GameObject::Create("SceneLocation");
        scenes = host->AddComponent<SceneLocationScript>();
        scenes->_camera = camera;
        scenes->_globalNPCScript = manager;
        scenes->_chatSample = hub;
        scenes->selectDialog = dialog;
        scenes->_beachSceneSelect = GameObject::Create("Beach", host->transform())->AddComponent<engine::Button>();
        scenes->_customSceneButton = GameObject::Create("Custom", host->transform())->AddComponent<engine::Button>();
        scenes->_subScenePanel = GameObject::Create("SubScenePanel");
        scenes->_sceneFunPanel = GameObject::Create("SceneFunPanel");
        scenes->_defaultSceneObject = GameObject::Create("DefaultScene");
        list = GameObject::Create("List", scenes->_subScenePanel->transform());
        GameObject* item = GameObject::Create("Item", list->transform());
        item->AddComponent<engine::Button>();
        auto* entry = item->AddComponent<SubSceneItem>();
        entry->name = GameObject::Create("Name", item->transform())->AddComponent<engine::Text>();
        entry->sceneLocationScript = scenes;
        // The template stays hidden inside the list that its copies go into. Code that counts or
        // clears entries therefore has to tell it apart from them.
        item->SetActive(false);
        scenes->itemPrefab = item;
        scenes->layoutGroup = list;

        GameObject* canvas = GameObject::Create("Canvas");
        followTemplate = GameObject::Create("FollowButton", canvas->transform());
        followTemplate->AddComponent<engine::Button>();
        // The rig assigns no ring images to the act point. The script takes them from this small
        // tree, so its names and nesting belong to the setup.
        GameObject* rings = GameObject::Create("Circle_rotating_1", followTemplate->transform());
        GameObject::Create("circle_rotating_1_1", rings->transform())->AddComponent<engine::Image>();
        GameObject::Create("circle_rotating_1_2", rings->transform())->AddComponent<engine::Image>();
        followTemplate->SetActive(false);
        points = GameObject::Create("ActPoints");
        GameObject* point = GameObject::Create("ActPoint", points->transform());
        point->AddComponent<engine::SphereCollider>()->radius = 0.3f;
        auto* act = point->AddComponent<InteractObjectScript>();
        act->sceneLocation = scenes;
        act->followButtonPref = followTemplate;
        act->selectDialog = dialog;
        act->_chatSample = hub;
        point->SetActive(false);
        scenes->actPointPrefab = point;
        scenes->actPointLayoutGroup = points;
    }
    ~Rig() {
        GlobalNPCScript::ResetStatics();
        ARModeState::isARMode = false;
    }
    void Start() { app.Step(0.02); }
    // Wraps the records in a success reply; an empty string gives an empty list. A later call
    // changes what the next request receives.
    void ServeSubScenes(const std::string& records) {
        server.On("GET", kSubScenes, Reply::Json(R"({"code":200,"message":"ok","data":[)" + records + "]}"));
    }
    // Children in list order without the template, so index 0 is the first record served. Inactive
    // children are included.
    std::vector<GameObject*> Entries(GameObject* parent, GameObject* except) {
        std::vector<GameObject*> out;
        for (int i = 0; i < parent->transform()->childCount(); ++i)
            if (GameObject* c = parent->transform()->GetChild(i)->gameObject(); c != except) out.push_back(c);
        return out;
    }
    bool Wait(const std::function<bool()>& f) { return app.RunUntil(f); }
};

// Each array holds x, y, z and a yaw in degrees: the camera goes to (1, 2, 3) facing 90, the
// characters to (4, 0, 6) facing 180.
const std::string kBeachJson = R"({\"cam_params\":[1,2,3,90],\"npc_params\":[4,0,6,180]})";

}  // namespace

TEST(SceneLocation, InARModeChoosingASceneOnlyToasts) {
    Rig rig;
    rig.Start();
    ARModeState::isARMode = true;
    rig.scenes->_beachSceneSelect->Click();
    // Gives a wrongly sent request time to reach the server before the count is checked.
    rig.app.RunFor(0.3);
    EXPECT_EQ(engine::Toast::Shown().back(), "当前为AR模式，无法使用该功能...");
    EXPECT_EQ(rig.server.Count(kSubScenes), 0);
}

TEST(SceneLocation, AConfirmedSubSceneMovesCameraAndCharactersAsksForActPointsAndStartsItsTurn) {
    Rig rig;
    rig.ServeSubScenes(SubScene(11, "沙滩", kBeachJson) + "," + SubScene(12, "礁石", kBeachJson));
    rig.server.On("GET", kActPoints, Reply::Json(R"({"code":200,"message":"ok","data":[]})"));
    rig.Start();
    rig.scenes->_beachSceneSelect->Click();
    ASSERT_TRUE(rig.Wait([&] { return rig.Entries(rig.list, rig.scenes->itemPrefab.get()).size() == 2; }));
    auto request = rig.server.Last(kSubScenes);
    EXPECT_EQ(request.Query("pid"), "0");
    EXPECT_EQ(request.Header("Authori-zation"), "tok");
    EXPECT_FALSE(rig.scenes->itemPrefab->activeSelf());
    GameObject* first = rig.Entries(rig.list, rig.scenes->itemPrefab.get())[0];
    EXPECT_EQ(first->GetComponent<SubSceneItem>()->name->text, "沙滩");

    first->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(rig.dialog->messageText->text, "去沙滩吗？");
    rig.dialog->confirmButton->Click();
    // The move is done by the confirm click itself; no frame runs before these checks.
    EXPECT_EQ(rig.camera->transform()->position(), Vector3(1, 2, 3));
    EXPECT_NEAR(rig.camera->transform()->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(rig.npc->transform()->position(), Vector3(4, 0, 6));
    EXPECT_EQ(rig.manager->defaultNpc->transform()->position(), Vector3(4, 0, 6));
    EXPECT_NEAR(rig.npc->transform()->eulerAngles().y, 180, 1e-3);
    ASSERT_TRUE(rig.Wait([&] { return rig.server.Count(kActPoints) == 1; }));
    // The id of the chosen sub-scene becomes the pid of the act point request.
    EXPECT_EQ(rig.server.Last(kActPoints).Query("pid"), "11");
    ASSERT_EQ(rig.llm->posts.size(), 1u);
    // The record's prompt is posted in round brackets, with its actid as the type.
    EXPECT_EQ(rig.llm->posts[0], (std::pair<std::string, int>{"(来到海边)", 7}));
    EXPECT_EQ(Controller(rig.npc), "Act_Default");

    // A list arriving later replaces every entry and keeps the hidden template.
    rig.ServeSubScenes(SubScene(13, "码头", kBeachJson));
    rig.scenes->RequestInteractSubSceneList(0);
    ASSERT_TRUE(rig.Wait([&] { return rig.Entries(rig.list, rig.scenes->itemPrefab.get()).size() == 1; }));
    // One new entry plus the template, so both earlier entries are gone.
    EXPECT_EQ(rig.list->transform()->childCount(), 2);
}

TEST(SceneLocation, MovesAreRefusedDuringATurnOrInARAndTheAutoChatSettingCanStopTheTurn) {
    Rig rig;
    rig.ServeSubScenes(SubScene(11, "沙滩", kBeachJson));
    rig.server.On("GET", kActPoints, Reply::Json(R"({"code":200,"message":"ok","data":[]})"));
    rig.Start();
    rig.scenes->_beachSceneSelect->Click();
    ASSERT_TRUE(rig.Wait([&] { return rig.Entries(rig.list, rig.scenes->itemPrefab.get()).size() == 1; }));
    GameObject* entry = rig.Entries(rig.list, rig.scenes->itemPrefab.get())[0];
    for (bool ar : {false, true}) {
        // Sets one obstacle at a time: the first pass has a running turn without AR, the second AR
        // without a turn. A refusal can then be traced to a single cause.
        rig.hub->isChatting = !ar;
        ARModeState::isARMode = ar;
        rig.scenes->_subScenePanel->SetActive(true);
        entry->GetComponent<engine::Button>()->Click();
        rig.dialog->confirmButton->Click();
        EXPECT_EQ(engine::Toast::Shown().back(), ar ? "当前为AR模式，无法使用该功能..." : "请等待对话结束...");
        EXPECT_EQ(rig.npc->transform()->position(), Vector3(0, 0, 0));
    }
    ARModeState::isARMode = false;
    rig.hub->isChatting = false;
    // With this setting at 0 the move and the act point request still happen, but no turn is
    // posted.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_AUTO_SCENE_CHAT, 0);
    rig.scenes->_subScenePanel->SetActive(true);
    entry->GetComponent<engine::Button>()->Click();
    rig.dialog->confirmButton->Click();
    EXPECT_EQ(rig.npc->transform()->position(), Vector3(4, 0, 6));
    ASSERT_TRUE(rig.Wait([&] { return rig.server.Count(kActPoints) == 1; }));  // only the confirmed move asked
    EXPECT_TRUE(rig.llm->posts.empty());
}

TEST(SceneLocation, EachRequestFailureToastsAndKeepsTheList) {
    struct Case {
        Reply reply;
        std::string toast;
    };
    std::vector<Case> cases;
    cases.push_back({Reply::Status(500), "连接服务器失败。原因：HTTP/1.1 500 Internal Server Error"});
    cases.push_back({Reply::Json("{broken"), "获取子场景列表失败"});
    cases.push_back({Reply::Json(R"({"code":401,"message":"no"})"), "获取子场景列表失败"});
    cases.push_back({Reply::Text(""), "获取子场景列表失败"});
    // A lost connection gets the same opening words as an HTTP error. The reason after them is
    // left open, which is why the check below compares the start of the toast.
    cases.push_back({Reply::Drop(), "连接服务器失败。原因："});
    for (Case& c : cases) {
        Rig rig;
        rig.ServeSubScenes(SubScene(11, "沙滩", kBeachJson));
        rig.Start();
        rig.scenes->RequestInteractSubSceneList(1);
        // A good list is loaded first, so that there is an entry which the failed request could
        // wrongly remove.
        ASSERT_TRUE(rig.Wait([&] { return rig.Entries(rig.list, rig.scenes->itemPrefab.get()).size() == 1; }));
        rig.server.On("GET", kSubScenes, c.reply);
        const auto before = engine::Toast::Shown().size();
        rig.scenes->RequestInteractSubSceneList(1);
        ASSERT_TRUE(rig.Wait([&] { return engine::Toast::Shown().size() > before; })) << c.toast;
        EXPECT_EQ(engine::Toast::Shown().back().rfind(c.toast, 0), 0u) << engine::Toast::Shown().back();
        EXPECT_EQ(rig.Entries(rig.list, rig.scenes->itemPrefab.get()).size(), 1u);
    }
    Rig rig;
    rig.server.On("GET", kActPoints, Reply::Json(R"({"code":500,"message":"x"})"));
    rig.Start();
    rig.scenes->RequestInteractActPointList(3);
    // The cases above have already shown toasts. This wait relies on the toast list being empty
    // again with the new rig.
    ASSERT_TRUE(rig.Wait([&] { return !engine::Toast::Shown().empty(); }));
    EXPECT_EQ(engine::Toast::Shown().back(), "获取互动点列表失败");
}

namespace {

// The json value is JSON inside a JSON string, hence the backslashes kept by the raw literals. The
// default point lies five units ahead of a camera at the origin and one unit up.
std::string ActPoint(int act, const std::string& point = "0,1,5") {
    return R"({"id":1,"dialog":"坐下吗？","json":"{\"point_params\":[)" + point +
           R"(],\"cam_params\":[0,1.5,-2,0],\"npc_params\":[2,0,3,45],\"npc_act\":)" + std::to_string(act) + R"(}"})";
}

struct ActRig : Rig {
    // Returns the first copy of the template, or null as long as no list has arrived.
    InteractObjectScript* Point() {
        auto entries = Entries(points, scenes->actPointPrefab.get());
        return entries.empty() ? nullptr : entries[0]->GetComponent<InteractObjectScript>();
    }
    void Load(const std::string& records) {
        server.On("GET", kActPoints, Reply::Json(R"({"code":200,"message":"ok","data":[)" + records + "]}"));
        scenes->RequestInteractActPointList(5);
        // Waits for the copy as well as the request, since the server counts a request before the
        // reply has been turned into objects. A failed ASSERT leaves this helper but not the
        // calling test.
        ASSERT_TRUE(Wait([&] { return server.Count(kActPoints) > 0 && Point() != nullptr; }));
    }
};

}  // namespace

TEST(ActPoints, TheActValueSitsLiesOrStandsBothCharacters) {
    struct Case { int act; const char* controller; int status; };
    // The values sit on both sides of each border: 10 and 19 sit, 20 and 29 lie, while 9 and 30
    // fall back to standing. Sitting and lying both give status 1, standing gives 0.
    for (const Case& c : {Case{9, "Act_Default", 0}, Case{10, "Sample_Sit01", 1}, Case{19, "Sample_Sit01", 1},
                          Case{20, "Sample_Sleep01", 1}, Case{29, "Sample_Sleep01", 1}, Case{30, "Act_Default", 0}}) {
        ActRig rig;
        rig.Start();
        rig.Load(ActPoint(c.act));
        InteractObjectScript* point = rig.Point();
        EXPECT_EQ(point->transform()->position(), Vector3(0, 1, 5));
        point->OnObjectClick();
        EXPECT_EQ(rig.dialog->messageText->text, "坐下吗？");
        rig.dialog->confirmButton->Click();
        EXPECT_EQ(rig.npc->transform()->position(), Vector3(2, 0, 3)) << c.act;
        EXPECT_EQ(Controller(rig.npc), c.controller) << c.act;
        EXPECT_EQ(Controller(rig.manager->defaultNpc.get()), c.controller) << c.act;
        EXPECT_EQ(rig.hub->_npcActStatus, c.status) << c.act;
        EXPECT_TRUE(rig.llm->posts.empty());  // an act point starts no turn
    }
}

TEST(ActPoints, TheFloatingButtonShowsOnlyOnScreenAndUnblockedAndATapAsksOnce) {
    ActRig rig;
    rig.Start();
    rig.Load(ActPoint(10));
    InteractObjectScript* point = rig.Point();
    // The point makes and places its floating button in its own frame update, so a frame has to
    // run first.
    rig.app.Step(0.02);
    ASSERT_TRUE(point->_followButton);
    EXPECT_TRUE(point->_followButton->activeSelf());
    engine::Camera* cam = rig.camera->GetComponent<engine::Camera>();
    Vector3 screen = cam->WorldToScreenPoint({0, 1, 5});
    EXPECT_NEAR(point->_followButton->transform()->position().x, screen.x, 1e-2);

    // A tap by mouse and finger in one frame: one question.
    int asked = 0;
    // Hidden beforehand, so that finding it active after the tap means the tap has opened it.
    rig.dialog->gameObject()->SetActive(false);
    engine::Input::MoveMouse(screen);
    rig.app.Step(0.02);
    // Mouse and touch start before the same step, so the script sees both in one frame, as on
    // devices that report a finger as a mouse too.
    engine::Input::PressMouseButton(0);
    engine::Input::BeginTouch(0, {screen.x, screen.y});
    rig.app.Step(0.02);
    asked += rig.dialog->gameObject()->activeSelf();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(point->_circleImage1_1->color, engine::Color(0.91f, 0.77f, 0.34f, 1));
    engine::Input::ReleaseMouseButton(0);
    engine::Input::EndTouch(0);
    rig.app.Step(0.02);
    EXPECT_EQ(point->_circleImage1_1->color, engine::Color(1, 1, 1, 1));

    GameObject* wall = GameObject::Create("Wall");
    // The line from the camera at the origin to the point (0, 1, 5) passes height 0.5 at z = 2.5.
    // The wall spans heights -1 to 3 there, so it blocks the view.
    wall->transform()->SetPosition({0, 1, 2.5f});
    wall->AddComponent<engine::BoxCollider>()->size = {4, 4, 0.2f};
    rig.app.Step(0.02);
    EXPECT_FALSE(point->_followButton->activeSelf());
    // Removed at once, so the next frame already finds the view clear.
    engine::Object::DestroyImmediate(wall);
    rig.app.Step(0.02);
    EXPECT_TRUE(point->_followButton->activeSelf());
    // A yaw of 180 puts the point behind the camera, with nothing else in the way.
    rig.camera->transform()->SetEulerAngles({0, 180, 0});  // turned away
    rig.app.Step(0.02);
    EXPECT_FALSE(point->_followButton->activeSelf());
}

TEST(CustomScene, TheButtonShowsTheSceneModelAndASceneChoiceHidesItAgain) {
    Rig rig;
    rig.ServeSubScenes("");
    rig.Start();
    GameObject* sceneModel = GameObject::Create("SceneModel");
    auto* model = sceneModel->AddComponent<Figura::Rendo3D::MMDModel>();
    GlobalNPCScript::chattingScene = sceneModel;
    // Away from the origin, so the check below shows that the scene model is placed at the
    // character and has not just stayed where it was created.
    rig.npc->transform()->SetPosition({3, 0, 1});
    rig.scenes->_customSceneButton->Click();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_LAST_CUSTOM_SCENE_SHOW), 1);
    EXPECT_EQ(sceneModel->transform()->position(), Vector3(3, 0, 1));
    EXPECT_FALSE(rig.scenes->_defaultSceneObject->activeSelf());
    EXPECT_TRUE(rig.scenes->_sceneFunPanel->activeSelf());
    rig.scenes->_beachSceneSelect->Click();
    // Checked right after the click, without waiting for the list: the choice itself clears the
    // saved flag and brings the default scene back.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_LAST_CUSTOM_SCENE_SHOW), 0);
    EXPECT_TRUE(rig.scenes->_defaultSceneObject->activeSelf());
    (void)model;
}
