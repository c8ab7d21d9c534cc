#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

// Start-up of the voice side: the GBK encoding made ready and the voice-activity plugin connected.
class UIManager : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> windowsHideObjs;
    std::vector<engine::Ref<engine::GameObject>> windowsShowObjs;

    void Awake() override;
    void Start() override;
};
