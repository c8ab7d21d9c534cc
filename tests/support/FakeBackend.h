#pragma once
// The fake back-end (backend/FakeBackend.h) with its problems failing the running test.
#include <gtest/gtest.h>

#include "../../backend/FakeBackend.h"

inline const bool kFakeBackendProblemsFailTests = [] {
    FakeBackend::SetProblemHandler([](const std::string& problem) { ADD_FAILURE() << "FakeBackend " << problem; });
    return true;
}();
