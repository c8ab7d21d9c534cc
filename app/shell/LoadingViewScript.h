#pragma once

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

// The shared loading view with a line of text.
class LoadingViewScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> textView;

    void Show(const std::string& text);
    void Hide();
    void setText(const std::string& text);
};
