/*
 * Checks path splitting and joining as plain string work, then file and directory calls, then the
 * traces left by a toast and an opened URL. The file test takes its root directory from a running
 * TestApp and works in a folder below it, while the last test reads back what the services
 * recorded.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Path.h"
#include "engine/Toast.h"

using namespace engine;

// Only the last dot splits off the extension, so "x.tar.gz" gives the stem "x.tar" and ".gz". A
// trailing slash means an empty file name, with "dir" as the directory.
TEST(Path, Parts) {
    struct Case {
        std::string path, name, stem, ext, dir;
    };
    for (const Case& c : std::vector<Case>{
             {"a/b/model.pmx", "model.pmx", "model", ".pmx", "a/b"},
             {"/data/x.tar.gz", "x.tar.gz", "x.tar", ".gz", "/data"},
             {"noext", "noext", "noext", "", ""},
             {"dir/", "", "", "", "dir"},
         }) {
        EXPECT_EQ(Path::GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(Path::GetFileNameWithoutExtension(c.path), c.stem) << c.path;
        EXPECT_EQ(Path::GetExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(Path::GetDirectoryName(c.path), c.dir) << c.path;
    }
    EXPECT_EQ(Path::Combine("a", "b"), "a/b");
    // A slash already ending the first part is not doubled.
    EXPECT_EQ(Path::Combine("a/", "b"), "a/b");
    EXPECT_EQ(Path::Combine({"a", "b", "c.txt"}), "a/b/c.txt");
    EXPECT_EQ(Path::ChangeExtension("a/b.wav", ".mp3"), "a/b.mp3");
}

TEST(File, ReadWriteAndErrors) {
    TestApp app;
    const std::string dir = Path::Combine(Application::persistentDataPath(), "model/pmx-1");
    EXPECT_EQ(Application::persistentDataPath(), app.dataPath());
    Directory::CreateDirectory(dir);
    EXPECT_TRUE(Directory::Exists(dir));
    const std::string file = Path::Combine(dir, "a.bin");
    std::vector<uint8_t> bytes{0, 1, 2, 255};
    File::WriteAllBytes(file, bytes);
    EXPECT_EQ(File::ReadAllBytes(file), bytes);
    // The first three bytes are a UTF-8 byte order mark, which ReadAllText drops.
    File::WriteAllText(file, "\xEF\xBB\xBFtext");
    EXPECT_EQ(File::ReadAllText(file), "text");
    // The filter ignores case, and the results carry the directory.
    EXPECT_EQ(Directory::GetFiles(dir, ".BIN"), std::vector<std::string>{file});
    EXPECT_THROW(File::ReadAllBytes(Path::Combine(dir, "missing")), IOException);
    File::Delete(file);
    EXPECT_FALSE(File::Exists(file));
    File::Delete(file);  // absent: no error
}

TEST(Toast, StandInRecordsAndLogs) {
    TestApp app;
    LogCapture log;
    Toast::Show("登录成功");
    EXPECT_EQ(Toast::Shown(), std::vector<std::string>{"登录成功"});
    EXPECT_EQ(log.Count("Toast: 登录成功"), 1);
    Application::OpenURL("https://example.org/agreement");
    // The cast gives null unless the registered browser is the recorder, so the assertion must
    // come before the dereference.
    auto* browser = dynamic_cast<IBrowser::Recorder*>(&Services::Get<IBrowser>());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://example.org/agreement"});
}
