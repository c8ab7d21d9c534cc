/*
 * Checks when scenes are built and unloaded and when objects really disappear, through a TestApp
 * that advances frames on request. Two small scenes are registered as builder functions, and Panel
 * and Switcher record or trigger the events of interest. Loads and destroys asked for during a
 * test generally take effect at a frame's end, so the checks come in pairs around a Step. Ref
 * handles show whether an object is still alive, where a raw pointer couldn't tell.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Debug.h"
#include "engine/MonoBehaviour.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

struct Panel : MonoBehaviour {
    Ref<GameObject> target;  // set by the builder
    // Sampled in Awake, so it tells whether target was already set at that moment.
    bool sawTargetInAwake = false;
    int destroyed = 0;
    // Static, so it can be read after the panel is gone. It carries over between tests, and a test
    // that uses it has to reset it first.
    static inline int destroyCount = 0;
    void Awake() override { sawTargetInAwake = static_cast<bool>(target); }
    void OnDestroy() override { ++destroyCount; }
};

// Loads the other scene from its Update, as a login panel does after signing in.
struct Switcher : MonoBehaviour {
    std::string next;
    void Update() override {
        // The name is cleared as it is handed over, so later Updates don't ask for the load again.
        if (!next.empty()) SceneManager::LoadScene(std::exchange(next, ""));
    }
};

// First holds Canvas, with LoginPanel below it and Target below that. Second holds just Main, so
// finding Main or Canvas tells which scene is loaded.
void RegisterScenes() {
    SceneManager::RegisterBuilder("Scenes/First", [](Scene& scene) {
        auto* canvas = scene.CreateObject("Canvas");
        auto* panelObject = scene.CreateObject("LoginPanel", canvas->transform());
        auto* panel = panelObject->AddComponent<Panel>();
        // Set after AddComponent has returned, so Awake can see it only if it is held back while
        // the builder runs.
        panel->target = scene.CreateObject("Target", panelObject->transform());
        canvas->AddComponent<Switcher>();
    });
    SceneManager::RegisterBuilder("Scenes/Second", [](Scene& scene) { scene.CreateObject("Main"); });
}

}  // namespace

TEST(Scenes, LoadByNameRunsAwakeAfterTheBuilderSetFields) {
    RegisterScenes();
    TestApp app;
    app.LoadScene("Scenes/First");
    auto* panel = app.Find<Panel>("Canvas/LoginPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->sawTargetInAwake);
    // The scene's name is the last part of its registered path.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "First");
    EXPECT_EQ(app.Find("Canvas/LoginPanel/Target")->transform()->path(), "Canvas/LoginPanel/Target");
    // A bare name also finds an object nested under others.
    EXPECT_EQ(GameObject::Find("Target"), app.Find("Canvas/LoginPanel/Target"));
}

TEST(Scenes, LoadAskedInsideAFrameHappensAtItsEndAndUnloadsTheOld) {
    RegisterScenes();
    TestApp app;
    app.LoadScene("Scenes/First");
    Ref<Panel> panel = app.Find<Panel>("Canvas/LoginPanel");
    Panel::destroyCount = 0;
    app.Find<Switcher>("Canvas")->next = "Second";  // by short name
    app.Step(0.02);
    EXPECT_FALSE(panel);
    EXPECT_EQ(Panel::destroyCount, 1);
    EXPECT_NE(app.Find("Main"), nullptr);
    // The default load replaces the old scene, where the additive one below raises the count to 2.
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    // Asked between frames (a test's click): still not inside the caller, at the next frame's end.
    SceneManager::LoadScene("Scenes/First", LoadSceneMode::Additive);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    app.Step(0.02);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    SceneManager::UnloadSceneAsync("Scenes/Second");
    app.Step(0.02);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(app.Find("Main"), nullptr);
    // Only the named scene is unloaded; the additively loaded First stays.
    EXPECT_NE(app.Find("Canvas"), nullptr);
}

TEST(Scenes, UnknownSceneIsAnErrorAndObjectsKeptAcrossLoads) {
    RegisterScenes();
    TestApp app;
    LogCapture log;
    SceneManager::LoadScene("Scenes/Missing");
    app.Step(0.02);
    // An unknown name is reported in the log rather than thrown.
    EXPECT_EQ(log.Count(LogType::Error), 1);
    auto* keep = GameObject::Create("Keep");
    Object::DontDestroyOnLoad(keep);
    Ref<GameObject> ref(keep);
    app.LoadScene("Scenes/First");
    app.LoadScene("Scenes/Second");
    EXPECT_TRUE(ref);
    // The very same object survives two loads, not a copy of it.
    EXPECT_EQ(GameObject::Find("Keep"), keep);
}

TEST(Objects, DeferredDestroyAndHandles) {
    TestApp app;
    auto* parent = GameObject::Create("Parent");
    auto* child = GameObject::Create("Child", parent->transform());
    auto* panel = child->AddComponent<Panel>();
    Ref<GameObject> childRef(child);
    Ref<Panel> panelRef(panel);
    // A handle converted to the base type follows the same object, so it must go false together
    // with panelRef.
    Ref<MonoBehaviour> asBase = panelRef;
    EXPECT_EQ(parent->GetComponentInChildren<Panel>(), panel);

    // Destroying the parent takes the child and its component along.
    Object::Destroy(parent);
    EXPECT_TRUE(childRef);  // still there until the end of the frame
    EXPECT_EQ(GameObject::Find("Parent/Child"), child);
    app.Step(0.02);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(panelRef == nullptr);
    EXPECT_FALSE(asBase);
    // Using a dead handle throws instead of touching freed memory.
    EXPECT_THROW(panelRef->gameObject(), NullReferenceException);
    EXPECT_EQ(GameObject::Find("Parent"), nullptr);

    // Destroy with a delay, and destroying one component.
    auto* timed = GameObject::Create("Timed");
    auto* comp = timed->AddComponent<Panel>();
    Ref<Panel> compRef(comp);
    // Removes the component alone; its object stays and is used again below.
    Object::Destroy(comp);
    app.Step(0.02);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(timed->GetComponent<Panel>(), nullptr);
    Ref<GameObject> timedRef(timed);
    Object::Destroy(timed, 1.0f);
    app.RunFor(0.9);
    EXPECT_TRUE(timedRef);
    // 0.9 + 0.2 = 1.1 s, past the one second delay.
    app.RunFor(0.2);
    EXPECT_FALSE(timedRef);
}

TEST(Objects, HierarchyQueriesAndSiblingOrder) {
    TestApp app;
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root->transform());
    auto* b = GameObject::Create("B", root->transform());
    auto* c = GameObject::Create("C", root->transform());
    b->AddComponent<Panel>();
    c->AddComponent<Panel>();
    c->SetActive(false);
    // C is inactive, so the default query counts B's panel alone; passing true includes C's.
    EXPECT_EQ(root->GetComponentsInChildren<Panel>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Panel>(true).size(), 2u);
    EXPECT_EQ(GameObject::Find("Root/C"), nullptr);  // inactive objects are not found
    // Unlike GameObject::Find, a lookup through the parent's transform does return inactive
    // children.
    EXPECT_EQ(root->transform()->Find("C"), c->transform());

    // The order goes from A, B, C to C, A, B, which puts A at index 1.
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(root->transform()->GetChild(0), c->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    // Moving B to the front gives B, C, A.
    b->transform()->SetSiblingIndex(0);
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());

    LogCapture log;
    // Root can't go under its own child: the call returns false, leaves the parent unchanged and
    // logs one error.
    EXPECT_FALSE(root->transform()->SetParent(a->transform()));  // a cycle
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 1);
}
