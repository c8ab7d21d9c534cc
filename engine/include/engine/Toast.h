#pragma once
#include <string>
#include <vector>

#include "engine/Services.h"

namespace engine {

enum class ToastLength { Short, Long };

// The platform's toast view: short messages over the current screen.
class IToastView {
public:
    virtual ~IToastView() = default;
    virtual void Show(const std::string& text, ToastLength length) = 0;
    class Recorder;
    using Default = Recorder;
};

// The stand-in: records every toast and logs it as "Toast: <text>".
class IToastView::Recorder : public IToastView {
public:
    void Show(const std::string& text, ToastLength length) override;
    std::vector<std::string> shown;
};

class Toast {
public:
    static void Show(const std::string& text, ToastLength length = ToastLength::Short) {
        Services::Get<IToastView>().Show(text, length);
    }
    // What the default stand-in has shown (empty when another view is installed).
    static std::vector<std::string> Shown();
    static std::string Last();
};

}  // namespace engine
