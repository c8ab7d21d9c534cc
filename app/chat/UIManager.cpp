/*
 * Connects the voice plugin at start-up and hides the listed objects on Windows.
 */
#include "chat/UIManager.h"

#include <exception>

#include "chat/VadPlugin.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/TextEncoding.h"

void UIManager::Awake() {
    (void)engine::TextEncoding::GetEncoding(936);
    // A plugin that fails to connect is logged and the rest of the start-up goes on.
    try {
        VadPlugin::Init();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("VadPlugin Init failed: ") + e.what());
    }
}

void UIManager::Start() {
    if (engine::Application::platform() != engine::RuntimePlatform::WindowsPlayer) return;
    for (auto& obj : windowsHideObjs)
        if (obj) obj->SetActive(false);
}
