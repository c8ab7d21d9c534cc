/*
 * Compares MD5 digests with fixed values and checks how a rename treats free, taken and missing
 * names. Digests are taken from bytes in memory and from files holding the same bytes, so both
 * routes must agree. The files live in a temporary folder owned by each test, which is removed
 * when the test's scope ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "shell/FileOperaUtil.h"
#include "shell/MD5Util.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The process id keeps parallel test runs apart, and the object's address keeps apart folders that
// are alive together in one process.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("parlora-shell-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string Write(const std::string& name, const std::string& content) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path. Writing to an existing name replaces its content, which
        // lets the digest loop reuse f.bin.
        std::ofstream(path / name, std::ios::binary) << content;
        return (path / name).string();
    }
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(MD5Util, GivesTheRfc1321DigestsInLowerCaseHexForBytesAndFiles) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    TempDir dir;
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(MD5Util::GetByteArrayMD5(Bytes(text)), digest);
        EXPECT_EQ(FileOperaUtil::CalculateMd5(Bytes(text)), digest);
        EXPECT_EQ(MD5Util::GetFileMD5(dir.Write("f.bin", text)), digest);
    }
    // A file larger than the read buffer hashes the same as its bytes.
    std::string big(200 * 1024 + 7, '\0');
    // The bytes run 0, 31, 62 and so on, wrapping at 256. Varied content makes a dropped or
    // repeated chunk change the digest.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    EXPECT_EQ(MD5Util::GetFileMD5(dir.Write("big.bin", big)), MD5Util::GetByteArrayMD5(Bytes(big)));
}

TEST(MD5Util, FileFailuresRaiseTheFixedPrefix) {
    TempDir dir;
    // A directory exists but cannot be read as a file, so it exercises a different failure from
    // the missing path.
    for (const std::string& path : {(dir.path / "missing.bin").string(), dir.path.string()}) {
        try {
            MD5Util::GetFileMD5(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const std::runtime_error& e) {
            std::string message = e.what();
            // Finding the prefix at position 0 means the message starts with it; the length check
            // below then demands some detail after it.
            EXPECT_EQ(message.rfind("Get File MD5 Fail, error:", 0), 0u) << message;
            EXPECT_GT(message.size(), std::string("Get File MD5 Fail, error:").size());
        }
    }
}

TEST(FileOperaUtil, RenameFileMovesOnlyIntoAFreeName) {
    TempDir dir;
    // Free target: moved, new path returned.
    auto moved = FileOperaUtil::RenameFile(dir.Write("old.pmx", "A"), "new.pmx");
    ASSERT_TRUE(moved);
    EXPECT_EQ(fs::path(*moved), dir.path / "new.pmx");
    EXPECT_EQ(Read(*moved), "A");
    EXPECT_FALSE(fs::exists(dir.path / "old.pmx"));

    // Taken target: both files stay as they are, the new path is still returned.
    auto old = dir.Write("other.pmx", "B");
    auto kept = FileOperaUtil::RenameFile(old, "new.pmx");
    ASSERT_TRUE(kept);
    EXPECT_EQ(fs::path(*kept), dir.path / "new.pmx");
    EXPECT_EQ(Read(dir.path / "new.pmx"), "A");
    EXPECT_EQ(Read(old), "B");

    // Missing source: no path.
    EXPECT_FALSE(FileOperaUtil::RenameFile((dir.path / "none.pmx").string(), "x.pmx"));
}
