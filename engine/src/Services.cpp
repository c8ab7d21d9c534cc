#include "engine/Services.h"

#include "engine/Debug.h"
#include "engine/Toast.h"

namespace engine {

void IBrowser::Recorder::OpenURL(const std::string& url) {
    Debug::Log("OpenURL: " + url);
    opened.push_back(url);
}

void IToastView::Recorder::Show(const std::string& text, ToastLength) {
    Debug::Log("Toast: " + text);
    shown.push_back(text);
}

std::vector<std::string> Toast::Shown() {
    // Any other toast view keeps no list here, so the result is then empty.
    if (auto* r = dynamic_cast<IToastView::Recorder*>(&Services::Get<IToastView>())) return r->shown;
    return {};
}

std::string Toast::Last() {
    auto shown = Shown();
    return shown.empty() ? std::string() : shown.back();
}

}  // namespace engine
