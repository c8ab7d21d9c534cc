/*
 * Lets a plain test function wait for a coroutine task: Await starts it on a temporary scene
 * object, steps the app until a result is there and removes the object.
 */
#pragma once
// Runs the model loader's asynchronous operations from a test on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "TestApp.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Task.h"

namespace modelbuild_test {

template <class T>
struct TaskHost : engine::MonoBehaviour {
    std::optional<T> result;
    std::string error;
    // Taking make by value keeps the callable in the coroutine frame while its task runs.
    engine::Routine Run(std::function<engine::Task<T>()> make) {
        try {
            result = co_await make();
        } catch (const std::exception& e) {
            error = e.what();
            // A failure also sets a result, so Await's wait ends instead of running to its limit.
            result = T{};
        }
    }
};

// Awaits the task made by `make` in a routine and steps frames until it completes.
template <class T>
T Await(TestApp& app, std::function<engine::Task<T>()> make) {
    auto* host = engine::GameObject::Create("TaskHost")->AddComponent<TaskHost<T>>();
    host->StartCoroutine(host->Run(std::move(make)));
    EXPECT_TRUE(app.RunUntil([&] { return host->result.has_value(); }, 60));
    T value = host->result.value_or(T{});
    // Removed at once, so the host doesn't count in a later SceneObjectCount.
    engine::Object::DestroyImmediate(host->gameObject());
    return value;
}

inline int SceneObjectCount() { return engine::SceneManager::GetActiveScene()->rootCount(); }

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // Seed and object address keep directories that exist at the same time apart.
        path = std::filesystem::temp_directory_path() /
               ("modelbuild-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace modelbuild_test
