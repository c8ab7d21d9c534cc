// Zip import: the code-page dialog, the unpack under temp/<md5>/<code page> and the found models.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ViewerRig.h"
#include "ZipWriter.h"
#include "engine/TextEncoding.h"
#include "shell/FileOperaUtil.h"
#include "engine/File.h"

namespace fs = std::filesystem;
using namespace viewer_test;
using testsupport::ZipEntry;

namespace {

// Converts a UTF-8 literal to the bytes of the given code page. The returned string is a plain
// byte container and usually no longer valid UTF-8, which is how an entry name looks in an archive
// made on a system using that code page.
std::string Encode(int codePage, const std::string& utf8) {
    auto bytes = engine::TextEncoding::GetEncoding(codePage).GetBytes(utf8);
    return {bytes.begin(), bytes.end()};
}

struct ZipImport : ::testing::Test {
    ViewerRig rig;

    std::string Write(const std::string& name, const std::vector<ZipEntry>& entries) {
        const std::string path = rig.app.dataPath() + "/" + name;
        testsupport::WriteZip(path, entries);
        return path;
    }
    // Hashes the archive's bytes; the import names its folder under the temporary directory after
    // this value, so take it once the archive has been written.
    std::string Md5(const std::string& path) { return FileOperaUtil::CalculateMd5(engine::File::ReadAllBytes(path)); }

    // Picks the code page in the dialog and waits for the import to end.
    void Import(const std::string& zip, const std::string& choice, int modelType = 0) {
        rig.viewer->CopyLoadLocalZip(zip, modelType);
        ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
        rig.app.Step(0.02);  // the dialog starts
        const auto& choices = ViewerUI::ZipEncodingChoices();
        // The position in the list is the dropdown index: "auto" gives 0 and "GBK" gives 2. A
        // choice missing from the list would give the list's size, so pass only listed names.
        const auto at = std::find(choices.begin(), choices.end(), choice) - choices.begin();
        rig.dialog->optionsDropdown->Select(static_cast<int>(at));
        rig.dialog->confirmButton->Click();
        EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }, 30));
    }
};

}  // namespace

TEST_F(ZipImport, ArchivesInEachCodePageListTheirModelsWithReadableNamesBesideTheirTextures) {
    EXPECT_EQ(ViewerUI::ZipEncodingChoices(), (std::vector<std::string>{"auto", "Shift_JIS", "GBK", "UTF-8"}));
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
        const char* choice;
        const char* folder;
        std::string model, texture;
    } cases[] = {
        {"GBK unflagged", {{Encode(936, "模型/初音.pmx"), "pmx"}, {Encode(936, "模型/脸.png"), "png"}}, "auto", "GBK",
         "模型/初音.pmx", "模型/脸.png"},
        {"UTF-8 flagged", {{"模型/初音.vrm", "vrm", true}, {"模型/脸.png", "png", true}}, "auto", "GBK", "模型/初音.vrm",
         "模型/脸.png"},
        {"Shift-JIS chosen", {{Encode(932, "ミク/ミク.pmx"), "pmx"}, {Encode(932, "ミク/髪.png"), "png"}}, "Shift_JIS",
         "Shift_JIS", "ミク/ミク.pmx", "ミク/髪.png"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string zip = Write("in.zip", c.entries);
        const std::string md5 = Md5(zip);
        // Model type 1 differs from the default 0, so the check on lastModelType proves that the
        // value travels through the import.
        Import(zip, c.choice, 1);
        // With "auto" the folder is still called GBK, even for the archive whose names are flagged
        // as UTF-8.
        const std::string base = GlobalNPCScript::GetTempDir() + "/" + md5 + "/" + c.folder + "/";
        EXPECT_EQ(rig.found->lastPaths, std::vector<std::string>{base + c.model});
        EXPECT_EQ(rig.found->lastModelType, 1);
        EXPECT_TRUE(fs::exists(base + c.texture));
        EXPECT_TRUE(fs::exists(GlobalNPCScript::GetTempDir() + "/new_temp.zip"));
    }
    // Each import empties the temporary folder first: only the last one's files remain.
    int folders = 0;
    // Each directory adds 1, while new_temp.zip is a plain file and adds 0.
    for (const auto& e : fs::directory_iterator(GlobalNPCScript::GetTempDir())) folders += e.is_directory();
    EXPECT_EQ(folders, 1);
}

TEST_F(ZipImport, ArchivesWithoutModelsOrThatAreHostileEndWithAMessageAndWriteNothingOutside) {
    // In the second archive ok.pmx is a normal model, yet one entry pointing above the target
    // folder leaves the whole result empty. The last archive holds a symbolic link named like a
    // model.
    const std::pair<std::vector<ZipEntry>, const char*> cases[] = {
        {{{"a.png", "png"}, {"b/c.jpg", "jpg"}}, "未找到可加载的pmx和vrm文件"},
        {{{"ok.pmx", "pmx"}, {"../../evil.pmx", "evil"}}, "模型解压列表为空"},
        {{{"/tmp/evil.pmx", "evil"}}, "模型解压列表为空"},
        {{{"link.pmx", "/etc/passwd", false, true}}, "模型解压列表为空"},
    };
    for (const auto& [entries, toast] : cases) {
        SCOPED_TRACE(toast);
        // Emptied first, so the check after the import cannot be met or broken by an earlier
        // result.
        rig.found->lastPaths.clear();
        Import(Write("bad.zip", entries), "auto");
        EXPECT_EQ(engine::Toast::Last(), toast);
        EXPECT_TRUE(rig.found->lastPaths.empty());
        for (const auto& e : fs::recursive_directory_iterator(rig.app.dataPath())) {
            EXPECT_EQ(e.path().filename().string().find("evil"), std::string::npos) << e.path();
            EXPECT_FALSE(fs::is_symlink(e.path())) << e.path();
        }
        EXPECT_FALSE(fs::exists("/tmp/evil.pmx"));
    }
    // The coroutine takes the code page as an argument, so the missing path can be tried without
    // the dialog.
    rig.viewer->StartCoroutine(rig.viewer->CopyLoadLocalZipImpl("/no/such.zip", 0, "auto"));
    rig.app.Step(0.02);
    EXPECT_EQ(engine::Toast::Last(), "模型解压文件不存在");
    EXPECT_FALSE(rig.loadingShown());
}
