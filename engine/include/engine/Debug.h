#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

// The engine's log. Every line goes to one sink (stderr by default); tests capture it with
// LogCapture. Safe to call from any thread.
class Debug {
public:
    using Sink = std::function<void(LogType, const std::string&)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);

    // Replaces the sink and returns the previous one; an empty sink restores stderr.
    static Sink SetSink(Sink sink);
    static void Write(LogType type, std::string_view message);
};

const char* ToString(LogType type);

struct LogEntry {
    LogType type;
    std::string message;
};

// Collects every log line while it lives (and forwards nothing to stderr).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages() const;
    // Number of lines equal to `message` exactly.
    int Count(std::string_view message) const;
    // Number of lines containing `part`.
    int CountContaining(std::string_view part) const;
    bool Contains(std::string_view part) const { return CountContaining(part) > 0; }
    // Number of lines of a type.
    int Count(LogType type) const;
    void Clear();

private:
    struct State {
        std::mutex mutex;
        std::vector<LogEntry> entries;
    };
    std::shared_ptr<State> state_;
    Debug::Sink previous_;
};

}  // namespace engine
