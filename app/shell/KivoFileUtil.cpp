/*
 * Unpacks and writes zip archives through libzip and handles the names and folders around them.
 * UnCompressZipAuto and UnCompressZipByEncodeName run ExtractAttempt, which empties a folder named
 * after the encoding, calls ExtractArchive and lists the result with GetDirectoryAllFiles;
 * HasWeirdFileNames then judges whether the code page fitted. ExtractArchive sends an entry's name
 * through DecodeEntryName and then SafeRelativePath before it writes anything for that entry.
 * Errors inside an attempt end as a log line, while UncompressFromZip and the compress methods let
 * them reach the caller.
 */
#include "shell/KivoFileUtil.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/TextEncoding.h"
#include "shell/FileOperaUtil.h"

namespace fs = std::filesystem;
using engine::Debug;

// Shared by all extractions and read without a lock while they run, so change it only when none is
// active.
KivoFileUtil::Limits KivoFileUtil::limits;

namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

// The cast matters where char is signed: byte 0xD6 would be negative there and pass as ASCII.
bool AllAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Valid UTF-8 with no replacement needed.
bool IsStrictUtf8(const std::string& s) {
    // A byte sequence the decoder has to replace comes back different, so an unchanged round trip
    // marks the text as valid.
    auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    std::string decoded = engine::TextEncoding::UTF8().GetString(p, s.size());
    return decoded == s;
}

// A failed zip_open leaves only a code and no archive to ask for a message. The text is copied
// into a std::string before zip_error_fini releases the error's memory.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// zip_discard drops pending changes, so an archive being written is abandoned, not half saved,
// when an exception unwinds.
struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// True when `inner` is `root` or lies below it (both absolute and normalised).
bool IsWithin(const fs::path& root, const fs::path& inner) {
    // Comparing whole segments keeps "/out/abc" from counting as inside "/out/ab", which a plain
    // text prefix test would allow.
    auto r = root.begin(), i = inner.begin();
    for (; r != root.end(); ++r, ++i) {
        if (r->empty() && std::next(r) == root.end()) return true;  // trailing separator
        if (i == inner.end() || *r != *i) return false;
    }
    return true;
}

// Works entry by entry and throws at the first problem, so entries unpacked before it stay on
// disk. Existing files of the same name are overwritten.
void ExtractArchive(const std::string& archivePath, const std::string& outFolder, int codePage,
                    const std::string& password) {
    int errorCode = 0;
    // ZIP_CHECKCONS makes libzip refuse archives whose internal records contradict each other.
    ZipHandle za(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode));
    if (!za) throw ZipArchiveException("cannot open " + archivePath + ": " + ZipErrorText(errorCode));
    if (!password.empty()) zip_set_default_password(za.get(), password.c_str());

    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0) throw ZipArchiveException("cannot list " + archivePath);
    // The count is tested before the output folder is created, so an oversized archive leaves
    // nothing behind.
    if (static_cast<std::uint64_t>(count) > KivoFileUtil::limits.maxEntries) {
        throw ZipArchiveException("too many entries: " + std::to_string(count));
    }
    fs::create_directories(outFolder);
    // The root is resolved once through any links in outFolder itself, because IsWithin compares
    // it with targets resolved the same way.
    const fs::path root = fs::weakly_canonical(fs::absolute(outFolder));

    std::uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(za.get(), i, ZIP_FL_ENC_RAW);
        const char* strictName = zip_get_name(za.get(), i, ZIP_FL_ENC_STRICT);
        if (!rawName || !strictName) throw ZipArchiveException("entry " + std::to_string(i) + " has no name");
        const std::string raw = rawName;
        // Flagged names come back unchanged under the strict rule; unflagged ones go through CP437.
        const bool flagged = raw == strictName;
        // Decoding has to come before the path is split: in GBK and Shift_JIS the second byte of a
        // character can be 0x5C, which would look like a back-slash in the raw bytes.
        const std::string name = KivoFileUtil::DecodeEntryName(raw, flagged, codePage);

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Unix archivers keep the file mode in the upper 16 bits of the attributes; for other
        // systems those bits carry no such meaning, hence the opsys test.
        if (zip_file_get_external_attributes(za.get(), i, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16)) {
            throw ZipArchiveException("entry is a link: " + name);
        }
        const std::string relative = KivoFileUtil::SafeRelativePath(name);
        // Names such as "./" reduce to nothing. Skipping them also means name.back() below never
        // meets an empty string.
        if (relative.empty()) continue;
        const fs::path target = root / fs::u8path(relative);
        const bool isDirectory = name.back() == '/' || name.back() == '\\';
        if (isDirectory) {
            fs::create_directories(target);
            if (!IsWithin(root, fs::weakly_canonical(target))) throw ZipArchiveException("entry leaves the folder: " + name);
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parent folders are
        // created here.
        fs::create_directories(target.parent_path());
        // A folder that is a link (made by someone else) must not carry the write outside.
        if (!IsWithin(root, fs::weakly_canonical(target.parent_path())) || fs::is_symlink(target)) {
            throw ZipArchiveException("entry leaves the folder: " + name);
        }

        zip_stat_t st;
        zip_stat_init(&st);
        // Checking the declared size rejects a large entry before its file is created. Subtracting
        // from the cap, which total has not passed so far, avoids the overflow that adding the two
        // sizes could cause.
        if (zip_stat_index(za.get(), i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > KivoFileUtil::limits.maxTotalBytes - total) {
            throw ZipArchiveException("archive unpacks to more than " +
                                      std::to_string(KivoFileUtil::limits.maxTotalBytes) + " bytes");
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(za.get(), i, 0));
        if (!file) throw ZipArchiveException("cannot read " + name + ": " + zip_strerror(za.get()));
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) throw ZipArchiveException("cannot write " + target.string());
        for (;;) {
            zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
            if (n < 0) throw ZipArchiveException("cannot read " + name + ": " + zip_file_strerror(file.get()));
            if (n == 0) break;
            // The declared size may be absent or false, so the bytes really unpacked are counted
            // too, across all entries and not per file.
            total += static_cast<std::uint64_t>(n);
            if (total > KivoFileUtil::limits.maxTotalBytes) {
                throw ZipArchiveException("archive unpacks to more than " +
                                          std::to_string(KivoFileUtil::limits.maxTotalBytes) + " bytes");
            }
            out.write(buffer.data(), n);
        }
        if (!out) throw ZipArchiveException("cannot write " + target.string());
    }
}

// directory_iterator gives no fixed order; sorting makes file lists, and the archives built from
// them, come out in the same order each time.
std::vector<fs::path> SortedEntries(const fs::path& dir) {
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

// Matching is exact and case-sensitive: "gbk" falls through to 65001. GB2312 shares 936, which
// covers its characters.
int KivoFileUtil::CodePageOf(const std::string& encodingName) {
    if (encodingName == "GBK" || encodingName == "GB2312" || encodingName == "936") return 936;
    if (encodingName == "Shift_JIS" || encodingName == "Shift-JIS" || encodingName == "932") return 932;
    return 65001;
}

// Example with code page 936: the bytes D6 D0 are not valid UTF-8, since D0 cannot follow D6, so
// they are decoded as GBK. Bytes that do form valid UTF-8 are taken as such whatever code page was
// asked for.
std::string KivoFileUtil::DecodeEntryName(const std::string& raw, bool utf8Flag, int codePage) {
    auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
    if (AllAscii(raw)) return raw;
    if (utf8Flag || codePage == 65001 || IsStrictUtf8(raw)) return engine::TextEncoding::UTF8().GetString(p, raw.size());
    // The U+FFFD left by undecodable bytes is what HasWeirdFileNames later looks for.
    return engine::TextEncoding::GetEncoding(codePage).GetString(p, raw.size(), kReplacementChar);
}

// Back-slashes are turned first so that "..\x" is caught like "../x". Empty and "." segments are
// dropped: "a\b//./c.txt" becomes "a/b/c.txt". The result may be empty, which callers must handle.
std::string KivoFileUtil::SafeRelativePath(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    const bool drive = s.size() >= 2 && s[1] == ':' &&
                       ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
    if (s.starts_with('/') || drive) throw ZipArchiveException("entry has an absolute name: " + name);
    std::string out;
    std::size_t start = 0;
    // The bound is inclusive so that an empty last segment ends normally; after the last one start
    // is size + 1 and the loop stops.
    while (start <= s.size()) {
        std::size_t end = s.find('/', start);
        if (end == std::string::npos) end = s.size();
        std::string segment = s.substr(start, end - start);
        if (segment == "..") throw ZipArchiveException("entry leaves the folder: " + name);
        if (!segment.empty() && segment != ".") {
            if (!out.empty()) out += '/';
            out += segment;
        }
        start = end + 1;
    }
    return out;
}

// The MD5 in the folder name keeps files with equal names but different contents apart, and the
// same file given twice leads to the same copy. The whole file is read into memory for the hash.
std::string KivoFileUtil::CopyToWrapperFolder(const std::string& rootDir, const std::string& filePath) {
    auto bytes = engine::File::ReadAllBytes(filePath);
    const std::string md5 = FileOperaUtil::CalculateMd5(bytes);
    const std::string name = fs::path(filePath).filename().string();
    const fs::path folder = fs::path(rootDir) / (md5 + "-" + name);
    if (!fs::exists(folder)) fs::create_directories(folder);
    const std::string target = (folder / name).string();
    Debug::Log("CopyToWrapperFolder dstFilePath=" + target);
    if (fs::exists(target)) {
        Debug::Log("CopyToWrapperFolder dstFilePath exist");
    } else {
        engine::File::Copy(filePath, target);
        Debug::Log("CopyToWrapperFolder CopyFile to dstFilePath");
    }
    return target;
}

std::optional<std::string> KivoFileUtil::GetFileNameFromPath(const std::string& path) {
    if (path.empty()) return std::nullopt;
    char separator = '/';
#ifdef _WIN32
    // On Windows local paths split at back-slashes, but web addresses still split at '/'.
    if (!path.starts_with("http://") && !path.starts_with("https://")) separator = '\\';
#endif
    std::size_t cut = path.rfind(separator);
    std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
    // "/a/b.mp3?v=2" gives "b.mp3". Without a '?' find returns npos and the segment stays whole; a
    // path ending in the separator gives an empty string, not nullopt.
    return last.substr(0, last.find('?'));
}

// Cuts at the last dot and the first dash, so the middle part may hold both: "ab12-my-song.v2.zip"
// gives "ab12", "my-song.v2" and "zip". A name ending in a dot is refused.
std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>
KivoFileUtil::ParseWrapperZipName(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (fileName.empty() || dot == std::string::npos || dot + 1 == fileName.size()) return {};
    const std::string extension = fileName.substr(dot + 1);
    const std::string stem = fileName.substr(0, dot);
    const std::size_t dash = stem.find('-');
    if (dash == std::string::npos) return {};
    return {stem.substr(0, dash), stem.substr(dash + 1), extension};
}

// Empties the folder but keeps it. An empty path, a missing folder or a plain file is passed over
// quietly.
void KivoFileUtil::ClearDirectory(const std::string& path) {
    Debug::Log("ClearDirectory path=" + path);
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) return;
    for (const auto& entry : fs::directory_iterator(path)) {
        // is_directory follows links, so the second test makes sure a link to a folder is removed
        // as a link and its target is left alone.
        if (entry.is_directory() && !entry.is_symlink()) {
            fs::remove_all(entry.path());
        } else {
            fs::remove(entry.path());
        }
    }
}

// Appends to fileList without clearing it, going down into subfolders in sorted order. Skipping
// links prevents endless recursion through a link to a parent folder; empty folders leave no trace
// in the list.
void KivoFileUtil::GetDirectoryAllFiles(const std::string& directory, std::vector<std::string>& fileList) {
    for (const auto& entry : SortedEntries(directory)) {
        if (fs::is_symlink(entry)) continue;
        if (fs::is_directory(entry)) {
            GetDirectoryAllFiles(entry.string(), fileList);
        } else {
            fileList.push_back(entry.string());
        }
    }
}

// Looks for signs of a wrong code page in the part after the last '/'. An empty list gives false,
// which is why ExtractAttempt tests for that separately.
bool KivoFileUtil::HasWeirdFileNames(const std::vector<std::string>& fileList) {
    for (const auto& path : fileList) {
        std::size_t cut = path.rfind('/');
        const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
        if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); })) {
            return true;  // empty or blank
        }
        if (name.find(kReplacementChar) != std::string::npos) return true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            auto c = static_cast<unsigned char>(name[i]);
            if (c < 0x20 || c == 0x7F) return true;
            // U+0080..U+009F are C2 80..C2 9F in UTF-8.
            if (c == 0xC2 && i + 1 < name.size()) {
                auto d = static_cast<unsigned char>(name[i + 1]);
                if (d >= 0x80 && d <= 0x9F) return true;
            }
        }
    }
    return false;
}

// Returns the files found even when their names look wrong. The succeeded flag tells the caller it
// may stop trying, so it stays false whenever stopOnSuccess is false, even after a good
// extraction.
std::vector<std::string> KivoFileUtil::ExtractAttempt(const std::string& zipFilePath, const std::string& outputDir,
                                                      const std::string& encodingName, const char* logName,
                                                      bool stopOnSuccess, bool* succeeded) {
    std::vector<std::string> files;
    *succeeded = false;
    const std::string prefix = logName;
    Debug::Log(prefix + " start: " + encodingName);
    try {
        const std::string attemptDir = outputDir + "/" + encodingName;
        if (!fs::exists(attemptDir)) fs::create_directories(attemptDir);
        // Leftovers of an earlier run would otherwise be listed as if they came from this archive.
        ClearDirectory(attemptDir);
        ExtractArchive(zipFilePath, attemptDir, CodePageOf(encodingName), "");
        GetDirectoryAllFiles(attemptDir, files);
        Debug::Log(prefix + " end: " + encodingName);
        if (!files.empty() && !HasWeirdFileNames(files)) {
            Debug::Log(prefix + " success: " + encodingName);
            *succeeded = stopOnSuccess;
        }
    } catch (const std::exception& e) {
        Debug::Log(prefix + " use " + encodingName + " unzip failed: " + e.what());
    }
    return files;
}

// The GBK attempt already reads flagged and valid UTF-8 names correctly, so UTF-8 is tried only
// after GBK threw, found no files or gave odd names.
std::vector<std::string> KivoFileUtil::UnCompressZipAuto(const std::string& zipFilePath, const std::string& outputDir) {
    Debug::Log("UnCompressZipAuto start");
    std::vector<std::string> files;
    for (const auto& name : gEncodingsNameList) {
        bool succeeded = false;
        // The list is replaced on each round, so a failed last attempt returns its own result and
        // not the earlier one.
        files = ExtractAttempt(zipFilePath, outputDir, name, "UnCompressZipAuto", true, &succeeded);
        if (succeeded) break;
    }
    Debug::Log("UnCompressZipAuto end ");
    return files;
}

std::vector<std::string> KivoFileUtil::UnCompressZipByEncodeName(const std::string& zipFilePath,
                                                                 const std::string& outputDir,
                                                                 const std::string& encodingName) {
    Debug::Log("UnCompressZipByEncodeName start");
    bool succeeded = false;
    // With stopOnSuccess false the flag carries no news and is ignored; an empty list is the
    // caller's sign of failure.
    auto files = ExtractAttempt(zipFilePath, outputDir, encodingName, "UnCompressZipByEncodeName", false, &succeeded);
    Debug::Log("UnCompressZipAuto end ");
    return files;
}

void KivoFileUtil::CompressFolderToZip(const std::string& outPathname, const std::string& password,
                                       const std::string& folderName, const std::string& encodeName) {
    std::vector<std::string> files;
    // The list is taken before the archive is opened, so a newly created archive inside the folder
    // does not include itself.
    GetDirectoryAllFiles(folderName, files);
    CompressFilesToZip(outPathname, password, folderName, files, encodeName);
}

void KivoFileUtil::CompressFilesToZip(const std::string& outPathname, const std::string& password,
                                      const std::string& folderName, const std::vector<std::string>& files,
                                      const std::string& encodeName) {
    const int codePage = CodePageOf(encodeName);
    const fs::path base = fs::path(folderName);
    // All paths are checked before zip_open, so one stray file stops the call before any archive
    // work begins.
    for (const auto& file : files) {
        const std::string relative = fs::relative(fs::path(file), base).generic_string();
        if (relative.empty() || relative == ".." || relative.starts_with("../"))
            throw ZipArchiveException(file + " is not inside " + folderName);
    }
    int errorCode = 0;
    zip_t* za = zip_open(outPathname.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!za) throw ZipArchiveException("cannot create " + outPathname + ": " + ZipErrorText(errorCode));
    ZipHandle guard(za);
    for (const auto& file : files) {
        const std::string relative = fs::relative(fs::path(file), base).generic_string();
        // libzip reads the file's contents only in zip_close, so the files must stay in place
        // until then.
        zip_source_t* source = zip_source_file(za, file.c_str(), 0, -1);
        if (!source) throw ZipArchiveException("cannot read " + file + ": " + zip_strerror(za));
        zip_int64_t index;
        if (codePage == 65001) {
            // ZIP_FL_OVERWRITE replaces an entry of the same name, so a file listed twice is
            // stored once.
            index = zip_file_add(za, relative.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        } else {
            // The code page's bytes, stored unflagged (libzip flags only names it is told are UTF-8).
            auto bytes = engine::TextEncoding::GetEncoding(codePage).GetBytes(relative);
            std::string encoded(bytes.begin(), bytes.end());
            index = zip_file_add(za, encoded.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
        }
        if (index < 0) {
            // The archive takes ownership of the source only when adding succeeds; after a failure
            // it must be freed here.
            zip_source_free(source);
            throw ZipArchiveException("cannot add " + relative + ": " + zip_strerror(za));
        }
        zip_set_file_compression(za, index, ZIP_CM_DEFLATE, 3);
        if (!password.empty() &&
            zip_file_set_encryption(za, index, ZIP_EM_AES_256, password.c_str()) != 0) {
            throw ZipArchiveException("cannot encrypt " + relative + ": " + zip_strerror(za));
        }
    }
    // The archive is written at this point. On success zip_close also frees the handle, so the
    // guard has to let go of it; on failure the handle stays valid for the message and the guard
    // discards it.
    if (zip_close(za) != 0) throw ZipArchiveException("cannot write " + outPathname + ": " + zip_strerror(za));
    guard.release();
}

// Unlike the attempts, this does not empty outFolder first, so files already there remain unless
// an entry replaces them.
void KivoFileUtil::UncompressFromZip(const std::string& archivePath, const std::string& password,
                                     const std::string& outFolder, const std::string& encodeName) {
    ExtractArchive(archivePath, outFolder, CodePageOf(encodeName), password);
}
