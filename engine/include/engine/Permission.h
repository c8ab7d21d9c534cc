#pragma once
// The phone's run-time permissions. The stand-in grants every permission that is requested, unless
// told that the user refuses it, and records the requests.
#include <set>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace engine {

class IPermissionService {
public:
    virtual ~IPermissionService() = default;
    virtual bool HasUserAuthorizedPermission(const std::string& permission) = 0;
    // Asks the user; returns at once (the answer comes later, if at all).
    virtual void RequestUserPermission(const std::string& permission) = 0;
    class Granting;
    using Default = Granting;
};

class IPermissionService::Granting : public IPermissionService {
public:
    bool HasUserAuthorizedPermission(const std::string& permission) override { return granted.count(permission) > 0; }
    void RequestUserPermission(const std::string& permission) override {
        requested.push_back(permission);
        if (!refused.count(permission)) granted.insert(permission);
    }
    // Granted from now on (as from the system settings).
    void Grant(const std::string& permission) {
        refused.erase(permission);
        granted.insert(permission);
    }
    std::set<std::string> granted;
    std::set<std::string> refused;  // the user refuses these when asked
    std::vector<std::string> requested;
};

class Permission {
public:
    static inline const std::string ExternalStorageRead = "android.permission.READ_EXTERNAL_STORAGE";
    static inline const std::string ExternalStorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
    static inline const std::string Microphone = "android.permission.RECORD_AUDIO";
    static inline const std::string Camera = "android.permission.CAMERA";

    static bool HasUserAuthorizedPermission(const std::string& permission) {
        return Services::Get<IPermissionService>().HasUserAuthorizedPermission(permission);
    }
    static void RequestUserPermission(const std::string& permission) {
        Services::Get<IPermissionService>().RequestUserPermission(permission);
    }
};

}  // namespace engine
