/*
 * Reads JSON text into plain structs and writes them back. JSON_RECORD names the members to map,
 * Read returns an optional record, and Write emits the members in declaration order. Reading is
 * lenient about single members, which fall back to their defaults, but strict about the text as a
 * whole, which must parse and hold an object.
 */
#include <engine/Json.h>

#include <gtest/gtest.h>

namespace {

struct Inner {
    std::string name;
    int emo = 0;
};
JSON_RECORD(Inner, name, emo)

enum class Kind { A = 0, B = 2 };

// Has a member of each kind the tests map. The defaults of code and volume are not zero, so a
// member left alone can be told from one that was read as zero.
struct Sample {
    std::string zeta;  // declared first: written first, whatever the alphabet says
    int code = 7;
    long long big = 0;
    float volume = 0.5f;
    double ratio = 0;
    bool flag = false;
    Kind kind = Kind::A;
    std::vector<int> ids;
    std::vector<Inner> items;
    Inner inner;
    std::optional<std::string> note;
    std::optional<Inner> extra;
    std::map<std::string, int> counts;
    engine::json::Value raw;
};
JSON_RECORD(Sample, zeta, code, big, volume, ratio, flag, kind, ids, items, inner, note, extra, counts, raw)

template <class T>
struct Envelope {
    int code = 0;
    std::string message;
    T data{};
    // The inline form stands inside the struct, which lets it serve a class template for any T.
    JSON_RECORD_INLINE(Envelope, code, message, data)
};

}  // namespace

using engine::json::Read;
using engine::json::Write;

TEST(Json, ReadsKnownMembersAndIgnoresUnknownOnes) {
    auto s = Read<Sample>(R"({"unknown":{"deep":[1,2]},"code":200,"zeta":"z","big":9007199254740993,
        "volume":0.25,"ratio":1.5,"flag":true,"kind":2,"ids":[1,2,3],"items":[{"name":"a","emo":10,"x":1}],
        "inner":{"name":"n"},"note":"hi","extra":{"emo":5},"counts":{"a":1,"b":"x"},"raw":{"k":[true]}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->code, 200);
    EXPECT_EQ(s->zeta, "z");
    // This is 2^53 + 1, which a double cannot hold, so it only survives if it is read as an
    // integer.
    EXPECT_EQ(s->big, 9007199254740993LL);
    EXPECT_FLOAT_EQ(s->volume, 0.25f);
    EXPECT_DOUBLE_EQ(s->ratio, 1.5);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->kind, Kind::B);
    EXPECT_EQ(s->ids, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(s->items.size(), 1u);
    EXPECT_EQ(s->items[0].name, "a");
    EXPECT_EQ(s->items[0].emo, 10);
    EXPECT_EQ(s->inner.name, "n");
    EXPECT_EQ(s->inner.emo, 0);
    EXPECT_EQ(s->note, "hi");
    ASSERT_TRUE(s->extra);
    EXPECT_EQ(s->extra->emo, 5);
    // The entry "b" has a string where an int belongs and is left out of the map.
    EXPECT_EQ(s->counts, (std::map<std::string, int>{{"a", 1}}));
    EXPECT_EQ(s->raw["k"][0], true);
}

TEST(Json, MissingMembersKeepTheirDefaults) {
    auto s = Read<Sample>("{}");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->code, 7);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_EQ(s->zeta, "");
    EXPECT_TRUE(s->ids.empty());
    EXPECT_FALSE(s->note);
    EXPECT_FALSE(s->extra);
}

// A member of the wrong type reads as missing: the default stays and nothing throws.
TEST(Json, WrongTypesReadAsMissing) {
    // Strings, booleans, null and containers are not converted. 2.5 has a fraction and 99999999999
    // does not fit an int, so they are refused rather than rounded or cut.
    const char* cases[] = {
        R"({"code":"200"})", R"({"code":2.5})", R"({"code":true})", R"({"code":null})",
        R"({"code":99999999999})", R"({"code":{}})", R"({"code":[200]})",
    };
    for (const char* text : cases) {
        auto s = Read<Sample>(text);
        ASSERT_TRUE(s) << text;
        EXPECT_EQ(s->code, 7) << text;
    }
    auto s = Read<Sample>(R"({"zeta":5,"volume":"x","flag":1,"ids":{"a":1},"inner":"text",
        "items":[5,{"name":7,"emo":3}],"note":[],"extra":3})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->zeta, "");
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    // The number 1 does not read as true.
    EXPECT_FALSE(s->flag);
    EXPECT_TRUE(s->ids.empty());
    EXPECT_EQ(s->inner.name, "");
    ASSERT_EQ(s->items.size(), 2u);  // an element of the wrong type keeps its place with defaults
    EXPECT_EQ(s->items[0].emo, 0);
    // Only the bad member falls back; emo beside it is still read.
    EXPECT_EQ(s->items[1].name, "");
    EXPECT_EQ(s->items[1].emo, 3);
    EXPECT_FALSE(s->note);
    EXPECT_FALSE(s->extra);
}

TEST(Json, IntegralFloatsReadAsIntegers) {
    // A number in float notation is accepted for an integer member when its value is whole: -3e2
    // is -300.
    auto s = Read<Sample>(R"({"code":200.0,"big":-3e2})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->code, 200);
    EXPECT_EQ(s->big, -300);
}

// An unparsable text is a failure, never an empty record.
TEST(Json, UnparsableTextsGiveNoRecord) {
    // Some of these are valid JSON, such as 42 or [], but a record needs an object at the top.
    // Text after the closing brace also fails the whole read.
    const char* cases[] = {"", "   ", "not json", "{\"code\":", "[1,2]", "[]", "42", "\"s\"", "null",
                           "{} trailing"};
    for (const char* text : cases) EXPECT_FALSE(Read<Sample>(text)) << text;
}

TEST(Json, WritesEveryMemberInDeclarationOrder) {
    Sample s;
    // The two empty optionals differ: the string is written as "" and the record as null. Enums
    // are written as their number.
    EXPECT_EQ(Write(s),
              R"({"zeta":"","code":7,"big":0,"volume":0.5,"ratio":0.0,"flag":false,"kind":0,"ids":[],)"
              R"("items":[],"inner":{"name":"","emo":0},"note":"","extra":null,"counts":{},"raw":null})");
}

TEST(Json, WritesValuesAndRoundTrips) {
    Sample s;
    // The bytes are the UTF-8 form of the two characters expected below. They are written as they
    // are, while quotes and the newline are escaped.
    s.zeta = "\xE4\xBD\xA0\xE5\xA5\xBD \"q\"\n";
    s.volume = 0.6f;
    s.kind = Kind::B;
    s.ids = {3, -1};
    s.items = {{"x", 10}};
    s.note = "n";
    s.extra = Inner{"e", 1};
    const std::string text = Write(s);
    // The float is written in its short form, not with the extra digits that widening 0.6f to
    // double would show.
    EXPECT_NE(text.find(R"("volume":0.6,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("zeta":"你好 \"q\"\n")"), std::string::npos) << text;
    auto back = Read<Sample>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->zeta, s.zeta);
    EXPECT_FLOAT_EQ(back->volume, 0.6f);
    EXPECT_EQ(back->kind, Kind::B);
    EXPECT_EQ(back->ids, s.ids);
    EXPECT_EQ(back->items[0].name, "x");
    EXPECT_EQ(back->extra->name, "e");
    // Writing the record that was read back gives the same text again.
    EXPECT_EQ(Write(*back), text);
}

TEST(Json, InvalidUtf8IsReplacedNotThrown) {
    // The bytes FF and FE never occur in valid UTF-8. The output must still be text that Read
    // accepts.
    Inner i{"bad \xFF\xFE", 1};
    std::string text;
    EXPECT_NO_THROW(text = Write(i));
    EXPECT_TRUE(Read<Inner>(text));
}

TEST(Json, TemplateRecordsWithTypedData) {
    auto e = Read<Envelope<std::vector<Inner>>>(R"({"code":200,"message":"ok","data":[{"name":"a"}]})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 200);
    ASSERT_EQ(e->data.size(), 1u);
    EXPECT_EQ(e->data[0].name, "a");
    EXPECT_EQ(Write(Envelope<Inner>{}), R"({"code":0,"message":"","data":{"name":"","emo":0}})");
}
