#pragma once

#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

// A one-button message; confirm runs the stored callback, then closes.
class MessageDialog : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Text> messageText;
    std::function<void()> OnConfirm;

    void Start() override;
    // Keeps the stored callback.
    void Show(const std::string& message);
    void Show(const std::string& message, std::function<void()> callback);
    void Hide();
    void SetText(const std::string& message);
    std::string GetText() const;

private:
    void Confirm();
};
