#pragma once
// Where the real model and texture files made by others are: $PARLORA_FIXTURES, else
// ../shared/fixtures beside the source root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "engine/SourceDir.h"

namespace testsupport {

inline std::string FixturesDir() {
    if (const char* env = std::getenv("PARLORA_FIXTURES"); env && *env) return env;
    return PARLORA_SOURCE_DIR "/../shared/fixtures";
}

// The fixture's full path, or "" when it is not there.
inline std::string FixturePath(const std::string& relative) {
    std::string path = FixturesDir() + "/" + relative;
    return std::filesystem::exists(path) ? path : std::string();
}

}  // namespace testsupport

// Sets `var` to the fixture's path, or skips the test when the file is missing.
#define PARLORA_REQUIRE_FIXTURE(var, relative)                                                       \
    const std::string var = ::testsupport::FixturePath(relative);                                   \
    if (!var.empty()) {                                                                              \
    } else                                                                                           \
        GTEST_SKIP() << "fixture " << (relative) << " not found under "                \
                                  << ::testsupport::FixturesDir() << " (set PARLORA_FIXTURES)"
