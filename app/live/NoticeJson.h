#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Cantrel::Runtime {

// A fast, strict JSON reader for live notices: one pass checks the whole text (RFC 8259 syntax,
// UTF-8, escapes; what nlohmann-json accepts, it accepts) and records a flat token list, from
// which the notice records are read without building a document. Errors throw
// std::invalid_argument ("syntax error ..." for bad text, "type must be ..." for a member of the
// wrong type).
class NoticeJson {
public:
    enum class Type : std::uint8_t { Object, Array, String, Number, True, False, Null };

    struct Token {
        Type type;
        bool escaped = false;   // a string with escapes
        bool integer = false;   // a number without fraction or exponent
        std::uint32_t start = 0, end = 0;  // the text of a string (without quotes) or scalar
        std::uint32_t next = 0;            // the token after this one's subtree
    };

    explicit NoticeJson(std::string_view text);
    ~NoticeJson();
    NoticeJson(const NoticeJson&) = delete;
    NoticeJson& operator=(const NoticeJson&) = delete;

    std::string_view text() const { return text_; }
    const Token& operator[](std::uint32_t i) const { return tokens_[i]; }
    std::uint32_t size() const { return std::uint32_t(tokens_.size()); }

    // The value token of member `key` of object token `object`; 0 when absent (the root is
    // token 0 and never a member). The last of equal keys wins.
    std::uint32_t Find(std::uint32_t object, std::string_view key) const;

    // Calls f(keyText, valueToken) for each member of an object token, in order.
    template <class F>
    void ForEachMember(std::uint32_t object, F&& f) const {
        for (std::uint32_t k = object + 1; k < tokens_[object].next; k = tokens_[k + 1].next) {
            const Token& key = tokens_[k];
            if (key.escaped) {
                const std::string unescaped = String(k);
                f(std::string_view(unescaped), k + 1);
            } else {
                f(text_.substr(key.start, key.end - key.start), k + 1);
            }
        }
    }

    std::string String(std::uint32_t token) const;   // a string token, unescaped
    std::int64_t Int64(std::uint32_t token) const;   // a number (truncated) or a boolean
    bool Bool(std::uint32_t token) const;
    std::vector<std::int64_t> Int64Array(std::uint32_t token) const;
    void RequireObject(std::uint32_t token) const;

    static const char* TypeName(Type type);

private:
    void Release();
    [[noreturn]] void Fail(const char* what) const;
    [[noreturn]] void WrongType(const char* expected, std::uint32_t token) const;
    void Parse();
    std::uint32_t ScanString(std::uint32_t i, bool& escaped) const;
    std::uint32_t ScanNumber(std::uint32_t i, bool& integer) const;

    std::string_view text_;
    std::vector<Token> tokens_;
    std::uint32_t errorAt_ = 0;
};

}  // namespace Cantrel::Runtime
