#pragma once
// The phone's ringtone helper: whether the app may change the system sounds, asking for that
// right, and setting a file as alarm (0), ringtone (1) or notification (2) sound. Each call is
// given the app's current activity. The stand-in keeps a permission switch, records every call,
// and can be told to fail (a call then throws, as a failing platform call does).
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/File.h"
#include "engine/Services.h"

namespace engine {

class IRingtoneHelper {
public:
    virtual ~IRingtoneHelper() = default;
    virtual bool hasSettingWritePermission(const std::string& activity) = 0;
    virtual void requestWriteSettingsPermission(const std::string& activity) = 0;
    // True when the sound was set.
    virtual bool setRingtone(const std::string& activity, int type, const std::string& filePath) = 0;
    class Recording;
    using Default = Recording;
};

class IRingtoneHelper::Recording : public IRingtoneHelper {
public:
    struct Set {
        int type;
        std::string filePath;
    };
    bool permission = false;
    bool grantOnRequest = false;  // the user grants the right when asked
    bool failCalls = false;       // every call throws
    int permissionRequests = 0;
    std::vector<Set> sounds;  // the sounds set, in order
    std::vector<std::string> calls;

    bool hasSettingWritePermission(const std::string&) override {
        calls.push_back("hasSettingWritePermission");
        Fail();
        return permission;
    }
    void requestWriteSettingsPermission(const std::string&) override {
        calls.push_back("requestWriteSettingsPermission");
        Fail();
        ++permissionRequests;
        if (grantOnRequest) permission = true;
    }
    bool setRingtone(const std::string&, int type, const std::string& filePath) override {
        calls.push_back("setRingtone");
        Fail();
        if (!permission || type < 0 || type > 2 || !File::Exists(filePath)) return false;
        sounds.push_back({type, filePath});
        return true;
    }

private:
    void Fail() const {
        if (failCalls) throw std::runtime_error("RingtoneHelper call failed");
    }
};

}  // namespace engine
