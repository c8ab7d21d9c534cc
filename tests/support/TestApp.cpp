/*
 * Brings the engine's process-wide state to fixed values before a test's player starts, and clears
 * it when the test ends. Because that state is static, two TestApp objects alive together would
 * overwrite each other's settings.
 */
#include "TestApp.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Cursor.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/QualitySettings.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Services.h"
#include "live/OperatorLinkSettings.h"
#include "shell/ParloraSettings.h"

TestApp::TestApp(engine::PlayerOptions options) {
    // mkdtemp replaces the six X characters inside this string, so afterwards it holds the real
    // folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "parlora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    dataPath_ = pattern;
    engine::Application::SetPersistentDataPath(dataPath_);
    engine::PlayerPrefs::Open(dataPath_);
    engine::Services::ResetAll();
    engine::Input::Reset();
    engine::Cursor::lockState = engine::CursorLockMode::None;
    engine::Cursor::visible = true;
    engine::Application::SetTargetFrameRate(-1);
    engine::QualitySettings::Reset();
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
    engine::Screen::sleepTimeout = engine::SleepTimeout::SystemSetting;
    // No operator tool runs beside the tests: a scene's operator link stays off.
    Cantrel::Runtime::OperatorLinkSettings::s_ServerUri.clear();
    // Overrides the caller's choice, so time advances only through the player's stepping calls.
    options.virtualClock = true;
    player_.emplace(options);
}

// The delegated constructor has finished by the time the body runs, so the destructor cleans up
// even if the body throws.
TestApp::TestApp(const std::string& baseUrl, engine::PlayerOptions options) : TestApp(options) {
    ParloraSettings::SetBaseUrl(baseUrl);
    baseUrlSet_ = true;
}

TestApp::~TestApp() {
    if (baseUrlSet_) ParloraSettings::SetBaseUrl(PARLORA_DEFAULT_BASE_URL);
    Cantrel::Runtime::OperatorLinkSettings::s_ServerUri = Cantrel::Runtime::OperatorLinkSettings::kDefaultServerUri;
    // The player goes first, while the preferences and services it may use still exist.
    player_.reset();
    engine::PlayerPrefs::Close();
    engine::Services::ResetAll();
    engine::Application::SetPersistentDataPath("");
    // The error code overload reports a failed removal without throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dataPath_, ec);
}

void TestApp::LoadScene(const std::string& nameOrPath) { engine::SceneManager::LoadSceneImmediate(nameOrPath); }

engine::GameObject* TestApp::FindObject(const std::string& path) {
    // The first scene with a match wins.
    for (engine::Scene* scene : engine::SceneManager::AllScenes())
        if (engine::GameObject* go = scene->FindObject(path)) return go;
    return nullptr;
}
