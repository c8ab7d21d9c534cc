// The character manager: replacing the current character, releasing models, late builds, the
// model cache rule and the avatars.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "CharacterRig.h"
#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/ModelResourceTracker.h"
#include "engine/Camera.h"
#include "engine/ImageConversion.h"
#include "engine/PlayerPrefs.h"
#include "engine/Texture2D.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "shell/GlobalConstants.h"

using engine::GameObject;
namespace fs = std::filesystem;

namespace {

// Builds what it is told to, when it is told to: each build waits for its release.
class ScriptedViewer : public ViewerUI {
public:
    // One requested build. The test sets result first and then released; leaving result null plays
    // a build that failed.
    struct Build {
        std::string path;
        bool vrm = false;
        bool released = false;
        GameObject* result = nullptr;
    };
    // In the order asked for. Holding shared pointers keeps each Build at its address while later
    // requests grow the vector.
    std::vector<std::shared_ptr<Build>> builds;

    engine::Task<GameObject*> LoadPMX(std::string path, GameObject*) override { return Wait(path, false); }
    engine::Task<GameObject*> LoadVRM(std::string path, GameObject*) override { return Wait(path, true); }

private:
    // Records the request before it first waits, which lets tests look at builds right after
    // asking, without a step. The result is read only after the release, so it can be chosen late.
    engine::Task<GameObject*> Wait(std::string path, bool vrm) {
        auto build = std::make_shared<Build>();
        build->path = path;
        build->vrm = vrm;
        builds.push_back(build);
        // The raw pointer in the lambda stays valid because the coroutine's own build variable
        // holds a share for as long as it waits.
        engine::WaitUntil until{[b = build.get()] { return b->released; }};
        co_await until;
        co_return build->result;
    }
};

// Counts releases in place of the base class's work. The counter is static and so shared by all
// models, which is why SetUp sets it back to 0.
class CountingTracker : public ModelResourceTracker {
public:
    static inline int releases = 0;
    void ReleaseAll() override { ++releases; }
};

class Manager : public ::testing::Test {
protected:
    // Must stay above app: members are built in declaration order, and app needs the server's
    // address.
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    std::shared_ptr<RecordingHub> hub = std::make_shared<RecordingHub>();
    GlobalNPCScript* npcs = nullptr;
    ScriptedViewer* viewer = nullptr;
    GameObject* templ = nullptr;

    void SetUp() override {
        // The current character and the extra slots are static and would otherwise carry over from
        // the test before.
        GlobalNPCScript::ResetStatics();
        CountingTracker::releases = 0;
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok");
        templ = MakeCharacter("DefaultNpc", 0);
        templ->SetActive(false);
        engine::BuildScope scope;
        auto* camera = GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        // The position matters to the first test, which works out from it where a new model has to
        // face.
        camera->transform()->SetPosition({0, 1.3f, 3});
        camera->AddComponent<engine::Camera>();
        viewer = GameObject::Create("ViewerUI")->AddComponent<ScriptedViewer>();
        // Not started: the test drives the manager itself.
        auto* manager = GameObject::Create("GlobalNPCScript");
        // Inactive until a test calls Activate, so the template, viewer and hub are in place
        // before the manager runs.
        manager->SetActive(false);
        npcs = manager->AddComponent<GlobalNPCScript>();
        npcs->defaultNpc = templ;
        npcs->vrmLoader = viewer;
        npcs->chatSample = hub;
    }
    void Activate() {
        npcs->gameObject()->SetActive(true);
        app.Step(0.02);
    }
    // A character with a counting tracker, so that its release can be seen in
    // CountingTracker::releases.
    GameObject* Model(const std::string& name) {
        GameObject* m = MakeCharacter(name, 0);
        m->AddComponent<CountingTracker>();
        return m;
    }
};

}  // namespace

TEST_F(Manager, ATemplateIsHiddenALoadedModelIsReleasedAndTheHubGetsTheNewOne) {
    Activate();
    templ->SetActive(true);
    npcs->replaceChattingNPC(templ, "");
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), templ);
    // Making the template current clears the hub, passes it the character and then sends an
    // opening message, in that order.
    EXPECT_EQ(hub->calls, (std::vector<std::string>{"clear", "UpdateNPC", "SendInteractChat:...:10"}));

    GameObject* first = Model("first");
    engine::Ref<GameObject> firstRef(first);
    // Moved after it became current: the replacement has to take over the place where the old
    // character stands now.
    templ->transform()->SetPosition({1, 0, 0});
    npcs->replaceChattingNPC(first, "/cache/first.pmx");
    // The template gives way by being hidden, since it must be there to come back to. Loaded
    // models are destroyed instead, as the second replacement shows.
    EXPECT_FALSE(templ->activeSelf());
    EXPECT_TRUE(engine::IsAlive(templ));
    EXPECT_EQ(first->transform()->position(), engine::Vector3(1, 0, 0));
    // Turned to the camera, horizontally.
    engine::Vector3 toCamera = engine::Vector3(0, 1.3f, 3) - engine::Vector3(1, 0, 0);
    toCamera.y = 0;
    // From (1, 0, 0) the camera lies at (-1, 1.3, 3), or (-1, 0, 3) once the height is dropped. A
    // dot product above 0.999 allows an error of about 2.5 degrees.
    EXPECT_GT(engine::Vector3::Dot(first->transform()->forward(), toCamera.normalized()), 0.999f);
    EXPECT_EQ(first->GetComponent<NPCProperty>()->tempModelPath, "/cache/first.pmx");

    // With auto start off, the opening message must be missing from the calls while the other two
    // remain.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_AUTO_START_CHAT, 0);
    hub->calls.clear();
    GameObject* second = Model("second");
    npcs->replaceChattingNPC(second, "/cache/second.pmx");
    // The tracker has been released by the time the call returns, whereas the object is checked as
    // gone after the next step.
    EXPECT_EQ(CountingTracker::releases, 1);
    EXPECT_EQ(hub->calls, (std::vector<std::string>{"clear", "UpdateNPC"}));
    app.Step(0.02);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), second);

    // A null replacement is ignored and the current character stays.
    npcs->replaceChattingNPC(nullptr, "");
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), second);
}

TEST_F(Manager, ABuildThatEndsAfterANewerOneWasAskedForIsReleased) {
    Activate();
    std::vector<GameObject*> results;
    auto record = [&](GameObject* obj) { results.push_back(obj); };
    npcs->LoadPMXAndReplace("/cache/slow.pmx", templ, false, record);
    // Asked for while the first build is still waiting, which makes the first one outdated.
    npcs->LoadPMXAndReplace("/cache/fast.pmx", templ, false, record);
    ASSERT_EQ(viewer->builds.size(), 2u);
    GameObject* slow = Model("slow");
    engine::Ref<GameObject> slowRef(slow);
    GameObject* fast = Model("fast");
    // The newer build ends first and becomes current. The older one ends later and must not push
    // it out.
    viewer->builds[1]->result = fast;
    viewer->builds[1]->released = true;
    app.Step(0.02);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), fast);
    viewer->builds[0]->result = slow;
    viewer->builds[0]->released = true;
    app.Step(0.02);
    app.Step(0.02);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), fast);
    EXPECT_FALSE(slowRef);
    // Callbacks arrive in the order the builds end, not the order asked for. The outdated request
    // still gets its callback, with null, because its object was released.
    EXPECT_EQ(results, (std::vector<GameObject*>{fast, nullptr}));

    // A failed build leaves the current character and still calls back.
    npcs->LoadVRMAndReplace("/cache/broken.vrm", fast, false, record);
    viewer->builds.back()->released = true;
    app.Step(0.02);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), fast);
    EXPECT_EQ(results.back(), nullptr);
    EXPECT_TRUE(viewer->builds.back()->vrm);
}

TEST_F(Manager, BackToTheTemplateReleasesTheLoadedModel) {
    Activate();
    GameObject* loaded = Model("loaded");
    engine::Ref<GameObject> loadedRef(loaded);
    npcs->replaceChattingNPC(loaded, "/cache/loaded.pmx");
    // Both paths are filled in so that the reset is visible: modelpath must go back to "0" and
    // tempModelPath to empty.
    templ->GetComponent<NPCProperty>()->modelpath = "/m/x.zip";
    templ->GetComponent<NPCProperty>()->tempModelPath = "/cache/x.pmx";
    hub->calls.clear();
    npcs->setChattingNPCDefault();
    EXPECT_EQ(CountingTracker::releases, 1);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), templ);
    EXPECT_TRUE(templ->activeSelf());
    EXPECT_EQ(templ->GetComponent<NPCProperty>()->modelpath, "0");
    EXPECT_EQ(templ->GetComponent<NPCProperty>()->tempModelPath, "");
    // Going back to the template passes the character on but neither clears the hub nor sends the
    // opening message, unlike replaceChattingNPC.
    EXPECT_EQ(hub->calls, (std::vector<std::string>{"UpdateNPC"}));
    app.Step(0.02);
    EXPECT_FALSE(loadedRef);
    npcs->ReleaseNpcObject(templ);  // the template is never released
    app.Step(0.02);
    EXPECT_TRUE(engine::IsAlive(templ));
}

TEST_F(Manager, TheModelCacheDecidesBetweenBuildingAndDownloading) {
    Activate();
    const std::string dir = GlobalNPCScript::GetModelDir();
    fs::create_directories(dir + "/pmx-abc");
    std::ofstream(dir + "/pmx-abc/abc.pmx") << "x";
    fs::create_directories(dir + "/vmd-def");
    std::ofstream(dir + "/vmd-def/def.vmd") << "x";
    std::ofstream(dir + "/face.vrm") << "x";
    struct Case {
        const char* modelpath;
        const char* built;  // "" when nothing is built
        bool vrm;
    };
    // The cached name is the archive name without its last dash part: pmx-abc-999.zip maps to the
    // folder pmx-abc, and the model inside is abc.pmx. A .vrm keeps its file name and lies
    // directly in the model folder.
    const Case cases[] = {
        {"/models/pmx-abc-999.zip", "/pmx-abc/abc.pmx", false},
        {"/models/vmd-def-1.zip", "", false},  // cached, but no PMX
        {"/models/pmx-zzz-1.zip", "", false},  // not cached: a download, which finds no server here
        {"/models/face.vrm", "/face.vrm", true},
        {"/models/other.vrm", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modelpath);
        const auto builds = viewer->builds.size();
        int calls = 0;
        // Starts as a real object, so the null checked at the end must have come from the
        // callback.
        GameObject* got = templ;
        npcs->LoadServerModel(9, c.modelpath, templ, false, [&](GameObject* obj) {
            ++calls;
            got = obj;
        });
        if (*c.built) {
            // A cache hit asks the viewer for the build within the call itself, so no step is
            // needed before looking.
            ASSERT_EQ(viewer->builds.size(), builds + 1);
            EXPECT_EQ(viewer->builds.back()->path, dir + c.built);
            EXPECT_EQ(viewer->builds.back()->vrm, c.vrm);
            // No result is set, so even the rows that build report null and every row can share
            // the checks below.
            viewer->builds.back()->released = true;
            app.Step(0.02);
        } else {
            EXPECT_EQ(viewer->builds.size(), builds);
        }
        // Rows that fail in the download report later, so time runs until the callback comes. It
        // must then have come exactly once.
        app.RunUntil([&] { return calls > 0; }, 20);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(Manager, ExtraSlotsRefuseTheCurrentCharacterAndPlaceTheOthersBesideIt) {
    Activate();
    templ->SetActive(true);
    // The id is what the slots compare: same below also has npcId 1 and is refused as the current
    // character.
    templ->GetComponent<NPCProperty>()->npcId = 1;
    templ->GetComponent<NPCProperty>()->name = "Mio";
    npcs->replaceChattingNPC(templ, "");
    auto* name = GameObject::Create("Name")->AddComponent<engine::Text>();
    npcs->chatPanelNpcName = name;

    Npc same;
    same.npcId = 1;
    // A separate object handed in with the request. The manager has to destroy it when it refuses
    // the character, which the reference shows after a step.
    engine::Ref<GameObject> offscreen(engine::Object::Instantiate(templ));
    std::vector<GameObject*> got;
    auto record = [&](GameObject* obj) { got.push_back(obj); };
    // The static index picks the slot to fill: 1 is stored under KEY_EX_NPC_LEFT and under key 1
    // of the dictionary.
    GlobalNPCScript::exNpcIndex = 1;
    npcs->LoadExNpc(same, offscreen.get(), record);
    EXPECT_EQ(engine::Toast::Last(), "当前角色已在对话中");
    npcs->LoadExNpc(std::nullopt, nullptr, record);
    EXPECT_EQ(engine::Toast::Last(), "角色加载异常");
    EXPECT_EQ(got, (std::vector<GameObject*>{nullptr, nullptr}));
    app.Step(0.02);
    EXPECT_FALSE(offscreen);

    Npc left;
    left.npcId = 2;
    left.name = "Aki";
    npcs->LoadExNpc(left, nullptr, record);
    ASSERT_TRUE(got.back());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_EX_NPC_LEFT), 2);
    EXPECT_EQ(GlobalNPCScript::exChatingNpcDictionary[1].get(), got.back());
    GlobalNPCScript::exNpcIndex = 2;
    npcs->LoadExNpc(left, nullptr, record);  // already in the left slot
    EXPECT_EQ(got.back(), nullptr);

    Npc right;
    right.npcId = 3;
    right.name = "Yui";
    npcs->LoadExNpc(right, nullptr, record);
    npcs->AdjustExNpcInfo(got.back(), 2);
    // Names are joined as slot 1, current character, slot 2, whatever the order in which they
    // joined.
    EXPECT_EQ(name->text, "Aki，Mio，Yui");
    const engine::Vector3 offset = got.back()->transform()->position() - templ->transform()->position();
    // Slot 2 stands 0.8 along the current character's negative right axis. With right at (1, 0, 0)
    // the offset is (-0.8, 0, 0), and adding right times 0.8 leaves nearly zero.
    EXPECT_LT((offset + templ->transform()->right() * 0.8f).magnitude(), 1e-4f);
}

TEST_F(Manager, AvatarsByIdOrAddressAndOnlyTheLastAskedForCounts) {
    Activate();
    // Width and height differ so that a mix-up of the two would show in the size checks.
    engine::Texture2D picture(5, 3);
    auto png = engine::ImageConversion::EncodeToPNG(picture);
    const std::string bytes(png.begin(), png.end());
    server.On("POST", "/api/front/user/npc/avatar/get", [bytes](const ReceivedRequest& r) {
        // The reply for character 1 is held back 0.4 seconds, so it comes in after the one for
        // character 2.
        auto delay = r.Form().find("npcId")->second == "1" ? 0.4 : 0.0;
        return Reply::Bytes(bytes, "image/png").Delay(delay);
    });
    server.On("GET", "/pics/a.png", Reply::Bytes(bytes, "image/png"));
    server.On("GET", "/pics/broken.png", Reply::Bytes("not a picture", "image/png"));

    // Character 1 slowly, then character 2: only 2's avatar is kept.
    npcs->StartCoroutine(npcs->LoadAvatarSprite("/avatar/1.png", 1));
    npcs->StartCoroutine(npcs->LoadAvatarSprite("", 2));
    ASSERT_TRUE(app.RunUntil([&] { return npcs->GetSelectNpcAvatarSprite() != nullptr; }, 600));
    auto sprite = npcs->GetSelectNpcAvatarSprite();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the slow reply arrives
    app.RunFor(0.5);
    // Compares the sprite object itself, because both replies carry the same picture and its size
    // could not tell them apart.
    EXPECT_EQ(npcs->GetSelectNpcAvatarSprite(), sprite);
    auto requests = server.Requests("/api/front/user/npc/avatar/get");
    // The outdated request is still sent and answered; its result is what gets dropped.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.Header("Authori-zation"), "tok");
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    }
    EXPECT_EQ(sprite->texture()->width(), 5);
    EXPECT_EQ(sprite->texture()->height(), 3);
    EXPECT_EQ(sprite->rect().width, 5.0f);
    EXPECT_EQ(sprite->pivot(), engine::Vector2(0.5f, 0.5f));

    // An address is fetched directly, without the token; a picture that does not decode counts not.
    const std::string base = server.BaseUrl();
    npcs->StartCoroutine(npcs->LoadAvatarSprite(base + "/pics/broken.png", 3));
    ASSERT_TRUE(app.RunUntil([&] { return server.Count("/pics/broken.png") == 1; }, 600));
    // Time for the reply to be handled after the server has counted the request, before checking
    // that the old sprite is still there.
    app.RunFor(0.5);
    EXPECT_EQ(npcs->GetSelectNpcAvatarSprite(), sprite);

    auto* image = GameObject::Create("Image")->AddComponent<engine::Image>();
    Npc npc;
    npc.imagepath = base + "/pics/a.png";
    npcs->LoadAvatarImageAsync(npc, image);
    // The image is transparent while it has no picture and becomes opaque once the sprite is set.
    EXPECT_EQ(image->color.a, 0.0f);
    ASSERT_TRUE(app.RunUntil([&] { return image->sprite != nullptr; }, 600));
    EXPECT_EQ(image->color.a, 1.0f);
    EXPECT_FALSE(server.Last("/pics/a.png").Header("Authori-zation"));

    // LoadImage takes only addresses.
    auto* other = GameObject::Create("Other")->AddComponent<engine::Image>();
    // The server does serve /pics/a.png, so an unchanged request count shows that a bare path is
    // turned down before anything is sent.
    const int before = static_cast<int>(server.Requests().size());
    npcs->StartCoroutine(GlobalNPCScript::LoadImage("/pics/a.png", other));
    app.RunFor(0.5);
    EXPECT_EQ(other->color.a, 0.0f);
    EXPECT_EQ(other->sprite, nullptr);
    EXPECT_EQ(static_cast<int>(server.Requests().size()), before);
}
