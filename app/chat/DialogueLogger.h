#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"

// The hub's debug dialogue log: the latest question and answer pairs with their local time, kept
// in memory only and bounded, so a long live show does not grow it without end. The two file
// paths are prepared but nothing is ever written.
class DialogueLogger : public engine::MonoBehaviour {
public:
    static constexpr float WRITE_INTERVAL = 60.0f;
    static constexpr std::size_t kMaxLines = 200;

    static inline DialogueLogger* sInstance = nullptr;

    std::deque<std::string> dialogueList;
    std::deque<std::string> logList;
    float timer = 0.0f;
    std::string chatFilePath;
    std::string logFilePath;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // "yyyy-MM-dd HH:mm:ss/ask/answer".
    void AddDialogue(const std::string& ask, const std::string& answer);
    void AddDialogue(const std::string& text);
    static void Log(const std::string& log);
    void WriteToFile();
    void WriteToFile(const std::string& filepath, const std::vector<std::string>& lineList);
};
