#pragma once
// The feedback button: opens the feedback group's address from the app information.

#include "engine/MonoBehaviour.h"
#include "shell/SelectDialog.h"

class FeedbackScript : public engine::MonoBehaviour {
public:
    engine::Ref<SelectDialog> selectDialog;

    void Start() override;
    void OnClick();

private:
    void Confirm();
};
