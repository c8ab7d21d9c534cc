/*
 * Sends each log line to one process-wide sink, or to stderr while none is installed, with one
 * mutex covering both swapping and writing.
 */
#include "motion/VMDLog.h"

#include <cstdio>
#include <mutex>

namespace RendoVMDReader {

namespace {
std::mutex sinkMutex;
VMDLog::Sink& CurrentSink() {
    static VMDLog::Sink sink;
    return sink;
}
}  // namespace

VMDLog::Sink VMDLog::SetSink(Sink sink) {
    std::lock_guard lock(sinkMutex);
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void VMDLog::Write(Level level, const std::string& text) {
    std::lock_guard lock(sinkMutex);
    if (CurrentSink()) {
        // Runs with the mutex held, so a sink must not log or call SetSink itself.
        CurrentSink()(level, text);
        return;
    }
    std::fprintf(stderr, "%s%s\n", level == Level::Error ? "[error] " : "", text.c_str());
}

}  // namespace RendoVMDReader
