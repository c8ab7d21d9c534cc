#pragma once

#include <string>

#include "engine/MonoBehaviour.h"

// The affection display (heart, level and number). The display itself derives from this base;
// the base does nothing.
class UserNpcFavorController : public engine::MonoBehaviour {
public:
    virtual void UpdateFavorPercent(int /*favorPercent*/) {}
    virtual void UpdateFavorPercentChange(const std::string& /*changeReason*/, int /*changeValue*/,
                                          int /*favorPercent*/) {}
};
