#include "live/NoticeJson.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Cantrel::Runtime {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Bytes that stand for themselves inside a string: printable ASCII but the quote and backslash.
constexpr auto kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[c] = c != '"' && c != '\\';
    return t;
}();

// True when none of the 8 bytes at p ends a plain run (a quote, a backslash, a control byte or
// a byte of 0x80 and above).
bool PlainWord(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    const std::uint64_t control = (w - kOnes * 0x20) & ~w & kHigh;  // a byte below 0x20
    return ((w & kHigh) | control | hasZero(w ^ (kOnes * '"')) | hasZero(w ^ (kOnes * '\\'))) == 0;
}

bool FitsInteger(std::string_view text) {
    if (text.size() <= 18) return true;  // at most 18 digits always fit

    const char* first = text.data();
    const char* last = first + text.size();
    std::int64_t v = 0;
    if (std::from_chars(first, last, v).ec == std::errc()) return true;
    std::uint64_t u = 0;
    return *first != '-' && std::from_chars(first, last, u).ec == std::errc();
}

}  // namespace

namespace {
// A token buffer kept per thread, so that reading a notice allocates nothing in the common case.
thread_local std::vector<NoticeJson::Token> t_spareTokens;
}  // namespace

NoticeJson::NoticeJson(std::string_view text) : text_(text) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::invalid_argument("notice too large");
    tokens_.swap(t_spareTokens);  // a nested reader finds the spare gone and makes its own
    tokens_.clear();
    tokens_.reserve(48);
    try {
        Parse();
    } catch (...) {
        Release();
        throw;
    }
}

NoticeJson::~NoticeJson() { Release(); }

void NoticeJson::Release() {
    if (tokens_.capacity() > t_spareTokens.capacity()) {
        tokens_.clear();
        tokens_.swap(t_spareTokens);
    }
}

const char* NoticeJson::TypeName(Type type) {
    switch (type) {
        case Type::Object: return "object";
        case Type::Array: return "array";
        case Type::String: return "string";
        case Type::Number: return "number";
        case Type::True:
        case Type::False: return "boolean";
        case Type::Null: return "null";
    }
    return "unknown";
}

void NoticeJson::Fail(const char* what) const {
    throw std::invalid_argument("syntax error at byte " + std::to_string(errorAt_) + ": " + what);
}

void NoticeJson::WrongType(const char* expected, std::uint32_t token) const {
    throw std::invalid_argument(std::string("type must be ") + expected + ", but is " + TypeName(tokens_[token].type));
}

std::uint32_t NoticeJson::ScanString(std::uint32_t i, bool& escaped) const {
    // i is just after the opening quote; returns the index of the closing quote.
    const auto n = std::uint32_t(text_.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
    auto fail = [&](std::uint32_t at, const char* what) {
        const_cast<NoticeJson*>(this)->errorAt_ = at;
        Fail(what);
    };
    auto readHex4 = [&](std::uint32_t at) -> std::uint32_t {
        if (at + 4 > n) fail(at, "short \\u escape");
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = HexValue(char(s[at + k]));
            if (h < 0) fail(at + k, "bad \\u escape");
            v = (v << 4) | std::uint32_t(h);
        }
        return v;
    };
    while (i < n) {
        // Plain ASCII runs first.
        while (i + 8 <= n && PlainWord(s + i)) i += 8;
        while (i < n && kPlain[s[i]]) ++i;
        if (i >= n) break;
        const unsigned char c = s[i];
        if (c == '"') return i;
        if (c < 0x20) fail(i, "control character in string");
        if (c == '\\') {
            escaped = true;
            if (i + 1 >= n) fail(i, "unterminated escape");
            const char e = char(s[i + 1]);
            if (e == 'u') {
                const std::uint32_t cp = readHex4(i + 2);
                i += 6;
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail(i, "lone low surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (i + 1 >= n || s[i] != '\\' || s[i + 1] != 'u') fail(i, "missing low surrogate");
                    const std::uint32_t lo = readHex4(i + 2);
                    if (lo < 0xDC00 || lo > 0xDFFF) fail(i, "bad low surrogate");
                    i += 6;
                }
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') {
                fail(i, "bad escape");
            }
            i += 2;
            continue;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        // UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
        std::uint32_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            fail(i, "invalid UTF-8");
        }
        if (i + len > n) fail(i, "truncated UTF-8");
        if (s[i + 1] < lo || s[i + 1] > hi) fail(i, "invalid UTF-8");
        for (std::uint32_t k = 2; k < len; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) fail(i, "invalid UTF-8");
        }
        i += len;
    }
    fail(i, "unterminated string");
}

std::uint32_t NoticeJson::ScanNumber(std::uint32_t i, bool& integer) const {
    const auto n = std::uint32_t(text_.size());
    auto digit = [&](std::uint32_t k) { return k < n && text_[k] >= '0' && text_[k] <= '9'; };
    auto fail = [&](std::uint32_t at) {
        const_cast<NoticeJson*>(this)->errorAt_ = at;
        Fail("bad number");
    };
    integer = true;
    if (i < n && text_[i] == '-') ++i;
    if (!digit(i)) fail(i);
    if (text_[i] == '0') {
        ++i;
    } else {
        while (digit(i)) ++i;
    }
    if (i < n && text_[i] == '.') {
        integer = false;
        ++i;
        if (!digit(i)) fail(i);
        while (digit(i)) ++i;
    }
    if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
        integer = false;
        ++i;
        if (i < n && (text_[i] == '+' || text_[i] == '-')) ++i;
        if (!digit(i)) fail(i);
        while (digit(i)) ++i;
    }
    return i;
}

void NoticeJson::Parse() {
    const auto n = std::uint32_t(text_.size());
    std::vector<std::uint32_t> open;  // container tokens not yet closed
    std::uint32_t i = 0;
    auto skip = [&] {
        while (i < n && IsSpace(text_[i])) ++i;
    };
    auto fail = [&](const char* what) {
        errorAt_ = i;
        Fail(what);
    };
    auto push = [&](Type t, std::uint32_t start, std::uint32_t end) {
        Token tok;
        tok.type = t;
        tok.start = start;
        tok.end = end;
        tok.next = std::uint32_t(tokens_.size()) + 1;
        tokens_.push_back(tok);
    };
    enum class Want { Value, Key, AfterValue };
    Want want = Want::Value;
    for (;;) {
        skip();
        if (want == Want::Key) {
            if (i >= n || text_[i] != '"') fail("expected a member name");
            bool escaped = false;
            const std::uint32_t close = ScanString(i + 1, escaped);
            push(Type::String, i + 1, close);
            tokens_.back().escaped = escaped;
            i = close + 1;
            skip();
            if (i >= n || text_[i] != ':') fail("expected ':'");
            ++i;
            want = Want::Value;
            continue;
        }
        if (want == Want::AfterValue) {
            if (open.empty()) {
                // A NUL byte ends the input, as nlohmann-json reads it.
                if (i != n && text_[i] != '\0') fail("text after the value");
                return;
            }
            Token& parent = tokens_[open.back()];
            const bool isObject = parent.type == Type::Object;
            if (i < n && text_[i] == ',') {
                ++i;
                want = isObject ? Want::Key : Want::Value;
                continue;
            }
            if (i < n && text_[i] == (isObject ? '}' : ']')) {
                ++i;
                parent.next = std::uint32_t(tokens_.size());
                parent.end = i;
                open.pop_back();
                continue;  // still AfterValue, now for the parent
            }
            fail(isObject ? "expected ',' or '}'" : "expected ',' or ']'");
        }
        // A value.
        if (i >= n) fail("unexpected end");
        const char c = text_[i];
        if (c == '{' || c == '[') {
            push(c == '{' ? Type::Object : Type::Array, i, i);
            open.push_back(std::uint32_t(tokens_.size()) - 1);
            ++i;
            skip();
            const char close = c == '{' ? '}' : ']';
            if (i < n && text_[i] == close) {
                ++i;
                tokens_.back().next = std::uint32_t(tokens_.size());
                tokens_.back().end = i;
                open.pop_back();
                want = Want::AfterValue;
            } else {
                want = c == '{' ? Want::Key : Want::Value;
            }
            continue;
        }
        if (c == '"') {
            bool escaped = false;
            const std::uint32_t close = ScanString(i + 1, escaped);
            push(Type::String, i + 1, close);
            tokens_.back().escaped = escaped;
            i = close + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            bool integer = false;
            const std::uint32_t end = ScanNumber(i, integer);
            push(Type::Number, i, end);
            tokens_.back().integer = integer;
            if (!integer || !FitsInteger(text_.substr(i, end - i))) {
                // A number that becomes a double must stay finite.
                if (!std::isfinite(std::strtod(std::string(text_.substr(i, end - i)).c_str(), nullptr))) {
                    fail("number overflow");
                }
            }
            i = end;
        } else if (text_.substr(i, 4) == "true") {
            push(Type::True, i, i + 4);
            i += 4;
        } else if (text_.substr(i, 5) == "false") {
            push(Type::False, i, i + 5);
            i += 5;
        } else if (text_.substr(i, 4) == "null") {
            push(Type::Null, i, i + 4);
            i += 4;
        } else {
            fail("unexpected character");
        }
        want = Want::AfterValue;
    }
}

std::uint32_t NoticeJson::Find(std::uint32_t object, std::string_view key) const {
    std::uint32_t found = 0;
    ForEachMember(object, [&](std::string_view k, std::uint32_t value) {
        if (k == key) found = value;
    });
    return found;
}

std::string NoticeJson::String(std::uint32_t token) const {
    const Token& t = tokens_[token];
    if (t.type != Type::String) WrongType("string", token);
    if (!t.escaped) return std::string(text_.substr(t.start, t.end - t.start));
    std::string out;
    out.reserve(t.end - t.start);
    for (std::uint32_t i = t.start; i < t.end;) {
        const char c = text_[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        const char e = text_[i + 1];
        switch (e) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto hex4 = [&](std::uint32_t at) {
                    std::uint32_t v = 0;
                    for (int k = 0; k < 4; ++k) v = (v << 4) | std::uint32_t(HexValue(text_[at + k]));
                    return v;
                };
                std::uint32_t cp = hex4(i + 2);
                i += 6;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4(i + 2) - 0xDC00);
                    i += 6;
                }
                AppendUtf8(out, cp);
                continue;
            }
            default: out += e; break;  // " \ /
        }
        i += 2;
    }
    return out;
}

std::int64_t NoticeJson::Int64(std::uint32_t token) const {
    const Token& t = tokens_[token];
    if (t.type == Type::True) return 1;
    if (t.type == Type::False) return 0;
    if (t.type != Type::Number) WrongType("number", token);
    const char* first = text_.data() + t.start;
    const char* last = text_.data() + t.end;
    if (t.integer) {
        std::int64_t v = 0;
        if (std::from_chars(first, last, v).ec == std::errc()) return v;
        std::uint64_t u = 0;
        if (*first != '-' && std::from_chars(first, last, u).ec == std::errc()) return std::int64_t(u);
    }
    const double d = std::strtod(std::string(first, last).c_str(), nullptr);
    if (!(d > -9.2e18 && d < 9.2e18)) return d < 0 ? std::numeric_limits<std::int64_t>::min()
                                                   : std::numeric_limits<std::int64_t>::max();
    return std::int64_t(d);
}

bool NoticeJson::Bool(std::uint32_t token) const {
    const Token& t = tokens_[token];
    if (t.type == Type::True) return true;
    if (t.type == Type::False) return false;
    WrongType("boolean", token);
}

std::vector<std::int64_t> NoticeJson::Int64Array(std::uint32_t token) const {
    if (tokens_[token].type != Type::Array) WrongType("array", token);
    std::vector<std::int64_t> out;
    for (std::uint32_t k = token + 1; k < tokens_[token].next; k = tokens_[k].next) out.push_back(Int64(k));
    return out;
}

void NoticeJson::RequireObject(std::uint32_t token) const {
    if (tokens_[token].type != Type::Object) WrongType("object", token);
}

}  // namespace Cantrel::Runtime
