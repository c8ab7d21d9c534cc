#pragma once
// A test's app: a temporary persistent data folder (removed afterwards) with the preference store
// in it, a Player on the virtual clock, scenes loaded by name and objects found by path.
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/GameObject.h"
#include "engine/Player.h"

class TestApp {
public:
    explicit TestApp(engine::PlayerOptions options = {});
    // The same, with the app's back-end address (ParloraSettings::BASE_URL and every endpoint)
    // pointed at baseUrl, usually a FakeBackend's BaseUrl(); restored afterwards.
    explicit TestApp(const std::string& baseUrl, engine::PlayerOptions options = {});
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    engine::Player& player() { return *player_; }
    const std::string& dataPath() const { return dataPath_; }

    // Loads at once (as the program's start-up does), replacing the loaded scenes.
    void LoadScene(const std::string& nameOrPath);

    // The object at `path` from a root ("Canvas/LoginPanel"), active or not, in any loaded scene;
    // with T a component type, that object's component. nullptr when absent.
    template <class T = engine::GameObject>
    T* Find(const std::string& path) const {
        engine::GameObject* go = FindObject(path);
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            return go;
        } else {
            return go ? go->GetComponent<T>() : nullptr;
        }
    }
    static engine::GameObject* FindObject(const std::string& path);

    void Step(double dt) { player_->Step(dt); }
    void RunFor(double seconds) { player_->RunFor(seconds); }
    bool RunUntil(const std::function<bool()>& pred, double limitSeconds = 10.0) {
        return player_->RunUntil(pred, limitSeconds);
    }

private:
    std::string dataPath_;
    std::optional<engine::Player> player_;
    bool baseUrlSet_ = false;
};
