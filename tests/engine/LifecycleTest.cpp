/*
 * Checks when the player calls a component's lifecycle methods. A Recorder appends its calls to
 * one shared list, and the tests compare that list after creating, activating, stepping and
 * destroying objects. Other tests cover the fixed time step, exceptions thrown in a callback and
 * the shutdown of the player.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// Shared by all recorders, so the fixture clears it before each test.
std::vector<std::string> calls;

struct Recorder : MonoBehaviour {
    std::string id = "r";
    int updates = 0, fixedUpdates = 0;
    void Awake() override { calls.push_back(id + ".Awake"); }
    void OnEnable() override { calls.push_back(id + ".OnEnable"); }
    void Start() override { calls.push_back(id + ".Start"); }
    void Update() override {
        // Logs only the first update, which keeps the expected lists short however many frames
        // run; the counter goes on.
        if (updates++ == 0) calls.push_back(id + ".Update");
    }
    void LateUpdate() override {
        if (updates == 1) calls.push_back(id + ".LateUpdate");
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDisable() override { calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(id + ".OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    Player player;
};

}  // namespace

TEST_F(Lifecycle, OrderFromCreationToDestroy) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    player.Step(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
    calls.clear();
    Object::Destroy(go);
    // Destroy only marks the object. The callbacks come during the next step, and until then the
    // handle below is still valid.
    EXPECT_TRUE(calls.empty());
    Ref<Recorder> ref(r);
    EXPECT_TRUE(ref);
    player.Step(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    // The handle turns null by itself once the object is gone, although r still holds the old
    // address.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(Lifecycle, InactiveParentGetsNoCallbacksUntilActivated) {
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* child = GameObject::Create("C", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    // Frames pass without any callback, Awake included, because the parent is inactive.
    player.RunFor(0.1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(r->awoken());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    player.Step(0.02);
    EXPECT_EQ(r->updates, 1);
    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable"}));
    player.RunFor(0.1);
    EXPECT_EQ(r->updates, 1);
    parent->SetActive(true);
    // The list was not cleared after the deactivation, so its OnDisable still comes first.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));  // no second Awake or Start
}

TEST_F(Lifecycle, FixedUpdateCountFollowsVirtualTime) {
    auto* r = GameObject::Create("A")->AddComponent<Recorder>();
    player.RunFor(1.0);
    // One second at a fixed step of 0.02 gives 50 calls.
    EXPECT_EQ(r->fixedUpdates, 50);
    Time::SetFixedDeltaTime(0.01f);
    player.RunFor(1.0);
    // The count goes on from 50 and gains about 100 at the step of 0.01. One call either way is
    // allowed for rounding.
    EXPECT_NEAR(r->fixedUpdates, 150, 1);
    EXPECT_NEAR(Time::time(), 2.0, 1e-4);
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    struct Thrower : MonoBehaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    LogCapture log;
    GameObject::Create("T")->AddComponent<Thrower>();
    auto* r = GameObject::Create("R")->AddComponent<Recorder>();
    player.Step(0.02);
    player.Step(0.02);
    // The recorder was updated in both frames, although the other component threw each time.
    EXPECT_EQ(r->updates, 2);
    EXPECT_EQ(log.Count("boom"), 2);
    EXPECT_EQ(log.Count(LogType::Exception), 2);
}

TEST(LifecycleQuit, OnApplicationQuitBeforeOnDestroyWhenThePlayerEnds) {
    struct Quitter : MonoBehaviour {
        std::vector<std::string>* log = nullptr;
        void OnApplicationQuit() override { log->push_back("quit"); }
        void OnDestroy() override { log->push_back("destroy"); }
    };
    // Declared outside the player's scope because the callbacks write to it while the player is
    // being destroyed.
    std::vector<std::string> log;
    {
        Player player;
        GameObject::Create("Q")->AddComponent<Quitter>()->log = &log;
        player.Step(0.02);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"quit", "destroy"}));
}
