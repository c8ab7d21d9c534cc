#pragma once

namespace engine {

// The build's quality level. Headless: the chosen level and whether its expensive changes were
// asked to apply at once are only recorded, for the app's settings and the tests to read.
class QualitySettings {
public:
    static int GetQualityLevel();
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    // The applyExpensiveChanges flag of the latest SetQualityLevel (true before any call).
    static bool lastApplyExpensiveChanges();
    // Back to level 0, as at program start (tests).
    static void Reset();
};

}  // namespace engine
