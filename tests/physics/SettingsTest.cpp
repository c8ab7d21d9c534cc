/*
 * Tests how physics settings are found by keyword, compared, and loaded from JSON assets. The
 * linker tests build their entries in memory through two small helpers and read the captured log,
 * because a fallback shows itself only through its message and the setting handed back. The asset
 * tests point the asset root at another directory before loading and put the former root back
 * after their last check, since that root is shared by whatever runs later in the process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/Debug.h"
#include "physics/SwayPhysicsSetting.h"
#include "engine/SourceDir.h"

using SwayRuntime::KeyWordSetting;
using SwayRuntime::SwayAssets;
using SwayRuntime::SwayPhysicsSetting;
using SwayRuntime::SwaySettingLinker;

namespace {

std::shared_ptr<SwayPhysicsSetting> Named(const std::string& name) {
    auto s = std::make_shared<SwayPhysicsSetting>();
    s->name = name;
    return s;
}

KeyWordSetting Entry(std::vector<std::string> keys, std::shared_ptr<SwayPhysicsSetting> s) {
    KeyWordSetting e;
    e.keyWord = std::move(keys);
    e.setting = std::move(s);
    return e;
}

}  // namespace

TEST(SettingLinker, KeywordsMatchAsLowerCaseSubstringsInEntryOrder) {
    SwaySettingLinker linker;
    linker.name = "L";
    auto arm = Named("arm"), left = Named("left"), all = Named("all");
    // Order decides here: "LeftUpperArm" contains both "arm" and "left", and the arm entry wins
    // because it stands first. Its unmatched keyword "x" does not stop "ARM" from matching.
    linker.settings = {Entry({"x", "ARM"}, arm), Entry({"left"}, left), Entry({""}, all)};
    struct Case {
        std::string key;
        std::shared_ptr<SwayPhysicsSetting> expected;
    };
    for (const Case& c : {Case{"LeftUpperArm", arm}, Case{"LeftFoot", left}, Case{"Other", all}}) {
        std::shared_ptr<SwayPhysicsSetting> got;
        EXPECT_TRUE(linker.TryGetSetting(c.key, got)) << c.key;
        // Compares pointers, so the linker must hand out the very object stored in the entry, not
        // an equal copy.
        EXPECT_EQ(got, c.expected) << c.key;
    }
    EXPECT_FALSE(KeyWordSetting{}.HasKey("Head"));
    EXPECT_FALSE(Entry({"head"}, arm).HasKey(std::nullopt));
    EXPECT_TRUE(linker.isContain("Hips"));  // the empty keyword
    EXPECT_FALSE(linker.isContain(""));
    EXPECT_EQ(linker.AllKeyWord(), (std::vector<std::string>{"x", "ARM", "left", ""}));
}

TEST(SettingLinker, LostSettingsAndMissingKeywordsFallBackWithTheirMessages) {
    engine::LogCapture log;
    SwaySettingLinker linker;
    linker.name = "Low";
    linker.settings = {Entry({"head"}, nullptr)};

    std::shared_ptr<SwayPhysicsSetting> got;
    // The keyword matches but its entry has no setting: the result is false, yet `got` still
    // receives a setting with default values, so callers have something to use.
    EXPECT_FALSE(linker.TryGetSetting("Head", got));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->Equals(SwayPhysicsSetting{}));
    EXPECT_EQ(log.Count("the linker fileLow has lost the setting file ,please check the Head keyword"), 1);
    EXPECT_EQ(log.Count("the linker file Low does not containing the Head keyword"), 1);

    linker.defaultSetting = Named("fallback");
    EXPECT_EQ(linker.GetSetting("Spine"), linker.defaultSetting);
    EXPECT_EQ(log.Count("the keyworld Spine Use linkerLow default Setting"), 1);

    // A query that changes the linker: the entry still counts as containing Head, and after this
    // call it holds a setting instead of null.
    EXPECT_TRUE(linker.isContain("Head"));
    EXPECT_EQ(log.Count("you Linker setting file has lost the setting file ,please check the Head keyword"), 1);
    EXPECT_TRUE(linker.settings[0].setting);
}

TEST(PhysicsSetting, EqualsIgnoresAuthoringFieldsButNotNamesOrTuning) {
    SwayPhysicsSetting a, b;
    b.isDebugDraw = false;
    b.frictionMin = 0.3f;
    b.dampingMax = 7;
    b.isfrictionCurve = true;
    b.elasticityVelocityValue = 0.5f;
    b.value5Value = 2;
    EXPECT_TRUE(a.Equals(b));

    // Builds a fresh pair for each change, so every expectation below rests on one differing field
    // alone.
    auto differs = [](auto change) {
        SwayPhysicsSetting x, y;
        change(y);
        return !x.Equals(y);
    };
    EXPECT_TRUE(differs([](SwayPhysicsSetting& s) { s.name = "other"; }));
    EXPECT_TRUE(differs([](SwayPhysicsSetting& s) { s.dampingValue = 0.5f; }));
    EXPECT_TRUE(differs([](SwayPhysicsSetting& s) { s.shearStretchScaleCurve.AddKey(0.5f, 2); }));
    EXPECT_TRUE(differs([](SwayPhysicsSetting& s) { s.gravity.z = 1; }));
    EXPECT_TRUE(differs([](SwayPhysicsSetting& s) { s.circumferenceStretch = 2; }));
    EXPECT_TRUE(differs([](SwayPhysicsSetting& s) { s.colliderChoice = ColliderChoice::Head; }));
}

TEST(PhysicsAssets, ShippedLinkersLoadWithSettingsForEveryKeyword) {
    const std::string root = SwayAssets::Root();
    SwayAssets::SetRoot(std::string(PARLORA_SOURCE_DIR) + "/resources");
    engine::LogCapture log;
    for (const char* path : {"Setting/MMD/Low/Low", "Setting/MMD/Medium/Medium", "Setting/MMD/High/High",
                             "Setting/SwayDefaultSettingLinker"}) {
        auto linker = SwayAssets::LoadLinker(path);
        ASSERT_TRUE(linker) << path;
        EXPECT_EQ(SwayAssets::LoadLinker(path), linker) << "read once";
        ASSERT_TRUE(linker->defaultSetting) << path;
        for (const auto& e : linker->settings) EXPECT_TRUE(e.setting) << path;
    }
    auto low = SwayAssets::LoadLinker("Setting/MMD/Low/Low");
    // Different pointers show that the two keys resolve to separate settings rather than both
    // landing on the default.
    EXPECT_NE(low->GetSetting("Head"), low->GetSetting("Hips"));
    EXPECT_LT(low->GetSetting("Other")->dampingValue, 1.0f);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    SwayAssets::SetRoot(root);
}

TEST(PhysicsAssets, BrokenWrongTypeAndEscapingAssetsGiveNothing) {
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("sway-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Setting");
    // Each stream is a temporary, closed at the end of its statement, so the file is fully written
    // before anything loads it.
    std::ofstream(dir / "Setting/Broken.json") << "{\"type\": \"SwaySettingLinker\", ";
    // Well-formed, but of the other asset type: refused as a linker, accepted further down as a
    // setting.
    std::ofstream(dir / "Setting/Wrong.json") << R"({"type": "SwayPhysicsSetting", "dampingValue": 0.5})";
    std::ofstream(dir / "Setting/Partial.json")
        << R"({"type": "SwaySettingLinker", "settings": [{"keyWord": ["hair"], "setting": {"dampingValue": "x",
              "frictionValue": 0.25, "pointRadiuCurve": [[0, 1], [1, 2, 0, 0]]}}, 7]})";
    const std::string root = SwayAssets::Root();
    SwayAssets::SetRoot(dir.string());
    engine::LogCapture log;
    EXPECT_FALSE(SwayAssets::LoadLinker("Setting/Broken"));
    EXPECT_FALSE(SwayAssets::LoadLinker("Setting/Wrong"));
    EXPECT_FALSE(SwayAssets::LoadLinker("Setting/Absent"));
    EXPECT_FALSE(SwayAssets::LoadLinker("../etc/passwd"));
    // Four loads gave nothing but only three errors are logged, so a null result does not always
    // come with an error.
    EXPECT_EQ(log.Count(engine::LogType::Error), 3);
    ASSERT_TRUE(SwayAssets::LoadSetting("Setting/Wrong"));
    EXPECT_EQ(SwayAssets::LoadSetting("Setting/Wrong")->dampingValue, 0.5f);

    auto partial = SwayAssets::LoadLinker("Setting/Partial");
    ASSERT_TRUE(partial);
    // The bare 7 in the array still takes up an entry, one without a setting, so the positions of
    // the entries match the file.
    ASSERT_EQ(partial->settings.size(), 2u);
    const auto& s = *partial->settings[0].setting;
    EXPECT_EQ(s.dampingValue, 0.99f);  // wrong type keeps the default
    EXPECT_EQ(s.frictionValue, 0.25f);
    // Halfway between value 1 at time 0 and value 2 at time 1, hence 1.5. The keys are given with
    // two and with four numbers, and both forms are read.
    EXPECT_EQ(s.pointRadiuCurve.Evaluate(0.5f), 1.5f);
    EXPECT_FALSE(partial->settings[1].setting);
    SwayAssets::SetRoot(root);
    std::filesystem::remove_all(dir);
}
