#include "shell/LoadingViewScript.h"

#include "engine/GameObject.h"

void LoadingViewScript::Show(const std::string& text) {
    setText(text);
    gameObject()->SetActive(true);
}

void LoadingViewScript::Hide() { gameObject()->SetActive(false); }

void LoadingViewScript::setText(const std::string& text) {
    if (textView) textView->text = text;
}
