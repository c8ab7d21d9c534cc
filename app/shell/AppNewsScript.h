#pragma once
// The news button: fetches the news each time it is shown, marks unread news with a red dot and
// opens the news address after a confirmation.

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "shell/SelectDialog.h"

class AppNewsScript : public engine::MonoBehaviour {
public:
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<engine::GameObject> tipsImage;  // the red dot beside the button
    engine::Ref<engine::Text> tipsText;

    static constexpr int kTimeoutSeconds = 15;

    void Start() override;
    void OnEnable() override;

    engine::Routine requestAppNews();
    void OnClick();

private:
    void Confirm();
    void ShowDot(bool shown);
};
