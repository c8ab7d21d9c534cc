#include "character/FilePicker.h"

#include <algorithm>
#include <filesystem>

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

std::vector<FileSystemEntry> FilePickerStorage::GetEntriesInDirectory(const std::string& path) {
    namespace fs = std::filesystem;
    std::vector<FileSystemEntry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec)) continue;
        entries.push_back({it->path().string(), it->is_directory(ec)});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return entries;
}
