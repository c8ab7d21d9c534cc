#include "motion/VMDText.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace RendoVMDReader {

namespace {

class Cp932Decoder {
public:
    Cp932Decoder() : cd_(iconv_open("UTF-8", "CP932")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("CP932 decoding is not available");
    }
    ~Cp932Decoder() { iconv_close(cd_); }
    Cp932Decoder(const Cp932Decoder&) = delete;
    Cp932Decoder& operator=(const Cp932Decoder&) = delete;

    std::string Decode(std::string_view bytes) {
        std::string out;
        out.reserve(bytes.size() * 3 / 2 + 4);
        char buffer[256];
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<size_t>(o - buffer));
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or an incomplete sequence at the end: this byte does not decode.
            out.push_back('?');
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string DecodeCp932(std::string_view bytes) {
    // One converter per thread: two motions may be parsed on two workers at once.
    thread_local Cp932Decoder decoder;
    return decoder.Decode(bytes);
}

std::string TrimNameField(std::string text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    while (!text.empty() && text.back() == '?') text.pop_back();
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace RendoVMDReader
