/*
 * Clones small object trees and checks what the copy shares with its source. Handles that point
 * inside the copied tree must lead to the copied objects, while handles to anything outside keep
 * their target. A component type that cannot be copied is skipped and reported in the log.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestApp.h"
#include "engine/Debug.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

struct Label : MonoBehaviour {
    std::string text;
};

// A list item: handles into its own hierarchy and one to an outside object.
struct Item : MonoBehaviour {
    // Component and object handles, single and inside a vector, are all covered, since each has to
    // be redirected in the copy.
    Ref<Label> title;
    Ref<GameObject> self;
    Ref<GameObject> list;  // outside the copied hierarchy
    std::vector<Ref<Label>> labels;
    bool awokeWithOwnTitle = false;
    void Awake() override { awokeWithOwnTitle = title && title->transform()->parent() == transform(); }
};

// The unique_ptr member deletes the implicit copy constructor, which is what makes this component
// uncopyable.
struct Uncopyable : MonoBehaviour {
    std::unique_ptr<int> data;
};

}  // namespace

TEST(Instantiate, CopiesHierarchyAndPointsInnerHandlesAtTheCopy) {
    TestApp app;
    auto* listObject = GameObject::Create("List");
    auto* templ = GameObject::Create("ItemTemplate", listObject->transform());
    templ->transform()->SetLocalPosition({1, 2, 3});
    auto* titleObject = GameObject::Create("Title", templ->transform());
    auto* item = templ->AddComponent<Item>();
    item->title = titleObject->AddComponent<Label>();
    item->title->text = "template";
    item->self = templ;
    item->list = listObject;
    item->labels = {item->title};
    // Deactivating the template makes the copy inactive too, which puts off its Awake until
    // SetActive(true) below.
    templ->SetActive(false);

    // Passing a component copies its whole GameObject with the children and returns the matching
    // component of the copy.
    Item* copy = Object::Instantiate(item, listObject->transform());
    ASSERT_NE(copy, nullptr);
    GameObject* copyObject = copy->gameObject();
    EXPECT_EQ(copyObject->name, "ItemTemplate(Clone)");
    EXPECT_FALSE(copyObject->activeSelf());
    EXPECT_FALSE(copy->awoken());  // inactive, as the template
    copyObject->SetActive(true);
    // Awake saw a title under its own transform, so the handles were already redirected when it
    // ran.
    EXPECT_TRUE(copy->awokeWithOwnTitle);

    EXPECT_NE(copy->title.get(), item->title.get());
    EXPECT_EQ(copy->title->gameObject(), copyObject->transform()->Find("Title")->gameObject());
    EXPECT_EQ(copy->title->text, "template");
    EXPECT_EQ(copy->self, Ref<GameObject>(copyObject));
    EXPECT_EQ(copy->labels.at(0), copy->title);
    EXPECT_EQ(copy->list, Ref<GameObject>(listObject));
    EXPECT_EQ(copyObject->transform()->parent(), listObject->transform());
    EXPECT_EQ(copyObject->transform()->localPosition(), Vector3(1, 2, 3));

    // The copy lives on its own: changing it leaves the template alone.
    copy->title->text = "first";
    EXPECT_EQ(item->title->text, "template");
    EXPECT_NE(copyObject->GetInstanceID(), templ->GetInstanceID());
}

TEST(Instantiate, UncopyableComponentIsLeftOutWithAWarning) {
    TestApp app;
    LogCapture log;
    auto* original = GameObject::Create("O");
    original->AddComponent<Uncopyable>();
    original->AddComponent<Label>();
    GameObject* copy = Object::Instantiate(original);
    EXPECT_EQ(copy->GetComponent<Uncopyable>(), nullptr);
    // One component that cannot be copied does not stop the others.
    EXPECT_NE(copy->GetComponent<Label>(), nullptr);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}
