/*
 * Holds the quality level and the last expensive-changes flag in two independent atomics; setting
 * them only records the values.
 */
#include "engine/QualitySettings.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> level{0};
std::atomic<bool> applyExpensive{true};
}  // namespace

int QualitySettings::GetQualityLevel() { return level.load(); }

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    // Negative levels become 0, so -3 is stored as 0; there is no upper limit.
    level = index < 0 ? 0 : index;
    applyExpensive = applyExpensiveChanges;
}

bool QualitySettings::lastApplyExpensiveChanges() { return applyExpensive.load(); }

void QualitySettings::Reset() {
    level = 0;
    applyExpensive = true;
}

}  // namespace engine
