/*
 * Exercises the static PlayerPrefs store against real files: defaults, types, reopening, file
 * modes, a killed writer and a damaged file. The fixture opens the store in a directory of the
 * test's own, and a test closes and reopens it to see what reached the disk. The store is
 * process-wide state, so the crash test closes it before forking and lets the child open its own.
 * IntegrityCheck reads the file through SQLite directly, past the class under test.
 */
#include <engine/PlayerPrefs.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // Process id and test name keep test processes running side by side out of each other's
        // files.
        dir = fs::temp_directory_path() / ("prefs-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The directory was just removed, so Open has to create it.
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    }
    void TearDown() override {
        // Some tests end with the store already closed, so Close must accept a second call.
        PlayerPrefs::Close();
        fs::remove_all(dir);
    }
    fs::path File() const { return dir / PlayerPrefs::kFileName; }
};

// Returns the first row of SQLite's integrity check, which is "ok" for a sound database. "cannot
// open" also stands when the statement fails to prepare or step. The text is copied before
// finalize, which frees SQLite's buffer.
std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    // Outside the if because a failed open can still hand back a handle to release; null is a
    // no-op.
    sqlite3_close(db);
    return result;
}

}  // namespace

TEST_F(PlayerPrefsTest, DefaultsAndTypes) {
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("missing", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 0.6f), 0.6f);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_EQ(PlayerPrefs::GetString("missing", std::nullopt), std::nullopt);
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

    PlayerPrefs::SetString("key_user_token", "");
    EXPECT_EQ(PlayerPrefs::GetString("key_user_token", std::nullopt), "");  // stored empty is not absent
    PlayerPrefs::SetInt("n", 5);
    EXPECT_EQ(PlayerPrefs::GetString("n", "d"), "d");  // wrong type reads as the default
    EXPECT_EQ(PlayerPrefs::GetFloat("n", 1.5f), 1.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey("n"));
    PlayerPrefs::SetFloat("n", 0.25f);  // a key changes type on write
    EXPECT_EQ(PlayerPrefs::GetInt("n", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetFloat("n"), 0.25f);
}

TEST_F(PlayerPrefsTest, KeepsValuesAcrossReopenAndDeletes) {
    // Serves as key and value both, so quotes, SQL text, a newline and multi-byte UTF-8 must
    // survive in either place.
    const std::string odd = "it's \"quoted\"; DROP TABLE prefs; --\n\xE4\xBD\xA0";
    PlayerPrefs::SetInt("key_last_npc_id", -1);
    PlayerPrefs::SetInt("big", 2147483647);
    PlayerPrefs::SetFloat("key_app_setting_display_npc_volume", 0.6f);
    PlayerPrefs::SetString(odd, odd);
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
    PlayerPrefs::Save();
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("key_last_npc_id"), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("big"), 2147483647);
    EXPECT_EQ(PlayerPrefs::GetFloat("key_app_setting_display_npc_volume"), 0.6f);
    EXPECT_EQ(PlayerPrefs::GetString(odd), odd);
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));

    PlayerPrefs::DeleteAll();
    // No Save before this Close: the deletion must persist without one.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_FALSE(PlayerPrefs::HasKey("key_last_npc_id"));
    EXPECT_FALSE(PlayerPrefs::HasKey(odd));
}

TEST_F(PlayerPrefsTest, FilesAreOwnerOnly) {
    PlayerPrefs::SetInt("a", 1);
    // SQLite's write-ahead log and shared-memory files sit beside the database and hold its data
    // too; they exist only in WAL mode.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path f = File().string() + suffix;
        if (!fs::exists(f)) continue;
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

// A child writes in a tight loop and is killed with SIGKILL; the store must open intact with
// every value the child reported as written.
TEST_F(PlayerPrefsTest, SurvivesAKillInTheMiddleOfWrites) {
    PlayerPrefs::SetString("stable", "kept");
    // An SQLite connection must not be carried across a fork.
    PlayerPrefs::Close();

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // The child leaves through _exit, so it never returns into the test framework or runs
        // TearDown on the shared directory.
        if (!PlayerPrefs::Open(dir.string())) ::_exit(2);
        const std::string pad(4096, 'p');
        for (int i = 1;; ++i) {
            PlayerPrefs::SetInt("counter", i);
            // Fifty keys are rewritten in turn, and the round number follows the padding: round
            // 207 writes "blob7" ending in 207.
            PlayerPrefs::SetString("blob" + std::to_string(i % 50), pad + std::to_string(i));
            if (i % 100 == 0) PlayerPrefs::Save();
            // Round 200 is also a Save round, so the byte goes out after that Save. The loop then
            // carries on, to be killed while writing.
            if (i == 200) {
                char c = 'x';
                if (::write(fds[1], &c, 1) != 1) ::_exit(3);
            }
        }
    }
    ::close(fds[1]);
    char c = 0;
    // The parent has closed its write end, so a child that exits early makes this read return 0
    // instead of blocking.
    ASSERT_EQ(::read(fds[0], &c, 1), 1);  // the child has written at least 200 rounds
    ::usleep(20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fds[0]);
    // Rules out a child that left by itself with code 2 or 3.
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetString("stable"), "kept");
    const int counter = PlayerPrefs::GetInt("counter");
    EXPECT_GE(counter, 200);
    for (int k = 0; k < 50; ++k) {
        std::string v = PlayerPrefs::GetString("blob" + std::to_string(k));
        ASSERT_GT(v.size(), 4096u);
        // A value must belong to its key: 207 % 50 is 7, so it is right under "blob7" and nowhere
        // else.
        EXPECT_EQ(std::stoi(v.substr(4096)) % 50, k);
    }
    PlayerPrefs::Close();
    EXPECT_EQ(IntegrityCheck(File()), "ok");
}

TEST_F(PlayerPrefsTest, UnreadableFileIsSetAsideNotLost) {
    PlayerPrefs::Close();
    fs::remove(File());
    { std::ofstream(File()) << std::string(8192, 'Z'); }
    // Bytes that are no database must not make Open fail; it moves them to a ".broken-" file and
    // starts afresh.
    EXPECT_TRUE(PlayerPrefs::Open(dir.string()));
    PlayerPrefs::SetInt("a", 1);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".broken-") != std::string::npos) ++aside;
    EXPECT_EQ(aside, 1);
}
