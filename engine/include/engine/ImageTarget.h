#pragma once
// The image-target AR tracker's observer: one per target object, reporting how well the printed
// picture it stands for is tracked. The stand-in's status is set from outside (tests, a tool).
#include <string>

#include "engine/Event.h"
#include "engine/MonoBehaviour.h"

namespace engine {

enum class TargetStatus { NO_POSE = 0, LIMITED = 1, TRACKED = 3, EXTENDED_TRACKED = 4 };

inline const char* TargetStatusName(TargetStatus s) {
    switch (s) {
        case TargetStatus::NO_POSE: return "NO_POSE";
        case TargetStatus::LIMITED: return "LIMITED";
        case TargetStatus::TRACKED: return "TRACKED";
        case TargetStatus::EXTENDED_TRACKED: return "EXTENDED_TRACKED";
    }
    return "UNKNOWN";
}

class ImageTargetObserver : public MonoBehaviour {
public:
    std::string TargetName;
    Event<ImageTargetObserver*, TargetStatus> OnTargetStatusChanged;

    TargetStatus status() const { return status_; }
    // A change is reported to the subscribers; the same status again is not.
    void SetStatus(TargetStatus s) {
        if (s == status_) return;
        status_ = s;
        OnTargetStatusChanged.Invoke(this, s);
    }

private:
    TargetStatus status_ = TargetStatus::NO_POSE;
};

}  // namespace engine
