/*
 * Keeps recent chat turns as text lines in a deque. Awake registers the instance and empties the
 * deque, AddDialogue stamps and appends a line, and OnDestroy withdraws the registration.
 */
#include "chat/DialogueLogger.h"

#include <chrono>
#include <ctime>

#include "engine/Application.h"
#include "engine/Time.h"

namespace {
// The buffer bounds the result: the longest format used here, "%Y-%m-%d %H:%M:%S", gives 19
// characters plus the terminator, well within 32.
std::string LocalTime(const char* format) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}
}  // namespace

void DialogueLogger::Awake() {
    sInstance = this;
    dialogueList.clear();
    logList.clear();
    timer = 0.0f;
    const std::string day = LocalTime("%Y-%m-%d");
    chatFilePath = engine::Application::persistentDataPath() + "/Chat-" + day + ".txt";
    logFilePath = engine::Application::persistentDataPath() + "/Log-" + day + ".txt";
}

void DialogueLogger::Update() {
    timer += engine::Time::deltaTime();
    if (timer >= WRITE_INTERVAL) timer = 0.0f;
}

void DialogueLogger::OnDestroy() {
    // A later instance may have put itself into sInstance in its own Awake, so only the current
    // holder clears it.
    if (sInstance == this) sInstance = nullptr;
}

void DialogueLogger::AddDialogue(const std::string& ask, const std::string& answer) {
    // With 200 lines held, the push makes 201 and the loop drops the oldest.
    dialogueList.push_back(LocalTime("%Y-%m-%d %H:%M:%S") + "/" + ask + "/" + answer);
    while (dialogueList.size() > kMaxLines) dialogueList.pop_front();
}

void DialogueLogger::AddDialogue(const std::string& /*text*/) {}
void DialogueLogger::Log(const std::string& /*log*/) {}
void DialogueLogger::WriteToFile() {}
void DialogueLogger::WriteToFile(const std::string& /*filepath*/, const std::vector<std::string>& /*lineList*/) {}
