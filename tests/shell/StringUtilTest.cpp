/*
 * Runs the shell's string helpers over small tables of inputs: extension tests, phone number
 * checks with masking, emptiness, and the removal of emotion tags from text. Expected values stand
 * beside the inputs, and the loops stream the input into the failure text so that a failing row
 * names itself.
 */
#include "shell/StringUtil.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"

TEST(StringUtil, ExtensionTestsIgnoreCaseOnTheLastSegmentOnly) {
    struct Case { const char* path; const char* ext; bool expected; };
    const Case cases[] = {
        {"/sdcard/models/model.PMX", ".pmx", true},
        {"model.pmx", ".PMX", true},
        {"/sdcard/models/model.", ".pmx", false},  // ends with a dot: no extension
        {"/sdcard/models/model", ".pmx", false},
        {"/sdcard/a.pmx/model", ".pmx", false},    // the dot is in a folder name
        {"archive.tar.gz", ".gz", true},
        {"", ".pmx", false},
        {"voice.mp3x", ".mp3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StringUtil::isExtension(c.path, c.ext), c.expected) << c.path << " " << c.ext;
    EXPECT_TRUE(StringUtil::isMusicExtension("song.WAV"));
    EXPECT_TRUE(StringUtil::isMusicExtension("a/b/voice.Mp3"));
    EXPECT_FALSE(StringUtil::isMusicExtension("voice.ogg"));
}

TEST(StringUtil, PhoneNumbersAreTestedAndMasked) {
    struct Case { const char* number; bool isPhone; const char* masked; };
    // Masking keeps the first three and last four digits, so 13812345678 becomes 138, four stars
    // and 5678. Whatever fails the phone test must come back unchanged.
    const Case cases[] = {
        {"13812345678", true, "138****5678"},
        {"23812345678", false, "23812345678"},    // does not begin with 1
        {"1381234567", false, "1381234567"},      // ten digits
        {"138123456789", false, "138123456789"},  // twelve digits
        {"1381234567a", false, "1381234567a"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringUtil::IsChinaPhoneNumber(c.number), c.isPhone) << c.number;
        EXPECT_EQ(StringUtil::protectPhoneNumber(c.number), c.masked) << c.number;
    }
    EXPECT_TRUE(StringUtil::isEmpty(""));
    // Blanks count as content, so isEmpty must not trim.
    EXPECT_FALSE(StringUtil::isEmpty("  "));
}

TEST(StringUtil, RemoveEmoTextStripsEveryTagAndLogsBeforeAndAfter) {
    engine::LogCapture log;
    EXPECT_EQ(StringUtil::removeEmoText("(开心)你好(开心)呀(爱意)"), "你好呀");
    // The whole log is compared, so the call above may write exactly these two lines.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"removeEmoText before:(开心)你好(开心)呀(爱意)", "removeEmoText after:你好呀"}));
    // Covers the five tag names that the first string lacks.
    EXPECT_EQ(StringUtil::removeEmoText("(平和)(生气)(伤心)(害羞)(疑惑)好"), "好");
    // Full-width parentheses are not tags.
    EXPECT_EQ(StringUtil::removeEmoText("（开心）好"), "（开心）好");
}
