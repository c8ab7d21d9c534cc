/*
 * Builds small ZIP archives in a temporary folder, unpacks them and compares the resulting paths,
 * contents and log lines. Automatic extraction tries GBK first and UTF-8 second, each into a
 * subfolder named after the attempt, while direct extraction writes straight into the given folder
 * and throws on failure. Further tests cover the size limits, packing a folder, splitting file
 * names and the wrapper folders named by content hash. The limits are static state shared by the
 * whole process, so a test that changes them must put them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ZipWriter.h"
#include "engine/Debug.h"
#include "engine/TextEncoding.h"
#include "shell/FileOperaUtil.h"
#include "shell/KivoFileUtil.h"

namespace fs = std::filesystem;
using testsupport::ZipEntry;
using testsupport::WriteZip;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("parlora-zip-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // Returns a string instead of a path, so results compare directly with the file lists from the
    // extractor.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Turns a UTF-8 literal into the raw bytes a name has in another code page, as an archive made on
// such a system would store it.
std::string Encode(int codePage, const std::string& utf8) {
    auto bytes = engine::TextEncoding::GetEncoding(codePage).GetBytes(utf8);
    return {bytes.begin(), bytes.end()};
}

// Every path below `dir`, relative, sorted.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> out;
    // Directory iteration has no fixed order, hence the sort below.
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Copies the static limits on construction and restores them on destruction, so later tests get
// the old values even if this one leaves early.
struct LimitsGuard {
    KivoFileUtil::Limits saved = KivoFileUtil::limits;
    ~LimitsGuard() { KivoFileUtil::limits = saved; }
};

}  // namespace

TEST(KivoFileUtil, AutoExtractionDecodesUnflaggedGbkAndFlaggedUtf8NamesInTheGbkAttempt) {
    const std::string model = "模型/初音.pmx", texture = "模型/贴图/脸.png";
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"GBK unflagged", {{Encode(936, model), "pmx"}, {Encode(936, texture), "png"}}},
        {"UTF-8 flagged", {{model, "pmx", true}, {texture, "png", true}}},
        // Strict UTF-8 without the flag is taken as UTF-8 before GBK.
        {"UTF-8 unflagged", {{model, "pmx"}, {texture, "png"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteZip(dir / "a.zip", c.entries);
        auto files = KivoFileUtil::UnCompressZipAuto(dir / "a.zip", dir / "out");
        // All three cases end under out/GBK, because the folder names the attempt that succeeded
        // and not the encoding found. A flagged or strictly valid UTF-8 name is already decoded
        // correctly during that first attempt.
        EXPECT_EQ(files, (std::vector<std::string>{dir / ("out/GBK/" + model), dir / ("out/GBK/" + texture)}));
        // The checked access throws on an empty list, since the failed expectation above would not
        // stop the test.
        EXPECT_EQ(Read(files.at(0)), "pmx");
        EXPECT_FALSE(fs::exists(dir / "out/UTF-8"));
    }
}

TEST(KivoFileUtil, NamesThatDecodeInNeitherPageEndInTheUtf8FolderWithReplacementCharacters) {
    TempDir dir;
    // 0xFF starts no GBK character and no UTF-8 one.
    WriteZip(dir / "a.zip", {{std::string("bad\xFF\xFF.pmx"), "x"}});
    engine::LogCapture log;
    auto files = KivoFileUtil::UnCompressZipAuto(dir / "a.zip", dir / "out");
    ASSERT_EQ(files.size(), 1u);
    // Each undecodable byte becomes U+FFFD, written in UTF-8 as EF BF BD, so two 0xFF bytes give
    // two replacement characters.
    EXPECT_EQ(files[0], dir / "out/UTF-8/bad\xEF\xBF\xBD\xEF\xBF\xBD.pmx");
    EXPECT_TRUE(KivoFileUtil::HasWeirdFileNames(files));
    EXPECT_TRUE(fs::exists(dir / "out/GBK/bad\xEF\xBF\xBD\xEF\xBF\xBD.pmx"));  // the damaged copy stays
    // The GBK attempt wrote its file but does not count as a success, because the name came out
    // damaged. That is what sends the extraction on to UTF-8.
    EXPECT_EQ(log.Count("UnCompressZipAuto success: GBK"), 0);
    EXPECT_EQ(log.Count("UnCompressZipAuto end "), 1);
}

TEST(KivoFileUtil, ByNameExtractionUsesTheChosenCodePageAndItsFolder) {
    TempDir dir;
    const std::string name = "ミク/ミク.pmx";
    WriteZip(dir / "a.zip", {{Encode(932, name), "pmx"}, {Encode(932, "ミク/髪.png"), "png"}});
    // The encoding name is used twice: to pick the code page for the entry names and as the name
    // of the output subfolder.
    auto files = KivoFileUtil::UnCompressZipByEncodeName(dir / "a.zip", dir / "out", "Shift_JIS");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], dir / ("out/Shift_JIS/" + name));
    EXPECT_EQ(Read(dir / "out/Shift_JIS/ミク/髪.png"), "png");
    EXPECT_FALSE(KivoFileUtil::HasWeirdFileNames(files));
}

TEST(KivoFileUtil, EmptyMissingOrCorruptArchivesGiveAnEmptyListAndALoggedFailure) {
    TempDir dir;
    WriteZip(dir / "empty.zip", {});
    // Starts with the signature of a local file header, but has no valid header or directory
    // behind it.
    std::ofstream(dir / "corrupt.zip", std::ios::binary) << "PK\x03\x04 this is not an archive";
    {
        // A real archive cut short.
        WriteZip(dir / "whole.zip", {{"a.pmx", std::string(5000, 'a')}});
        std::string bytes = Read(dir / "whole.zip");
        // A ZIP keeps its central directory at the end, so half the bytes lose the index of
        // entries.
        std::ofstream(dir / "cut.zip", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    for (const char* name : {"empty.zip", "corrupt.zip", "cut.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        engine::LogCapture log;
        EXPECT_TRUE(KivoFileUtil::UnCompressZipAuto(dir / name, dir / "out").empty());
        // An archive without entries is valid: it gives an empty list too, but no failure is
        // expected in the log. The other three must fail in both attempts, and direct extraction
        // must throw.
        if (std::string(name) != "empty.zip") {
            EXPECT_TRUE(log.Contains("UnCompressZipAuto use GBK unzip failed: "));
            EXPECT_TRUE(log.Contains("UnCompressZipAuto use UTF-8 unzip failed: "));
            EXPECT_THROW(KivoFileUtil::UncompressFromZip(dir / name, "", dir / "plain", "UTF-8"), ZipArchiveException);
        }
    }
}

TEST(KivoFileUtil, HostileEntriesWriteNothingOutsideTheirFolder) {
    // The entries cover the ways a name can point elsewhere: parent steps, also hidden behind a
    // folder or written with back-slashes, a root path, a drive letter and a symbolic link.
    struct Case {
        const char* label;
        ZipEntry entry;
    } cases[] = {
        {"parent", {"../evil.txt", "x"}},
        {"nested parent", {"a/../../evil.txt", "x"}},
        {"back-slash parent", {"..\\evil.txt", "x"}},
        {"absolute", {"/tmp/evil.txt", "x"}},
        {"drive", {"C:\\evil.txt", "x"}},
        {"link", {"link", "/etc/passwd", false, true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // The extra box level keeps a misplaced file inside the temporary folder, where the walk
        // below finds it. For example, ../evil.txt unpacked into box/plain would land in box.
        fs::create_directories(dir / "box/out");
        // The ordinary entry comes first, so ok.txt may already be on disk when the second entry
        // is refused. The path check below allows for that.
        WriteZip(dir / "box/a.zip", {{"ok.txt", "fine"}, c.entry});
        engine::LogCapture log;
        auto files = KivoFileUtil::UnCompressZipAuto(dir / "box/a.zip", dir / "box/out");
        EXPECT_TRUE(log.Contains("unzip failed: "));
        EXPECT_THROW(KivoFileUtil::UncompressFromZip(dir / "box/a.zip", "", dir / "box/plain", "UTF-8"),
                     ZipArchiveException);
        // Only what the archive may write, inside the attempt folders.
        for (const auto& p : Tree(dir.path)) {
            EXPECT_TRUE(p == "box" || p.starts_with("box/out") || p.starts_with("box/plain") || p == "box/a.zip") << p;
            // Needed besides the folder check: from box/out/GBK one parent step still ends inside
            // box/out, so the prefix alone would not notice it.
            EXPECT_EQ(p.find("evil"), std::string::npos) << p;
            EXPECT_FALSE(fs::is_symlink(dir.path / p)) << p;
        }
        // The absolute entry would land outside the temporary folder, so the walk above cannot see
        // it.
        EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
    }
}

TEST(KivoFileUtil, ABackSlashInsideANameIsAFolderSeparator) {
    TempDir dir;
    WriteZip(dir / "a.zip", {{"model\\tex\\a.png", "png"}});
    // Without the conversion the whole name would become one file with back-slashes in it on a
    // POSIX system.
    auto files = KivoFileUtil::UnCompressZipAuto(dir / "a.zip", dir / "out");
    EXPECT_EQ(files, std::vector<std::string>{dir / "out/GBK/model/tex/a.png"});
}

TEST(KivoFileUtil, EntryCountAndUnpackedBytesAreCapped) {
    LimitsGuard guard;
    TempDir dir;
    WriteZip(dir / "a.zip", {{"a.bin", std::string(3000, 'a')}, {"b.bin", std::string(3000, 'b')}});
    // Each file has 3000 bytes, so the first fits into 5000 and the second would bring the total
    // to 6000.
    KivoFileUtil::limits.maxTotalBytes = 5000;
    EXPECT_THROW(KivoFileUtil::UncompressFromZip(dir / "a.zip", "", dir / "out", "UTF-8"), ZipArchiveException);
    // Automatic extraction does not throw on the limit, and at most the first file may be
    // reported.
    EXPECT_TRUE(KivoFileUtil::UnCompressZipAuto(dir / "a.zip", dir / "auto").size() <= 1u);
    // Restore the byte limit first, so the next failure can come only from the entry count.
    KivoFileUtil::limits = guard.saved;
    KivoFileUtil::limits.maxEntries = 1;
    EXPECT_THROW(KivoFileUtil::UncompressFromZip(dir / "a.zip", "", dir / "out2", "UTF-8"), ZipArchiveException);
    // Not even the first entry is written: the count is checked before unpacking begins.
    EXPECT_FALSE(fs::exists(dir / "out2/a.bin"));
    KivoFileUtil::limits = guard.saved;
    // The same archive unpacks under the saved limits, which shows that the two failures came from
    // the lowered ones.
    EXPECT_NO_THROW(KivoFileUtil::UncompressFromZip(dir / "a.zip", "", dir / "out3", "UTF-8"));
    EXPECT_EQ(Read(dir / "out3/b.bin"), std::string(3000, 'b'));
}

TEST(KivoFileUtil, CompressedFoldersComeBackWithTheirNamesInTheirCodePage) {
    TempDir dir;
    fs::create_directories(dir.path / "src/贴图");
    std::ofstream(dir / "src/模型.pmx", std::ios::binary) << std::string(10000, 'm');
    std::ofstream(dir / "src/贴图/脸.png", std::ios::binary) << "png";
    for (const char* page : {"UTF-8", "GBK"}) {
        SCOPED_TRACE(page);
        const std::string zip = dir / (std::string(page) + ".zip");
        // The target already exists with other content, so packing has to replace it rather than
        // fail or append to it.
        std::ofstream(zip) << "an older file";
        KivoFileUtil::CompressFolderToZip(zip, "", dir / "src", page);
        auto files = KivoFileUtil::UnCompressZipAuto(zip, dir / (std::string("out-") + page));
        // Both pages come back through the GBK attempt: GBK names decode there directly, and UTF-8
        // names are recognised before GBK is tried.
        EXPECT_EQ(files, (std::vector<std::string>{dir / (std::string("out-") + page + "/GBK/模型.pmx"),
                                                   dir / (std::string("out-") + page + "/GBK/贴图/脸.png")}));
        EXPECT_EQ(Read(files.at(0)), std::string(10000, 'm'));
    }
    // Direct extraction adds no encoding subfolder, so the names start right below plain.
    KivoFileUtil::UncompressFromZip(dir / "UTF-8.zip", "", dir / "plain", "UTF-8");
    EXPECT_EQ(Read(dir / "plain/贴图/脸.png"), "png");
}

TEST(KivoFileUtil, FileNamesFromPathsAndAddresses) {
    // An empty input gives no value, while a path ending in a slash gives an empty name. The query
    // is cut off an address, and a back-slash is no separator here, so the Windows path comes back
    // whole.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", std::nullopt},
        {"https://cdn.example/m/pmx-a-b.zip?sign=1&t=2", "pmx-a-b.zip"},
        {"http://host/a.vrm", "a.vrm"},
        {"/sdcard/Download/a.pmx", "a.pmx"},
        {"/sdcard/Download/", ""},
        {"C:\\models\\a.pmx", "C:\\models\\a.pmx"},
        {"plain.zip", "plain.zip"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(KivoFileUtil::GetFileNameFromPath(path), name) << path;
}

TEST(KivoFileUtil, WrapperZipNamesSplitAtTheFirstDashAndTheLastDot) {
    using T = std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>;
    // In abc-my-dance.v2.zip the first dash ends abc and the last dot starts zip, so the middle
    // keeps its own dash and dot. If the dash, the dot or the text after the dot is missing, all
    // three parts are empty.
    const std::pair<std::string, T> cases[] = {
        {"abc-my-dance.v2.zip", {"abc", "my-dance.v2", "zip"}},
        {"abc-x.zip", {"abc", "x", "zip"}},
        {"", {}},
        {"nodot", {}},
        {"abc-x.", {}},
        {"nodash.zip", {}},
    };
    for (const auto& [name, parts] : cases) EXPECT_EQ(KivoFileUtil::ParseWrapperZipName(name), parts) << name;
}

TEST(KivoFileUtil, WeirdNamesAreBlankOnesAndThoseWithReplacementOrControlCharacters) {
    // The part after the last slash is judged, so "/a/" counts as blank. One bad name marks the
    // whole list, and the bytes C2 85 are U+0085, a control character above the ASCII range.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{}, false},
        {{"/a/模型.pmx", "/a/b c.png"}, false},
        {{"/a/ok.png", "/a/"}, true},
        {{"/a/   "}, true},
        {{"/a/x\xEF\xBF\xBDy"}, true},
        {{"/a/x\x01y"}, true},
        {{"/a/x\x7Fy"}, true},
        {{"/a/x\xC2\x85y"}, true},
        {{"/a/x\xC2\xA0y"}, false},  // U+00A0 is no control character
    };
    for (const auto& [list, weird] : cases) EXPECT_EQ(KivoFileUtil::HasWeirdFileNames(list), weird) << list.size();
}

TEST(KivoFileUtil, TheSameFileIsCopiedIntoItsWrapperFolderOnce) {
    TempDir dir;
    std::ofstream(dir / "d.vmd", std::ios::binary) << "dance";
    engine::LogCapture log;
    const std::string first = KivoFileUtil::CopyToWrapperFolder(dir / "root", dir / "d.vmd");
    const std::string md5 = FileOperaUtil::CalculateMd5(std::vector<std::uint8_t>{'d', 'a', 'n', 'c', 'e'});
    // The folder is named from the MD5 of the content plus the file name, so equal content under
    // the same name always maps to the same path.
    EXPECT_EQ(first, dir / ("root/" + md5 + "-d.vmd/d.vmd"));
    EXPECT_EQ(Read(first), "dance");
    // The second call finds the file at that path and returns it without copying, as the two log
    // counts confirm.
    EXPECT_EQ(KivoFileUtil::CopyToWrapperFolder(dir / "root", dir / "d.vmd"), first);
    EXPECT_EQ(log.Count("CopyToWrapperFolder CopyFile to dstFilePath"), 1);
    EXPECT_EQ(log.Count("CopyToWrapperFolder dstFilePath exist"), 1);
}

TEST(KivoFileUtil, ClearDirectoryEmptiesTheFolderAndKeepsIt) {
    TempDir dir;
    fs::create_directories(dir.path / "c/sub/deeper");
    std::ofstream(dir / "c/a.txt") << "a";
    std::ofstream(dir / "c/sub/deeper/b.txt") << "b";
    KivoFileUtil::ClearDirectory(dir / "c");
    EXPECT_TRUE(fs::is_directory(dir / "c"));
    EXPECT_TRUE(fs::is_empty(dir / "c"));
    // A missing folder and an empty path are accepted quietly, so callers need not check first.
    EXPECT_NO_THROW(KivoFileUtil::ClearDirectory(dir / "missing"));
    EXPECT_NO_THROW(KivoFileUtil::ClearDirectory(""));
}
