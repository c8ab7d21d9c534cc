#pragma once

#include "engine/CanvasGroup.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

// A full-screen panel: opaque for a second, then fades out over a second and hides.
class FullLoadingPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::CanvasGroup> loadingPanelCanvasGroup;

    void Start() override;
    void StartLoading();
    void EndLoading();

private:
    engine::Routine Fade();
};
