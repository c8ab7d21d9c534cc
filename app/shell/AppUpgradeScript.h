#pragma once
// The upgrade check at main-scene start: a dialog offers the download when the server knows a
// newer version than the app's own.

#include <cstdint>
#include <string>

#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "shell/ParloraSettings.h"
#include "shell/SelectDialog.h"

struct UpgradeInfo {
    int versionCode = 0;
    int isForceUpdate = 0;  // 1: forced (the same dialog either way)
    std::string versionName;
    int downtype = 0;
    std::string downurl;
    std::string updateLog;
    std::string size;  // bytes, as a decimal integer
};
JSON_RECORD(UpgradeInfo, versionCode, isForceUpdate, versionName, downtype, downurl, updateLog, size)

class AppUpgradeScript : public engine::MonoBehaviour {
public:
    std::string upgradeURL = ParloraSettings::APP_UPGRADE_URL;
    engine::Ref<SelectDialog> selectDialog;
    std::string downloadURL;
    bool isForceUpdate = false;

    static constexpr int kTimeoutSeconds = 15;

    void Start() override;

    engine::Routine CheckUpdate();
    // 1 when version1 is newer, -1 when older, 0 when equal, part by part over version1's parts
    // as integers; a part version2 lacks counts as 0. std::invalid_argument when a part is no
    // integer.
    static int CompareVersionBySemantic(const std::string& version1, const std::string& version2);
    // "1023 B", "1 KB", "5 MB": the byte count divided down by 1024 while it is at least 1024,
    // up to "TB". A text that is no integer is returned as it is.
    static std::string FormatSize(const std::string& size);
    void OnUpgradeButtonClick();
    void OnCancelButtonClick();
};
