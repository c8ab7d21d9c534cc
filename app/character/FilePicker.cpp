/*
 * Serves file dialogs from a queue of prepared answers and checks picked pictures. Both dialog
 * calls record the request in Shown, wait one frame and then use up one answer, so answers must be
 * queued in the order of the dialogs.
 */
#include "character/FilePicker.h"

#include <algorithm>
#include <filesystem>

#include "engine/Routine.h"
#include "engine/Toast.h"
#include "shell/StringUtil.h"

engine::Task<FilePicker::Answer> FilePicker::WaitForLoadDialog(FilePickerDialog dialog) {
    Shown().push_back(std::move(dialog));
    // The queue is read after this wait, so an answer added later in the same frame still counts.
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
        // A cancelled answer is removed from the queue as well, but leaves picked empty.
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
        // is_directory follows links, so a link to a folder would otherwise be listed as a folder.
        if (it->is_symlink(ec)) continue;
        entries.push_back({it->path().string(), it->is_directory(ec)});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return entries;
}

std::string FilePicker::PicturePath(const Answer& answer) {
    if (!answer || answer->empty()) {
        engine::Toast::Show("选择文件失败");
        return "";
    }
    // Only the first path is used, even if several were picked.
    const std::string path = answer->front();
    std::error_code ec;
    if (path.empty()) {
        engine::Toast::Show("文件路径为空");
    } else if (!std::filesystem::is_regular_file(path, ec)) {
        // Tested before the extension, so a folder named "a.png" also ends here.
        engine::Toast::Show("文件不存在");
    } else if (!StringUtil::isExtension(path, ".png") && !StringUtil::isExtension(path, ".jpg") &&
               !StringUtil::isExtension(path, ".jpeg")) {
        engine::Toast::Show("只支持加载后缀为png,jpg,jpeg的文件");
    } else {
        return path;
    }
    return "";
}
