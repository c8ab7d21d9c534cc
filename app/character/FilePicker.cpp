#include "character/FilePicker.h"

#include "engine/Routine.h"

engine::Task<FilePicker::Answer> FilePicker::WaitForLoadDialog(FilePickerDialog dialog) {
    Shown().push_back(std::move(dialog));
    co_await engine::NextFrame{};
    Answer answer;
    if (!Queue().empty()) {
        answer = std::move(Queue().front());
        Queue().pop_front();
    }
    co_return answer;
}

engine::Task<std::vector<std::string>> FilePicker::OpenFilePanel(std::string title, std::vector<std::string> extensions) {
    std::string filter;
    for (const auto& e : extensions) filter += (filter.empty() ? "" : ";") + e;
    Shown().push_back(FilePickerDialog{"", std::move(title), "", false, filter});
    co_await engine::NextFrame{};
    std::vector<std::string> picked;
    if (!Queue().empty()) {
        if (Queue().front()) picked = std::move(*Queue().front());
        Queue().pop_front();
    }
    co_return picked;
}
