#include <gtest/gtest.h>

#include "engine/TextEncoding.h"

using engine::TextEncoding;

namespace {
std::vector<std::uint8_t> B(std::initializer_list<int> v) { return {v.begin(), v.end()}; }
std::string Decode(const TextEncoding& e, std::vector<std::uint8_t> b) { return e.GetString(b); }
}  // namespace

TEST(TextEncoding, ShiftJis) {
    const TextEncoding& sjis = TextEncoding::GetEncoding(932);
    // "センター" and the CP932 extras: the wave dash and a backslash kept as a backslash.
    EXPECT_EQ(Decode(sjis, B({0x83, 0x5A, 0x83, 0x93, 0x83, 0x5E, 0x81, 0x5B})), "センター");
    EXPECT_EQ(Decode(sjis, B({0x81, 0x60, 0x5C})), "～\\");
    EXPECT_EQ(Decode(sjis, B({0xB1, 0xB2})), "ｱｲ");  // half-width katakana
    // Undecodable bytes become "?": a lone lead byte at the end, and a byte with no mapping.
    EXPECT_EQ(Decode(sjis, B({'a', 0x83})), "a?");
    EXPECT_EQ(Decode(sjis, B({0xA0, 'b'})), "?b");
    auto bytes = sjis.GetBytes("左ひざ");
    EXPECT_EQ(Decode(sjis, bytes), "左ひざ");
    EXPECT_EQ(sjis.GetBytes("a\U0001F600b"), B({'a', '?', 'b'}));  // not in the code page
}

TEST(TextEncoding, Gbk) {
    const TextEncoding& gbk = TextEncoding::GetEncoding(936);
    EXPECT_EQ(Decode(gbk, B({0xC4, 0xE3, 0xBA, 0xC3})), "你好");
    EXPECT_EQ(Decode(gbk, gbk.GetBytes("模型.pmx")), "模型.pmx");
}

TEST(TextEncoding, Utf16AndUtf8) {
    const TextEncoding& u16 = TextEncoding::Unicode();
    EXPECT_EQ(Decode(u16, B({0xBB, 0x30, 0xF3, 0x30})), "セン");
    EXPECT_EQ(Decode(u16, B({0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE})), "A\U0001F600");  // a surrogate pair
    EXPECT_EQ(Decode(u16, B({0x00, 0xD8, 0x41, 0x00})), "\uFFFDA");                   // unpaired
    EXPECT_EQ(Decode(u16, B({0x41, 0x00, 0x42})), "A\uFFFD");                         // odd length
    EXPECT_EQ(Decode(u16, u16.GetBytes("初音ミク")), "初音ミク");
    const TextEncoding& u8 = TextEncoding::UTF8();
    EXPECT_EQ(Decode(u8, B({'a', 0xC3, 0x28})), "a\uFFFD(");
    EXPECT_EQ(Decode(u8, B({0xE3, 0x81, 0x82})), "あ");
    EXPECT_THROW(TextEncoding::GetEncoding(1252), std::invalid_argument);
}
