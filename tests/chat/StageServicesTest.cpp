#include "chat/StageServices.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/GameObject.h"

namespace {

struct Queue : engine::MonoBehaviour {
    bool isExecuting = false;
    int executions = 0;
    void execute() { ++executions; }
};

}  // namespace

// The end of a performance drops both flags and starts the hub's next item only when none runs.
TEST(StageServices, AudioPlayFinishedGoesOnWithAnIdleQueueOnly) {
    TestApp app;
    auto* performer = engine::GameObject::Create("NPCDance")->AddComponent<BuiltInPerformer>();
    performer->AudioPlayFinished();  // no hub: the flags only

    auto* hub = engine::GameObject::Create("ChatAgent")->AddComponent<Queue>();
    performer->chatSample = std::make_shared<LiveChatQueueRef<Queue>>(engine::Ref<Queue>(hub));
    for (bool executing : {false, true}) {
        performer->isDancing = performer->isSinging = true;
        hub->isExecuting = executing;
        hub->executions = 0;
        performer->AudioPlayFinished();
        EXPECT_FALSE(performer->isDancing);
        EXPECT_FALSE(performer->isSinging);
        EXPECT_EQ(hub->executions, executing ? 0 : 1);
    }
    engine::Object::DestroyImmediate(hub->gameObject());
    performer->AudioPlayFinished();  // the hub is gone: nothing
    EXPECT_FALSE(performer->chatSample->isExecuting());
}

