#pragma once
// The feature flags fetched when the main scene starts, and the switch of the upgrade check.

#include <string>

#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "shell/ParloraSettings.h"

// Body of the feature-flag request.
struct BaseRequest {
    std::string ch;  // the store channel; left unset
};
JSON_RECORD(BaseRequest, ch)

class FunController : public engine::MonoBehaviour {
public:
    // The object that carries the AppUpgradeScript.
    engine::Ref<engine::GameObject> globalChatObject;
    // The build's store channel; "tap" switches the upgrade check off.
    std::string channel = ParloraSettings::CHANNEL;

    static constexpr int kTimeoutSeconds = 15;

    void Awake() override { checkTapTapValid(); }
    void Start() override { StartCoroutine(requestAppFun()); }

    // Enables the upgrade check unless the channel is "tap".
    void checkTapTapValid();
    engine::Routine requestAppFun();
};
