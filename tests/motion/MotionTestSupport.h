#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "VmdWriter.h"
#include "motion/VMD.h"
#include "motion/VMDLog.h"
#include "motion/VMDReader.h"

namespace motion_test {

// Captures the motion reader's log lines while alive.
class LogCapture {
public:
    using Level = RendoVMDReader::VMDLog::Level;
    LogCapture() {
        previous_ = RendoVMDReader::VMDLog::SetSink(
            [this](Level level, const std::string& text) { lines.emplace_back(level, text); });
    }
    ~LogCapture() { RendoVMDReader::VMDLog::SetSink(std::move(previous_)); }
    size_t Count(Level level) const {
        size_t n = 0;
        for (const auto& line : lines) n += line.first == level;
        return n;
    }
    std::vector<std::pair<Level, std::string>> lines;

private:
    RendoVMDReader::VMDLog::Sink previous_;
};

// The raw record of a writer-made file, read from memory.
inline RendoVMDReader::VMD LoadBytes(const std::string& bytes) {
    RendoVMDReader::VMD vmd;
    RendoVMDReader::BinaryReader reader(bytes);
    vmd.LoadFromStream(reader);
    return vmd;
}

inline RendoVMDReader::VMDReader ReaderOf(const VmdWriter& writer) {
    return RendoVMDReader::VMDReader(LoadBytes(writer.Bytes()));
}

// The folder of real files made by others, or empty when it is absent.
inline std::filesystem::path FixturesDir() {
    const char* env = std::getenv("PARLORA_FIXTURES");
    std::filesystem::path dir = env && *env ? std::filesystem::path(env)
                                            : std::filesystem::path(PARLORA_SOURCE_DIR) / ".." / "shared" / "fixtures";
    return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

#define REQUIRE_MOTION_FIXTURE(var, relative)                                                       \
    std::filesystem::path var;                                                                      \
    {                                                                                               \
        auto dir_ = motion_test::FixturesDir();                                                     \
        if (dir_.empty() || !std::filesystem::exists(dir_ / (relative)))                            \
            GTEST_SKIP() << "fixture " << (relative) << " not found: set PARLORA_FIXTURES";          \
        var = dir_ / (relative);                                                                    \
    }

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("vmd_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace motion_test
