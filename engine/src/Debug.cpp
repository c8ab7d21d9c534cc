/*
 * Sends log messages to one replaceable sink, or to stderr while none is set, and lets a
 * LogCapture record them. The logging methods end in Write, which copies the sink under a mutex
 * and calls the copy. A LogCapture installs its own sink when built and puts the previous one back
 * when destroyed, so nested captures have to end in reverse order.
 */
#include "engine/Debug.h"

#include <cstdio>

namespace engine {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Debug::Sink& CurrentSink() {
    static Debug::Sink sink;
    return sink;
}

}  // namespace

const char* ToString(LogType type) {
    switch (type) {
        case LogType::Log: return "Log";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Debug::Write(LogType type, std::string_view message) {
    std::string text(message);
    Sink sink;
    {
        // Held only for the copy. The mutex isn't recursive, so a sink that logs or calls SetSink
        // would deadlock if it were called under the lock.
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(type, text);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", ToString(type), text.c_str());
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }

void Debug::LogException(const std::exception& e) { Write(LogType::Exception, e.what()); }

void Debug::LogException(std::exception_ptr e) {
    if (!e) return;
    try {
        // Rethrowing is how the type held by an exception_ptr is recovered, so that what() can be
        // read.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        LogException(ex);
    } catch (...) {
        Write(LogType::Exception, "unknown exception");
    }
}

Debug::Sink Debug::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // The sink shares ownership of the state and doesn't capture this, so a Write that copied the
    // sink just before the capture ended can still add its entry.
    previous_ = Debug::SetSink([state = state_](LogType type, const std::string& message) {
        std::lock_guard lock(state->mutex);
        state->entries.push_back({type, message});
    });
}

LogCapture::~LogCapture() { Debug::SetSink(std::move(previous_)); }

std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
}

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    // entries() returns a copy made under the lock, so the loop walks a snapshot while other
    // threads may go on logging.
    for (const auto& e : entries()) out.push_back(e.message);
    return out;
}

// Counts entries whose whole text equals the message; CountContaining accepts a part of it.
int LogCapture::Count(std::string_view message) const {
    int n = 0;
    for (const auto& e : entries()) n += e.message == message;
    return n;
}

int LogCapture::CountContaining(std::string_view part) const {
    int n = 0;
    for (const auto& e : entries()) n += e.message.find(part) != std::string::npos;
    return n;
}

int LogCapture::Count(LogType type) const {
    int n = 0;
    for (const auto& e : entries()) n += e.type == type;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->entries.clear();
}

}  // namespace engine
