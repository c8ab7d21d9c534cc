/*
 * Moves a capsule in and out of a trigger box and compares the enter and exit messages each side
 * records. Watcher components on both objects write the other object's name into a list, and
 * app.Step lets the physics run between a move and the check. The lists are never cleared, so the
 * later checks depend on the order of the earlier moves.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"

using engine::GameObject;

namespace {

class Watcher : public engine::MonoBehaviour {
public:
    std::vector<std::string> events;
    void OnTriggerEnter(engine::Collider* other) override { events.push_back("enter " + other->gameObject()->name); }
    void OnTriggerExit(engine::Collider* other) override { events.push_back("exit " + other->gameObject()->name); }
};

}  // namespace

TEST(TriggerEvents, EnterAndExitFollowTheOverlapsOfEachFixedStep) {
    TestApp app;
    auto* zone = GameObject::Create("Zone");
    auto* box = zone->AddComponent<engine::BoxCollider>();
    // One trigger in the pair is enough: the walker's capsule stays a plain collider, yet both
    // watchers are told.
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* zoneWatch = zone->AddComponent<Watcher>();

    auto* walker = GameObject::Create("Walker");
    walker->AddComponent<engine::CapsuleCollider>();
    auto* walkerWatch = walker->AddComponent<Watcher>();
    walker->transform()->SetPosition({10, 0, 0});

    // It shares the walker's starting place, so the two overlap during the first step.
    auto* solid = GameObject::Create("Solid");  // two plain colliders never tell each other
    solid->AddComponent<engine::SphereCollider>();
    solid->transform()->SetPosition({10, 0, 0});

    app.Step(0.05);
    EXPECT_TRUE(zoneWatch->events.empty());
    EXPECT_TRUE(walkerWatch->events.empty());

    // The box reaches x = 1 from its centre, so the walker's centre is still outside and the
    // capsule's radius makes the contact.
    walker->transform()->SetPosition({1.2f, 0, 0});
    app.Step(0.05);
    EXPECT_EQ(zoneWatch->events, (std::vector<std::string>{"enter Walker"}));
    EXPECT_EQ(walkerWatch->events, (std::vector<std::string>{"enter Zone"}));
    app.RunFor(0.5);  // staying inside tells nothing more
    EXPECT_EQ(zoneWatch->events.size(), 1u);

    walker->transform()->SetPosition({5, 0, 0});
    app.Step(0.05);
    EXPECT_EQ(zoneWatch->events, (std::vector<std::string>{"enter Walker", "exit Walker"}));
    EXPECT_EQ(walkerWatch->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));

    // A collider switched off leaves; a destroyed one is simply forgotten.
    walker->transform()->SetPosition({0, 0, 0});
    app.Step(0.05);
    box->SetEnabled(false);
    app.Step(0.05);
    EXPECT_EQ(walkerWatch->events.back(), "exit Zone");
    box->SetEnabled(true);
    app.Step(0.05);
    EXPECT_EQ(walkerWatch->events.back(), "enter Zone");
    engine::Object::Destroy(walker);
    app.Step(0.05);
    app.Step(0.05);
    // No "exit Walker" follows the destruction. Only the zone's watcher is read here, because
    // walkerWatch went away with its object.
    EXPECT_EQ(zoneWatch->events.back(), "enter Walker");
}
