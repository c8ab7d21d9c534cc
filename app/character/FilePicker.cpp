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
