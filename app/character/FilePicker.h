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
    std::string extensionFilter;  // native dialogs: "vmd", "wav;mp3"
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
    // The desktop's native open-file dialog with an extension filter (extensions without dots),
    // from the same queue: the picked paths, empty when cancelled.
    static engine::Task<std::vector<std::string>> OpenFilePanel(std::string title, std::vector<std::string> extensions);
    // The picture a dialog's answer names, or "" after the failure's toast: nothing picked, an
    // empty path, no such file, or a name that is not .png, .jpg or .jpeg.
    static std::string PicturePath(const Answer& answer);

private:
    static std::deque<Answer>& Queue() {
        static std::deque<Answer> queue;
        return queue;
    }
};

// The picker's storage functions: one folder's entries, sorted by name.
struct FileSystemEntry {
    std::string path;
    bool isDirectory = false;
};

class FilePickerStorage {
public:
    // Empty when the folder is missing or unreadable; links are left out.
    static std::vector<FileSystemEntry> GetEntriesInDirectory(const std::string& path);
};
