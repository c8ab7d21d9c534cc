#pragma once

#include <functional>
#include <string>

namespace RendoVMDReader {

// Log lines of the motion reader. The default sink writes to stderr; tests install their own.
struct VMDLog {
    enum class Level { Information, Error };
    using Sink = std::function<void(Level, const std::string&)>;

    static void Info(const std::string& text) { Write(Level::Information, text); }
    static void Error(const std::string& text) { Write(Level::Error, text); }
    // Installs a sink (an empty one restores the default) and returns the previous one.
    static Sink SetSink(Sink sink);

private:
    static void Write(Level level, const std::string& text);
};

}  // namespace RendoVMDReader
