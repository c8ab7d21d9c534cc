/*
 * Maps C++ structs to and from JSON by means of a compile-time member list. The macros at the end
 * build an overload of engine_json_members that returns a tuple of name and member-pointer pairs,
 * and the templates in detail find it by argument type and walk it. Reading goes from Read through
 * Parse and FromValue to ReadRecord, which calls ReadValue for each member; writing goes from
 * Write through ToValue to WriteValue and ends in Dump. ReadValue and WriteValue choose a branch
 * by type and recurse, so records, vectors, maps and optionals can nest. No state is shared
 * between calls.
 */
#pragma once
// Tolerant JSON records on top of nlohmann-json.
//
//   struct UserData { std::string nickname; int level = 0; };
//   JSON_RECORD(UserData, nickname, level)
//
// Reading fills the members it knows by their exact names, ignores unknown members, leaves
// missing members at their defaults and treats a member of the wrong type as missing; it never
// throws. Writing emits every member in declaration order; strings that were never set are "".
//
// JSON_RECORD goes in the namespace of the record (at global scope for nested records).
// JSON_RECORD_INLINE goes inside the class body and also works for class templates:
//
//   template <class T> struct Page { int page = 0; std::vector<T> list; JSON_RECORD_INLINE(Page, page, list) };
//
// A member whose wire name is not a valid C++ name can be declared by hand:
//   inline auto engine_json_members(const Foo*) {
//       return std::make_tuple(engine::json::Member("class", &Foo::klass));
//   }

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::json {

using Value = nlohmann::ordered_json;

// Ties one wire name to one member. Owner and M stay in the type, so each tuple entry has its own
// type and the member's type is known when it is read or written.
template <class Owner, class M>
struct MemberRef {
    // Not owned: the pointer must outlive every use of the list. The macros pass string literals,
    // which live for the whole program.
    const char* name;
    M Owner::*ptr;
};

// Deduces Owner and M from the member pointer, so neither the macros nor a hand-written list has
// to spell out the member's type.
template <class Owner, class M>
constexpr MemberRef<Owner, M> Member(const char* name, M Owner::*ptr) {
    return {name, ptr};
}

namespace detail {

// True when an engine_json_members overload accepts a const T*. The null pointer only selects the
// overload and is never dereferenced. The overload is found through the namespace of T, which is
// why the macro has to stand there. A derived struct with no list of its own matches its base's
// list through pointer conversion, and then only the base members are read and written.
template <class T>
concept Record = requires { engine_json_members(static_cast<const T*>(nullptr)); };

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
// Matches only maps keyed by std::string, since JSON object keys are strings. A map with another
// key type falls through to the static_assert.
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

// Members of these types carry raw JSON through unchanged, whatever its kind, null included.
template <class T>
inline constexpr bool kIsJsonValue =
    std::is_same_v<T, nlohmann::ordered_json> || std::is_same_v<T, nlohmann::json>;

// Declared ahead because the record functions call these two and are called back by them. The
// lookup would not find them later, as neither Value nor a user's type belongs to this namespace.
template <class T> bool ReadValue(const Value& j, T& out);
template <class T> Value WriteValue(const T& v);

// Fills the listed members in place. The results of the single reads are dropped, so one bad
// member neither stops the others nor is reported to the caller.
template <class T>
void ReadRecord(const Value& j, T& out) {
    std::apply(
        [&](auto... m) {
            (
                [&] {
                    // The lambda gives each member its own scope, so the return below skips just
                    // that member and the fold goes on with the next.
                    auto it = j.find(m.name);
                    if (it == j.end()) return;
                    ReadValue(*it, out.*(m.ptr));  // writes only a value of the right type
                }(),
                ...);
        },
        engine_json_members(static_cast<const T*>(nullptr)));
}

// The comma fold runs left to right and ordered_json keeps insertion order, so the keys come out
// in the order of the member list.
template <class T>
Value WriteRecord(const T& v) {
    Value out = Value::object();
    std::apply([&](auto... m) { ((out[m.name] = WriteValue(v.*(m.ptr))), ...); },
               engine_json_members(static_cast<const T*>(nullptr)));
    return out;
}

template <class I>
bool ReadInteger(const Value& j, I& out) {
    // is_number_integer is also true for unsigned values, so they are excluded here. Read as
    // int64, a value above the signed maximum would turn negative before the range check.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        const auto v = j.get<std::int64_t>();
        if (!std::in_range<I>(v)) return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (!std::in_range<I>(v)) return false;
        out = static_cast<I>(v);
        return true;
    }
    if (j.is_number_float()) {  // 3.0 is still the number 3
        const double d = j.get<double>();
        // A fraction makes the read fail instead of being rounded: 3.5 is refused, 3.0 goes on to
        // the range check. Infinity has to be caught here, since it equals its own truncation.
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        if (d < static_cast<double>(std::numeric_limits<I>::min()) ||
            d > static_cast<double>(std::numeric_limits<I>::max()))
            return false;
        out = static_cast<I>(d);
        return true;
    }
    return false;
}

// A float written with its shortest decimal form (0.6f as 0.6, not 0.6000000238418579).
inline Value WriteFloat(float f) {
    // JSON has no NaN or infinity, so they become null. Reading that null back fails the number
    // test, and the member keeps its default.
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float.
    // Parsing that text as a double yields the double nearest 0.6, which prints as 0.6, while a
    // direct widening would carry the float's rounding error into the output. The shortest form
    // fits well within 32 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// Returns false when the JSON kind does not suit T, and out then keeps its value. The branch order
// matters: bool counts as an integral type, so it must be tested before the integral branch.
template <class T>
bool ReadValue(const Value& j, T& out) {
    if constexpr (kIsJsonValue<T>) {
        out = j;
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        // Enums travel as their underlying number. Only the range of that type is checked, so a
        // number that matches no enumerator is accepted too, and code that switches on the value
        // must expect it.
        std::underlying_type_t<T> raw{};
        if (!ReadInteger(j, raw)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        // Integers are accepted as well, so 2 fills a float member with 2.0.
        out = static_cast<T>(j.get<double>());
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (IsOptional<T>::value) {
        // Null is a valid value here and clears the optional; a value of the wrong kind returns
        // false and leaves it as it was.
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type v{};
        if (!ReadValue(j, v)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        // Built aside and then moved in, so the array replaces the old contents instead of adding
        // to them.
        T result;
        result.reserve(j.size());
        for (const auto& e : j) {
            typename T::value_type v{};
            // The slot is kept so that the later indices still line up: [1, "x", 3] read as ints
            // gives 1, 0, 3.
            ReadValue(e, v);  // an element of the wrong type keeps its default
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return false;
        T result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type v{};
            // Unlike in a vector, an entry of the wrong type is dropped, as no position has to be
            // kept: {"a": 1, "b": "x"} read as ints gives only "a".
            if (ReadValue(it.value(), v)) result.emplace(it.key(), std::move(v));
        }
        out = std::move(result);
        return true;
    } else if constexpr (Record<T>) {
        if (!j.is_object()) return false;
        // A nested record is filled in place, so its missing members keep what the outer record's
        // defaults gave them. The read counts as successful even if no member matched.
        ReadRecord(j, out);
        return true;
    } else {
        // The condition depends on T, so it fails only when this branch is really instantiated; a
        // plain false could be rejected without any use.
        static_assert(sizeof(T) == 0, "type has no JSON_RECORD");
    }
}

// Mirrors the branches of ReadValue, with float tested before the other floating types so that it
// gets the shortest decimal form.
template <class T>
Value WriteValue(const T& v) {
    if constexpr (kIsJsonValue<T>) {
        return Value(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v)) return nullptr;
        return static_cast<double>(v);
    } else if constexpr (std::is_integral_v<T>) {
        return v;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (IsOptional<T>::value) {
        if (v) return WriteValue(*v);
        // An unset optional string is written as "", and reading that back gives an optional that
        // is set and holds an empty string. Other unset optionals are written as null and read
        // back as unset.
        if constexpr (std::is_same_v<typename T::value_type, std::string>) return "";
        else return nullptr;
    } else if constexpr (IsVector<T>::value) {
        Value out = Value::array();
        for (const auto& e : v) out.push_back(WriteValue(e));
        return out;
    } else if constexpr (IsStringMap<T>::value) {
        Value out = Value::object();
        // std::map iterates in key order, so these keys come out sorted, not in the order they
        // were read.
        for (const auto& [k, e] : v) out[k] = WriteValue(e);
        return out;
    } else if constexpr (Record<T>) {
        return WriteRecord(v);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON_RECORD");
    }
}

}  // namespace detail

// Parses text; nullopt when it is not JSON. Never throws.
inline std::optional<Value> Parse(std::string_view text) {
    // The null is the absent parser callback, and false turns exceptions off, so bad input comes
    // back as a discarded value. The text null is valid JSON and gives a null Value, not nullopt.
    Value v = Value::parse(text.begin(), text.end(), nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

// Reads a record from a parsed value; nullopt unless the value is an object.
template <class T>
std::optional<T> FromValue(const Value& v) {
    if (!v.is_object()) return std::nullopt;
    // Value-initialised so that members missing from the JSON hold their declared defaults, or
    // zero. T must therefore be default constructible.
    T out{};
    detail::ReadRecord(v, out);
    return out;
}

// Reads a record from text. Empty text, broken JSON and a top level that is not an object all
// give nullopt: an unparsable reply is a failure, never an empty record.
template <class T>
std::optional<T> Read(std::string_view text) {
    auto v = Parse(text);
    if (!v) return std::nullopt;
    // Broken text and a wrong top level look the same to the caller. "{}" does succeed and gives a
    // record of defaults.
    return FromValue<T>(*v);
}

// Takes any type WriteValue handles, such as a vector of records, while Read and FromValue work
// only for records.
template <class T>
Value ToValue(const T& v) {
    return detail::WriteValue(v);
}

// Compact text; invalid UTF-8 in strings is replaced rather than thrown on.
inline std::string Dump(const Value& v) {
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

template <class T>
std::string Write(const T& v) {
    return Dump(ToValue(v));
}

}  // namespace engine::json

// Argument-list mapping for the record macros (up to 64 members).
#define ENGINE_JSON_EXPAND(x) x
// Yields its 65th argument. The caller passes the member names followed by F64 down to F1, so each
// name pushes the list one place to the right: with three names, the 65th argument is F3.
#define ENGINE_JSON_GET_MACRO(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17,  \
                              _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32,   \
                              _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47,   \
                              _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62,   \
                              _63, _64, NAME, ...)                                                         \
    NAME
// The wire name is the member's own spelling. The leading :: lets the macro expand inside any
// namespace. T must be a single macro argument, so a type with a comma in it cannot be passed
// directly.
#define ENGINE_JSON_M(T, m) ::engine::json::Member(#m, &T::m)
#define ENGINE_JSON_F1(T, m) ENGINE_JSON_M(T, m)
// Emits one member and hands the rest to the next lower step, down to F1. Each count needs its own
// macro, because a macro is not expanded again inside its own expansion. ENGINE_JSON_EXPAND adds a
// scan for preprocessors that pass __VA_ARGS__ on as one argument.
#define ENGINE_JSON_F2(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F1(T, __VA_ARGS__))
#define ENGINE_JSON_F3(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F2(T, __VA_ARGS__))
#define ENGINE_JSON_F4(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F3(T, __VA_ARGS__))
#define ENGINE_JSON_F5(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F4(T, __VA_ARGS__))
#define ENGINE_JSON_F6(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F5(T, __VA_ARGS__))
#define ENGINE_JSON_F7(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F6(T, __VA_ARGS__))
#define ENGINE_JSON_F8(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F7(T, __VA_ARGS__))
#define ENGINE_JSON_F9(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F8(T, __VA_ARGS__))
#define ENGINE_JSON_F10(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F9(T, __VA_ARGS__))
#define ENGINE_JSON_F11(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F10(T, __VA_ARGS__))
#define ENGINE_JSON_F12(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F11(T, __VA_ARGS__))
#define ENGINE_JSON_F13(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F12(T, __VA_ARGS__))
#define ENGINE_JSON_F14(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F13(T, __VA_ARGS__))
#define ENGINE_JSON_F15(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F14(T, __VA_ARGS__))
#define ENGINE_JSON_F16(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F15(T, __VA_ARGS__))
#define ENGINE_JSON_F17(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F16(T, __VA_ARGS__))
#define ENGINE_JSON_F18(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F17(T, __VA_ARGS__))
#define ENGINE_JSON_F19(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F18(T, __VA_ARGS__))
#define ENGINE_JSON_F20(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F19(T, __VA_ARGS__))
#define ENGINE_JSON_F21(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F20(T, __VA_ARGS__))
#define ENGINE_JSON_F22(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F21(T, __VA_ARGS__))
#define ENGINE_JSON_F23(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F22(T, __VA_ARGS__))
#define ENGINE_JSON_F24(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F23(T, __VA_ARGS__))
#define ENGINE_JSON_F25(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F24(T, __VA_ARGS__))
#define ENGINE_JSON_F26(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F25(T, __VA_ARGS__))
#define ENGINE_JSON_F27(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F26(T, __VA_ARGS__))
#define ENGINE_JSON_F28(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F27(T, __VA_ARGS__))
#define ENGINE_JSON_F29(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F28(T, __VA_ARGS__))
#define ENGINE_JSON_F30(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F29(T, __VA_ARGS__))
#define ENGINE_JSON_F31(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F30(T, __VA_ARGS__))
#define ENGINE_JSON_F32(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F31(T, __VA_ARGS__))
#define ENGINE_JSON_F33(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F32(T, __VA_ARGS__))
#define ENGINE_JSON_F34(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F33(T, __VA_ARGS__))
#define ENGINE_JSON_F35(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F34(T, __VA_ARGS__))
#define ENGINE_JSON_F36(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F35(T, __VA_ARGS__))
#define ENGINE_JSON_F37(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F36(T, __VA_ARGS__))
#define ENGINE_JSON_F38(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F37(T, __VA_ARGS__))
#define ENGINE_JSON_F39(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F38(T, __VA_ARGS__))
#define ENGINE_JSON_F40(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F39(T, __VA_ARGS__))
#define ENGINE_JSON_F41(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F40(T, __VA_ARGS__))
#define ENGINE_JSON_F42(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F41(T, __VA_ARGS__))
#define ENGINE_JSON_F43(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F42(T, __VA_ARGS__))
#define ENGINE_JSON_F44(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F43(T, __VA_ARGS__))
#define ENGINE_JSON_F45(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F44(T, __VA_ARGS__))
#define ENGINE_JSON_F46(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F45(T, __VA_ARGS__))
#define ENGINE_JSON_F47(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F46(T, __VA_ARGS__))
#define ENGINE_JSON_F48(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F47(T, __VA_ARGS__))
#define ENGINE_JSON_F49(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F48(T, __VA_ARGS__))
#define ENGINE_JSON_F50(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F49(T, __VA_ARGS__))
#define ENGINE_JSON_F51(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F50(T, __VA_ARGS__))
#define ENGINE_JSON_F52(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F51(T, __VA_ARGS__))
#define ENGINE_JSON_F53(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F52(T, __VA_ARGS__))
#define ENGINE_JSON_F54(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F53(T, __VA_ARGS__))
#define ENGINE_JSON_F55(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F54(T, __VA_ARGS__))
#define ENGINE_JSON_F56(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F55(T, __VA_ARGS__))
#define ENGINE_JSON_F57(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F56(T, __VA_ARGS__))
#define ENGINE_JSON_F58(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F57(T, __VA_ARGS__))
#define ENGINE_JSON_F59(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F58(T, __VA_ARGS__))
#define ENGINE_JSON_F60(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F59(T, __VA_ARGS__))
#define ENGINE_JSON_F61(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F60(T, __VA_ARGS__))
#define ENGINE_JSON_F62(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F61(T, __VA_ARGS__))
#define ENGINE_JSON_F63(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F62(T, __VA_ARGS__))
#define ENGINE_JSON_F64(T, m, ...) ENGINE_JSON_M(T, m), ENGINE_JSON_EXPAND(ENGINE_JSON_F63(T, __VA_ARGS__))
// Picks the step that fits the number of names and applies it to T and those names. Raising the
// limit takes a new F macro, another numbered parameter in ENGINE_JSON_GET_MACRO and a new first
// entry in this list; the descending order must hold or the count and the step no longer agree.
#define ENGINE_JSON_MEMBERS(T, ...)                                                                         \
    ENGINE_JSON_EXPAND(ENGINE_JSON_GET_MACRO(                                                               \
        __VA_ARGS__, ENGINE_JSON_F64, ENGINE_JSON_F63, ENGINE_JSON_F62, ENGINE_JSON_F61, ENGINE_JSON_F60,    \
        ENGINE_JSON_F59, ENGINE_JSON_F58, ENGINE_JSON_F57, ENGINE_JSON_F56, ENGINE_JSON_F55, ENGINE_JSON_F54, \
        ENGINE_JSON_F53, ENGINE_JSON_F52, ENGINE_JSON_F51, ENGINE_JSON_F50, ENGINE_JSON_F49, ENGINE_JSON_F48, \
        ENGINE_JSON_F47, ENGINE_JSON_F46, ENGINE_JSON_F45, ENGINE_JSON_F44, ENGINE_JSON_F43, ENGINE_JSON_F42, \
        ENGINE_JSON_F41, ENGINE_JSON_F40, ENGINE_JSON_F39, ENGINE_JSON_F38, ENGINE_JSON_F37, ENGINE_JSON_F36, \
        ENGINE_JSON_F35, ENGINE_JSON_F34, ENGINE_JSON_F33, ENGINE_JSON_F32, ENGINE_JSON_F31, ENGINE_JSON_F30, \
        ENGINE_JSON_F29, ENGINE_JSON_F28, ENGINE_JSON_F27, ENGINE_JSON_F26, ENGINE_JSON_F25, ENGINE_JSON_F24, \
        ENGINE_JSON_F23, ENGINE_JSON_F22, ENGINE_JSON_F21, ENGINE_JSON_F20, ENGINE_JSON_F19, ENGINE_JSON_F18, \
        ENGINE_JSON_F17, ENGINE_JSON_F16, ENGINE_JSON_F15, ENGINE_JSON_F14, ENGINE_JSON_F13, ENGINE_JSON_F12, \
        ENGINE_JSON_F11, ENGINE_JSON_F10, ENGINE_JSON_F9, ENGINE_JSON_F8, ENGINE_JSON_F7, ENGINE_JSON_F6,     \
        ENGINE_JSON_F5, ENGINE_JSON_F4, ENGINE_JSON_F3, ENGINE_JSON_F2, ENGINE_JSON_F1)(T, __VA_ARGS__))

// Declares the members of a record, in wire order, at namespace scope.
#define JSON_RECORD(Type, ...)                                               \
    [[maybe_unused]] inline auto engine_json_members(const Type*) {          \
        return std::make_tuple(ENGINE_JSON_MEMBERS(Type, __VA_ARGS__));      \
    }

// The same, inside the class body (nested records, class templates).
#define JSON_RECORD_INLINE(Type, ...)                                        \
    friend auto engine_json_members(const Type*) {                           \
        return std::make_tuple(ENGINE_JSON_MEMBERS(Type, __VA_ARGS__));      \
    }
