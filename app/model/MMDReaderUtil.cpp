#include "model/MMDReaderUtil.h"

#include <cstring>

#include "model/MMDFileParseException.h"
#include "model/ModelSpace.h"

namespace Figura::Util {

std::string MMDReaderUtil::ReadStringFixedLength(engine::BinaryReader& reader, int length,
                                                 const engine::TextEncoding& encoding) {
    if (length < 0) throw Reader::MMDFileParseException("pmx string length is negative");
    if (length == 0) return {};
    auto bytes = reader.ReadBytes(static_cast<std::uint64_t>(length));
    // A zero byte is never part of a longer character in UTF-8 or the code pages, so only the
    // bytes before the first one are decoded (names padded to a fixed field are mostly padding).
    if (encoding.kind() != engine::TextEncoding::Kind::Utf16LE) {
        const void* nulByte = std::memchr(bytes.data(), 0, bytes.size());
        if (nulByte) bytes = bytes.first(static_cast<std::size_t>(static_cast<const std::uint8_t*>(nulByte) - bytes.data()));
    }
    std::string text = encoding.GetString(bytes);
    auto nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

std::string MMDReaderUtil::ReadSizedString(engine::BinaryReader& reader, const engine::TextEncoding& encoding) {
    int length = reader.ReadInt32();
    return ReadStringFixedLength(reader, length, encoding);
}

void MMDReaderUtil::InvalidIndexSize(int size) {
    throw Reader::MMDFileParseException("invalid index size: " + std::to_string(size));
}

void MMDReaderUtil::CheckCount(const engine::BinaryReader& reader, std::int64_t count, std::uint64_t itemBytes) {
    if (count < 0) throw Reader::MMDFileParseException("negative count " + std::to_string(count));
    reader.EnsureAvailable(static_cast<std::uint64_t>(count), itemBytes);
}

}  // namespace Figura::Util
