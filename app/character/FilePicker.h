#pragma once
// The platform's file picker, fed from a queue: each dialog takes the next answer (the picked
// paths, or nullopt for a cancelled dialog); with the queue empty a dialog is cancelled. Tests and
// the command line put answers in.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"

struct FilePickerDialog {
    std::string initialPath;
    std::string title;
    std::string loadButtonText;
    bool allowMultiSelection = true;
};

class FilePicker {
public:
    using Answer = std::optional<std::vector<std::string>>;
    static void Enqueue(Answer answer) { Queue().push_back(std::move(answer)); }
    static void Clear() { Queue().clear(); }
    // The dialogs shown so far, latest last.
    static std::vector<FilePickerDialog>& Shown() {
        static std::vector<FilePickerDialog> shown;
        return shown;
    }
    // Completes on the next frame with the next answer.
    static engine::Task<Answer> WaitForLoadDialog(FilePickerDialog dialog);

private:
    static std::deque<Answer>& Queue() {
        static std::deque<Answer> queue;
        return queue;
    }
};
