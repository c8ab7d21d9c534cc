/*
 * Converts between UTF-8 strings and bytes in UTF-8, UTF-16LE or the code pages 932 and 936. The
 * Unicode forms are handled by hand on top of Utf8SequenceLength, the one judge of valid UTF-8,
 * while the code pages go through iconv with a converter cached per thread. Bad input doesn't
 * raise an error: it is replaced and decoding goes on. Exceptions come only from an unsupported
 * code page or an iconv without the converter.
 */
#include "engine/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Writes cp without checking it, so callers must not pass surrogates or values above 0x10FFFF.
// U+20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length (1..4) of the valid UTF-8 sequence at p, or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(const std::uint8_t* p, std::size_t left, std::uint32_t* cp) {
    std::uint8_t b = p[0];
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    std::size_t n;
    std::uint32_t value, min;
    // C0 and C1 could only start overlong forms, and F5 and up would exceed 0x10FFFF, so neither
    // counts as a lead byte.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, value = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, value = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, value = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a cut-off sequence.
    if (left < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to the
    // surrogate D800 and is refused as well.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *cp = value;
    return n;
}

std::string DecodeUtf8(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        std::uint32_t cp;
        std::size_t n = Utf8SequenceLength(data + i, size - i, &cp);
        if (n == 0) {
            AppendUtf8(out, kReplacement);
            // Skipping just one byte keeps valid text after a bad one: 41 FF 42 gives A, the
            // replacement, B.
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(data + i), n);
            i += n;
        }
    }
    return out;
}

std::string DecodeUtf16LE(const std::uint8_t* data, std::size_t size) {
    std::string out;
    // A two-byte unit needs at most three bytes in UTF-8, hence one and a half times the size.
    out.reserve(size + size / 2);
    std::size_t i = 0;
    while (i + 1 < size) {
        std::uint32_t u = data[i] | (data[i + 1] << 8);
        i += 2;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < size) {
                std::uint32_t low = data[i] | (data[i + 1] << 8);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            // Only the unpaired high half is replaced; the unit after it has not been consumed and
            // is read normally on the next pass.
            AppendUtf8(out, kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    if (i < size) AppendUtf8(out, kReplacement);  // a lone last byte
    return out;
}

std::vector<std::uint8_t> EncodeUtf16LE(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size() * 2);
    auto put = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp;
        std::size_t n = Utf8SequenceLength(p + i, utf8.size() - i, &cp);
        if (n == 0) {
            cp = kReplacement;
            n = 1;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // The reverse of the decoder's pairing: 0x1F600 - 0x10000 = 0xF600, which splits into
            // D83D and DE00.
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            // One unit is enough, and it can't be a surrogate, since Utf8SequenceLength refuses
            // those.
            put(cp);
        }
    }
    return out;
}

// True for empty input as well. The code page paths use it to copy such bytes as they are, without
// touching iconv.
bool AllAscii(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] >= 0x80) return false;
    return true;
}

// Anything but 932 maps to CP936, which relies on GetEncoding creating no other code page.
const char* IconvName(int codePage) { return codePage == 932 ? "CP932" : "CP936"; }

// iconv_open reports failure with this value, not with null, so it also serves as the "not opened"
// mark.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// iconv handles must not be shared between threads: one per thread, code page and direction.
struct Converter {
    iconv_t handle = kNoConverter;
    ~Converter() {
        if (handle != kNoConverter) iconv_close(handle);
    }
};

iconv_t GetConverter(int codePage, bool toUtf8) {
    thread_local Converter converters[2][2];
    Converter& c = converters[codePage == 932 ? 0 : 1][toUtf8 ? 0 : 1];
    if (c.handle == kNoConverter) {
        // iconv_open takes the target encoding first. A failed open leaves the slot unopened, so
        // the next call tries again.
        c.handle = toUtf8 ? iconv_open("UTF-8", IconvName(codePage))
                          : iconv_open(IconvName(codePage), "UTF-8");
        if (c.handle == kNoConverter)
            throw std::runtime_error(std::string("iconv has no converter for ") + IconvName(codePage));
    }
    iconv(c.handle, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    return c.handle;
}

// Runs iconv over the input; where it cannot convert, it writes `replacement` and skips one input
// unit (a byte, or one UTF-8 character when encoding).
std::string RunIconv(iconv_t cd, const std::uint8_t* data, std::size_t size, bool inputIsUtf8,
                     std::string_view replacement = "?") {
    // Only a first guess; the buffer doubles whenever iconv reports E2BIG.
    std::string out(size * 2 + 16, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
    std::size_t inLeft = size;
    std::size_t used = 0;
    while (inLeft > 0) {
        // Recomputed on each pass, because a resize may move the buffer.
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            // iconv has already advanced in and inLeft past what it converted, so the retry
            // resumes there.
            continue;
        }
        // EILSEQ (not convertible) or EINVAL (an incomplete sequence at the end).
        if (used + replacement.size() > out.size()) out.resize(out.size() * 2 + replacement.size());
        out.replace(used, replacement.size(), replacement);
        used += replacement.size();
        std::size_t skip = 1;
        if (inputIsUtf8) {
            std::uint32_t cp;
            // Skipping the whole character yields one replacement for it; going byte by byte would
            // give several.
            skip = Utf8SequenceLength(reinterpret_cast<const std::uint8_t*>(in), inLeft, &cp);
            if (skip == 0) skip = 1;
        }
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    for (;;) {  // flush any shift state
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t r = iconv(cd, nullptr, nullptr, &dst, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
        out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
}

}  // namespace

const TextEncoding& TextEncoding::UTF8() {
    static const TextEncoding e(Kind::Utf8, 65001);
    return e;
}

const TextEncoding& TextEncoding::Unicode() {
    static const TextEncoding e(Kind::Utf16LE, 1200);
    return e;
}

// Returns shared instances that live until the program ends, so callers may keep the reference.
const TextEncoding& TextEncoding::GetEncoding(int codePage) {
    static const TextEncoding cp932(Kind::CodePage, 932);
    static const TextEncoding cp936(Kind::CodePage, 936);
    switch (codePage) {
        case 932: return cp932;
        case 936: return cp936;
        case 65001: return UTF8();
        case 1200: return Unicode();
        default: throw std::invalid_argument("unsupported code page " + std::to_string(codePage));
    }
}

std::string TextEncoding::GetString(const std::uint8_t* data, std::size_t size) const {
    if (size == 0) return {};
    switch (kind_) {
        case Kind::Utf8: return DecodeUtf8(data, size);
        case Kind::Utf16LE: return DecodeUtf16LE(data, size);
        case Kind::CodePage:
            if (AllAscii(data, size)) return std::string(reinterpret_cast<const char*>(data), size);
            return RunIconv(GetConverter(codePage_, true), data, size, false);
    }
    return {};
}

std::string TextEncoding::GetString(const std::uint8_t* data, std::size_t size,
                                    std::string_view replacement) const {
    // The replacement matters only for code pages; Unicode kinds always use U+FFFD. It is copied
    // into the result as is, so it should be valid UTF-8.
    if (kind_ != Kind::CodePage || size == 0 || AllAscii(data, size)) return GetString(data, size);
    return RunIconv(GetConverter(codePage_, true), data, size, false, replacement);
}

std::vector<std::uint8_t> TextEncoding::GetBytes(std::string_view utf8) const {
    auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    switch (kind_) {
        case Kind::Utf8: {
            // Passing UTF-8 through the decoder leaves valid text unchanged and turns each bad
            // byte into EF BF BD.
            std::string s = DecodeUtf8(p, utf8.size());
            return {s.begin(), s.end()};
        }
        case Kind::Utf16LE: return EncodeUtf16LE(utf8);
        case Kind::CodePage: {
            if (AllAscii(p, utf8.size())) return {p, p + utf8.size()};
            std::string s = RunIconv(GetConverter(codePage_, false), p, utf8.size(), true);
            return {s.begin(), s.end()};
        }
    }
    return {};
}

}  // namespace engine
