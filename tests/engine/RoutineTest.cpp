/*
 * Drives coroutines through a TestApp whose frames advance when a test calls Step, RunFor or
 * RunUntil, and checks when they resume, when they stop and what happens to their exceptions.
 * Routines are started on a component created inside the app, so the TestApp has to exist first. A
 * routine leaves evidence behind in counters, time stamps or log strings, and a Guard local
 * reports the moment its frame is destroyed. The last two tests hand work to another thread and
 * follow the result back to the main one.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <thread>

#include "TestApp.h"
#include "engine/Debug.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "engine/Worker.h"

using namespace engine;

namespace {

// Counts its guard's destruction, to show a stopped routine's frame is freed.
struct Guard {
    // Must outlive the coroutine frame that holds the guard, because the destructor writes through
    // it.
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

// Both routines count into the host's own destroyed field, so that count is readable only while
// the component is alive.
struct Host : MonoBehaviour {
    int steps = 0;
    int destroyed = 0;
    std::vector<float> times;

    // Never returns, so its guard can go only when the frame is destroyed from outside. The step
    // is counted before the wait: starting gives 1, and each resume adds one.
    Routine Ticker() {
        Guard g{&destroyed};
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
    // Stamps the time at the start, after a scaled wait and after a realtime wait, so the size of
    // times tells how far it has got. It runs to its end, which also releases the guard.
    Routine Seconds() {
        Guard g{&destroyed};
        times.push_back(Time::time());
        co_await WaitForSeconds{1.0};
        times.push_back(Time::time());
        co_await WaitForSecondsRealtime{0.5};
        times.push_back(Time::time());
    }
};

// An awaitable of the standard shape, resumed from outside (as a web request is).
struct ExternalEvent {
    // Holds one waiter. A second Wait before Fire would overwrite the first handle.
    std::coroutine_handle<> waiting;
    int value = 0;
    auto Wait() {
        struct Awaiter {
            ExternalEvent* e;
            // Suspends even if Fire has already stored a value, so a waiter is woken only by a
            // Fire that comes after it.
            bool await_ready() { return false; }
            void await_suspend(std::coroutine_handle<> h) { e->waiting = h; }
            int await_resume() { return e->value; }
        };
        return Awaiter{this};
    }
    // Needs a coroutine already suspended in Wait, since resuming an empty handle is undefined.
    // The value is stored first because await_resume reads it during the resume.
    void Fire(int v) {
        value = v;
        // The handle is cleared before resuming, so a coroutine that waits on the same event again
        // can store its new handle without having it wiped afterwards.
        std::exchange(waiting, nullptr).resume();
    }
};

}  // namespace

TEST(Routine, RunsToFirstWaitThenOncePerFrame) {
    TestApp app;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    host->StartCoroutine(host->Ticker());
    // The body ran up to its first wait inside StartCoroutine, before any frame.
    EXPECT_EQ(host->steps, 1);
    app.Step(0.02);
    app.Step(0.02);
    EXPECT_EQ(host->steps, 3);
}

TEST(Routine, StopsWithItsHostAndFreesItsFrame) {
    TestApp app;
    auto* go = GameObject::Create("H");
    auto* host = go->AddComponent<Host>();

    // Disabling only the component leaves the routine running.
    host->StartCoroutine(host->Ticker());
    host->SetEnabled(false);
    app.Step(0.02);
    EXPECT_EQ(host->steps, 2);

    // Deactivating the object stops it, and its locals are destroyed.
    go->SetActive(false);
    // No frame has passed since SetActive, so the frame is freed within that call.
    EXPECT_EQ(host->destroyed, 1);
    app.RunFor(0.1);
    EXPECT_EQ(host->steps, 2);

    // Destroying the host stops it too.
    go->SetActive(true);
    host->SetEnabled(true);
    host->StartCoroutine(host->Ticker());
    // Kept on the test's stack, because the Watch component is gone by the time the count is read.
    int destroyedFrames = 0;
    struct Watch : MonoBehaviour {
        int* counter = nullptr;
        Routine Wait() {
            Guard g{counter};
            // Far longer than the test runs, so the guard can go only through the host's
            // destruction.
            co_await WaitForSeconds{100};
        }
    };
    auto* watch = go->AddComponent<Watch>();
    watch->counter = &destroyedFrames;
    watch->StartCoroutine(watch->Wait());
    Ref<GameObject> ref(go);
    Object::Destroy(go);
    // Destroy is deferred: the routine's frame lives until the next Step ends.
    EXPECT_EQ(destroyedFrames, 0);
    app.Step(0.02);
    EXPECT_FALSE(ref);
    EXPECT_EQ(destroyedFrames, 1);
}

TEST(Routine, StopCoroutineAndStopFromInsideTheRoutine) {
    struct SelfStopper : MonoBehaviour {
        int after = 0, destroyed = 0;
        Routine Run() {
            Guard g{&destroyed};
            co_await NextFrame{};
            gameObject()->SetActive(false);  // stops this routine at its next wait
            ++after;
            co_await WaitUntil{[] { return true; }};  // even one that would not suspend
            ++after;
        }
    };
    TestApp app;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    Coroutine c = host->StartCoroutine(host->Ticker());
    host->StopCoroutine(c);
    EXPECT_EQ(host->destroyed, 1);
    // Stopping also makes the caller's handle test false.
    EXPECT_FALSE(c);

    auto* s = GameObject::Create("S")->AddComponent<SelfStopper>();
    s->StartCoroutine(s->Run());
    app.RunFor(0.2);
    // One increment means the code after SetActive still ran, but nothing after the second wait
    // did. The object is inactive, not destroyed, so its fields can still be read.
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(s->destroyed, 1);
}

TEST(Routine, WaitForSecondsOnTheVirtualClock) {
    TestApp app;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    host->StartCoroutine(host->Seconds());
    app.RunFor(0.99);
    EXPECT_EQ(host->times.size(), 1u);
    app.RunFor(0.05);
    // 0.99 + 0.05 = 1.04 s has passed, just beyond the one second wait. ASSERT guards the indexing
    // below.
    ASSERT_EQ(host->times.size(), 2u);
    // The wait ends on a frame, so it may be late by one frame of 1/60 s, plus a little for
    // rounding.
    EXPECT_NEAR(host->times[1] - host->times[0], 1.0, 1.0 / 60 + 1e-4);
    Time::SetTimeScale(0.0f);  // realtime waits ignore the time scale
    app.RunFor(0.6);
    EXPECT_EQ(host->times.size(), 3u);
    // Reaching the end of the body frees the frame, with no stop needed.
    EXPECT_EQ(host->destroyed, 1);
}

TEST(Routine, NestedRoutinesWaitUntilAndExternalAwaitables) {
    struct Nester : MonoBehaviour {
        ExternalEvent event;
        bool flag = false;
        std::vector<std::string> log;
        Routine Inner() {
            log.push_back("inner");
            int v = co_await event.Wait();
            log.push_back("event " + std::to_string(v));
        }
        // Awaiting Inner runs it as part of this routine: Outer goes on to its own wait once Inner
        // has finished.
        Routine Outer() {
            co_await Inner();
            co_await WaitUntil{[this] { return flag; }};
            log.push_back("flag");
        }
    };
    TestApp app;
    auto* n = GameObject::Create("N")->AddComponent<Nester>();
    n->StartCoroutine(n->Outer());
    EXPECT_EQ(n->log, (std::vector<std::string>{"inner"}));
    // Frames alone don't wake Inner, which waits for Fire.
    app.RunFor(0.1);
    n->event.Fire(7);
    app.RunFor(0.1);
    EXPECT_EQ(n->log, (std::vector<std::string>{"inner", "event 7"}));
    n->flag = true;
    // One frame is enough, as the condition is asked again in it.
    app.Step(0.02);
    EXPECT_EQ(n->log, (std::vector<std::string>{"inner", "event 7", "flag"}));
}

// Catches awaits the failing routine, so the exception surfaces at its co_await. Nothing awaits
// Escapes, so its exception ends up in the log instead.
TEST(Routine, ExceptionIsLoggedAndReachesTheAwaitingRoutine) {
    struct Thrower : MonoBehaviour {
        std::string caught;
        Routine Fails() {
            co_await NextFrame{};
            throw std::runtime_error("inner failed");
        }
        Routine Catches() {
            try {
                co_await Fails();
            } catch (const std::exception& e) {
                caught = e.what();
            }
        }
        Routine Escapes() {
            co_await NextFrame{};
            throw std::runtime_error("escaped");
        }
    };
    TestApp app;
    LogCapture log;
    auto* t = GameObject::Create("T")->AddComponent<Thrower>();
    t->StartCoroutine(t->Catches());
    t->StartCoroutine(t->Escapes());
    app.RunFor(0.1);
    EXPECT_EQ(t->caught, "inner failed");
    EXPECT_EQ(log.Count("escaped"), 1);
}

TEST(Routine, ThrowingWaitConditionIsLoggedAndDoesNotEscapeTheFrame) {
    struct Waits : MonoBehaviour {
        bool after = false;
        int calls = 0;
        Routine Run() {
            // False when first asked, then throws when the frame loop asks again.
            co_await WaitUntil{[this]() -> bool {
                if (calls++ > 0) throw std::runtime_error("bad condition");
                return false;
            }};
            after = true;
        }
    };
    TestApp app;
    LogCapture log;
    auto* w = GameObject::Create("W")->AddComponent<Waits>();
    w->StartCoroutine(w->Run());
    app.RunFor(0.1);
    EXPECT_FALSE(w->after);
    // From the second call on, the condition throws whenever it is asked. A single log entry after
    // several frames therefore shows that the routine was dropped and not asked again.
    EXPECT_EQ(log.Count("bad condition"), 1);
}

TEST(Routine, StartRefusedOnAnInactiveObject) {
    TestApp app;
    LogCapture log;
    auto* go = GameObject::Create("H");
    auto* host = go->AddComponent<Host>();
    go->SetActive(false);
    EXPECT_FALSE(host->StartCoroutine(host->Ticker()));
    // Calling Ticker() only creates the routine. Its body waits for StartCoroutine to accept it,
    // so a refusal leaves no side effects.
    EXPECT_EQ(host->steps, 0);
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

namespace {
Task<int> Square(int v) {
    // Captures v by value, so the worker doesn't reach into this coroutine's frame.
    int r = co_await RunOnWorker([v] { return v * v; });
    co_return r;
}
}  // namespace

TEST(Worker, ContinuationRunsOnTheMainThreadWithResultOrException) {
    struct User : MonoBehaviour {
        std::thread::id workerThread, resumedThread;
        int result = 0;
        std::string error;
        bool done = false;
        Routine Run() {
            workerThread = co_await RunOnWorker([] { return std::this_thread::get_id(); });
            // Taken after the wait, so it records the thread that continued the routine, not the
            // one that did the work.
            resumedThread = std::this_thread::get_id();
            result = co_await Square(12);
            try {
                // The return type is spelled out because a lambda that only throws would be
                // deduced as void.
                co_await RunOnWorker([]() -> int { throw std::runtime_error("worker failed"); });
            } catch (const std::exception& e) {
                error = e.what();
            }
            done = true;
        }
    };
    TestApp app;
    auto* u = GameObject::Create("U")->AddComponent<User>();
    u->StartCoroutine(u->Run());
    // Runs frames until the routine sets done, its last statement, so the results below are
    // complete.
    ASSERT_TRUE(app.RunUntil([&] { return u->done; }));
    EXPECT_NE(u->workerThread, std::this_thread::get_id());
    EXPECT_EQ(u->resumedThread, std::this_thread::get_id());
    EXPECT_EQ(u->result, 144);
    EXPECT_EQ(u->error, "worker failed");
}

TEST(Worker, ResultForADestroyedHostIsDropped) {
    struct User : MonoBehaviour {
        bool resumed = false;
        Routine Run() {
            co_await RunOnWorker([] {
                // Keeps the worker busy while the host is destroyed below.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return 1;
            });
            resumed = true;
        }
    };
    TestApp app;
    auto* go = GameObject::Create("U");
    auto* u = go->AddComponent<User>();
    u->StartCoroutine(u->Run());
    Object::DestroyImmediate(go);
    // Twice the worker's 30 ms, so its result should be waiting before the next frames run.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    app.RunFor(0.1);  // the posted continuation finds its routine gone
    // The component no longer exists to be inspected, so getting here without a crash is the
    // result.
    SUCCEED();
}
