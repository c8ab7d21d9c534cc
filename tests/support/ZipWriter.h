#pragma once
// Test-only zip archives with names stored exactly as given: raw code-page bytes without the
// UTF-8 flag, UTF-8 with the flag, and entries marked as links.
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
    std::string name;  // the bytes stored as the entry's name
    std::string data;
    bool utf8Flag = false;
    bool symlink = false;  // a Unix link entry whose target is `data`
};

// Writes the archive (deflate); throws std::runtime_error on failure.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace testsupport
