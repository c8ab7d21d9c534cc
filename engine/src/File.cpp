/*
 * Reads, writes, copies, moves and lists files and folders with std::filesystem and file streams.
 * The filesystem calls use their error_code forms, and failures that matter to the caller become
 * an IOException from Fail with the path in its text. Writes of a whole file go through
 * WriteAtomically, while AppendAllText changes the file in place.
 */
#include "engine/File.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw IOException(what + ": " + path);
}

void WriteAtomically(const std::string& path, const void* data, size_t size) {
    // Kept in the target's folder, so the rename normally stays within one filesystem. The process
    // id keeps two processes apart: "a.txt" in process 42 uses "a.txt.tmp42".
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        // The inner scope closes the stream before the file is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) Fail("Could not write file", path);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Pushes out buffered bytes, so an error such as a full disk shows up while the old file
        // is still untouched.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            Fail("Could not write file", path);
        }
    }
    std::error_code ec;
    // On POSIX this replaces an existing target in one step, so a reader sees the old content or
    // the new, not half of it.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        Fail("Could not write file", path);
    }
}

}  // namespace

// True only for regular files. A folder gives false, and so does a path that can't be examined,
// without an exception.
bool File::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::vector<uint8_t> File::ReadAllBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Opening a folder as a stream can succeed on Linux, so Exists is asked as well.
    if (!in || !Exists(path)) Fail("Could not find file", path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string File::ReadAllText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in || !Exists(path)) Fail("Could not find file", path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // BOM
    return text;
}

void File::WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteAtomically(path, bytes.data(), bytes.size());
}

void File::WriteAllBytes(const std::string& path, const void* data, size_t size) {
    WriteAtomically(path, data, size);
}

void File::WriteAllText(const std::string& path, const std::string& text) {
    WriteAtomically(path, text.data(), text.size());
}

void File::AppendAllText(const std::string& path, const std::string& text) {
    // Creates the file if it is missing.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) Fail("Could not write file", path);
    out << text;
    if (!out) Fail("Could not write file", path);
}

void File::Delete(const std::string& path) {
    std::error_code ec;
    // fs::remove would also delete an empty folder, so folders are turned away first.
    if (fs::is_directory(path, ec)) Fail("Is a directory", path);
    // A file that doesn't exist is not an error here, so deleting it again passes quietly.
    fs::remove(path, ec);
    if (ec) Fail("Could not delete file", path);
}

void File::Copy(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code ec;
    // Without overwrite, an existing target sets ec and ends in the exception below.
    fs::copy_file(from, to, overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
    if (ec) Fail("Could not copy file (" + ec.message() + ")", from);
}

void File::Move(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!Exists(from)) Fail("Could not find file", from);
    // A rename would silently replace an existing file, so the destination is tested first.
    if (fs::exists(to, ec)) Fail("Destination exists", to);
    fs::rename(from, to, ec);
    if (ec) Fail("Could not move file (" + ec.message() + ")", from);
}

int64_t File::Length(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) Fail("Could not find file", path);
    return static_cast<int64_t>(size);
}

bool Directory::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void Directory::CreateDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // An error doesn't matter if the folder is there in the end, for example because another
    // process made it.
    if (ec && !Exists(path)) Fail("Could not create folder (" + ec.message() + ")", path);
}

void Directory::Delete(const std::string& path, bool recursive) {
    std::error_code ec;
    if (!Exists(path)) Fail("Could not find folder", path);
    // Without recursive, only an empty folder can be removed; one with content ends in the
    // exception below.
    if (recursive)
        fs::remove_all(path, ec);
    else
        fs::remove(path, ec);
    if (ec) Fail("Could not delete folder (" + ec.message() + ")", path);
}

std::vector<std::string> Directory::GetFiles(const std::string& path, const std::string& extension) {
    std::error_code ec;
    std::vector<std::string> out;
    // Looks at direct children only. The increment that takes ec ends the loop on an error where
    // ++ would throw.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string p = it->path().string();
        if (!extension.empty()) {
            std::string ext = it->path().extension().string();
            std::string want = extension;
            auto lower = [](std::string s) {
                std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
                return s;
            };
            // Letter case is ignored, but the dot counts: ".png" finds "A.PNG", while "png" finds
            // nothing, because a path's extension includes its dot.
            if (lower(ext) != lower(want)) continue;
        }
        out.push_back(p);
    }
    if (ec && out.empty() && !Exists(path)) Fail("Could not find folder", path);
    // Directory order is unspecified; sorting gives callers a repeatable result.
    std::sort(out.begin(), out.end());
    return out;
}

// Lists direct subfolders only, sorted like GetFiles.
std::vector<std::string> Directory::GetDirectories(const std::string& path) {
    std::error_code ec;
    std::vector<std::string> out;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) out.push_back(it->path().string());
    if (ec && !Exists(path)) Fail("Could not find folder", path);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
