#include "model/TargaImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/BinaryReader.h"
#include "engine/Color32.h"
#include "model/ModelReader.h"

namespace Figura::Rendo3D::ImageLoader {

using engine::BinaryReader;

namespace {

// ASCII text of a fixed-length field with trailing NULs removed.
std::string Ascii(std::span<const std::uint8_t> bytes) {
    std::string s(bytes.begin(), bytes.end());
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

bool ValidDate(int month, int day, int year, int hour, int minute, int second) {
    using namespace std::chrono;
    if (year < 1 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

}  // namespace

FirstPixelDestination TargaHeader::FirstPixelDestination() const {
    using F = ImageLoader::FirstPixelDestination;
    if (eVerticalTransferOrder == VerticalTransferOrder::UNKNOWN ||
        eHorizontalTransferOrder == HorizontalTransferOrder::UNKNOWN)
        return F::UNKNOWN;
    bool top = eVerticalTransferOrder == VerticalTransferOrder::TOP;
    bool fromRight = eHorizontalTransferOrder == HorizontalTransferOrder::LEFT;
    if (top) return fromRight ? F::TOP_RIGHT : F::TOP_LEFT;
    return fromRight ? F::BOTTOM_RIGHT : F::BOTTOM_LEFT;
}

int TargaHeader::ColorMapEntryBytes() const {
    switch (bColorMapEntrySize) {
        case 15:
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

float TargaExtensionArea::PixelAspectRatio() const {
    if (intPixelAspectRatioDenominator <= 0) return 0;
    return static_cast<float>(intPixelAspectRatioNumerator) / static_cast<float>(intPixelAspectRatioDenominator);
}

float TargaExtensionArea::GammaRatio() const {
    if (intGammaDenominator <= 0) return 1;
    double ratio = static_cast<double>(intGammaNumerator) / intGammaDenominator;
    return static_cast<float>(std::nearbyint(ratio * 10.0) / 10.0);  // halves to even
}

engine::Color Utilities::GetColorFrom2Bytes(std::uint8_t one, std::uint8_t two) {
    int v = one * 256 + two;
    int r = ((v >> 10) & 31) * 8, g = ((v >> 5) & 31) * 8, b = (v & 31) * 8;
    int a = (v & 0x8000) ? 255 : 0;
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

std::string Utilities::GetIntBinaryString(std::int32_t n) {
    std::string s(32, '0');
    auto u = static_cast<std::uint32_t>(n);
    for (int i = 0; i < 32; ++i)
        if (u & (1u << (31 - i))) s[static_cast<std::size_t>(i)] = '1';
    return s;
}

std::string Utilities::GetInt16BinaryString(std::int16_t n) {
    return GetIntBinaryString(static_cast<std::uint16_t>(n)).substr(16);
}

TargaImage::TargaImage() = default;

TargaImage::TargaImage(const std::string& path) {
    if (Reader::ModelReader::LowerExtension(path) != ".tga")
        throw std::runtime_error("Error loading file, file '" + path + "' must have an extension of '.tga'.");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error("Error loading file, could not find file '" + path + "' on disk.");
    strFileName = path;
    std::vector<std::uint8_t> bytes = Reader::ModelReader::ReadAllBytes(path);
    if (bytes.empty()) throw std::runtime_error("Error loading file, could not read file from disk.");
    Decode(bytes);
}

std::shared_ptr<engine::Texture2D> TargaImage::LoadTargaImage(const std::string& path) {
    return TargaImage(path).Image();
}

void TargaImage::Decode(std::span<const std::uint8_t> bytes) {
    try {
        LoadTGAFooterInfo(bytes);
        LoadTGAHeaderInfo(bytes);
        LoadTGAExtensionArea(bytes);
        LoadTGAImage(bytes);
    } catch (...) {
        ClearAll();
        throw;
    }
}

void TargaImage::ClearAll() {
    bmpTargaImage.reset();
    bmpImageThumbnail.reset();
    objTargaHeader = TargaHeader();
    objTargaExtensionArea = TargaExtensionArea();
    objTargaFooter = TargaFooter();
    eTGAFormat = TGAFormat::UNKNOWN;
    intStride = 0;
    intPadding = 0;
    strFileName.clear();
}

void TargaImage::LoadTGAFooterInfo(std::span<const std::uint8_t> bytes) {
    BinaryReader reader(bytes);
    if (bytes.size() < static_cast<std::size_t>(TargaConstants::FooterSignatureOffsetFromEnd))
        throw engine::EndOfStreamException();
    reader.Seek(bytes.size() - TargaConstants::FooterSignatureOffsetFromEnd);
    std::string signature = Ascii(reader.ReadBytes(TargaConstants::FooterSignatureByteLength));
    if (signature == TargaConstants::TargaFooterASCIISignature) {
        eTGAFormat = TGAFormat::NEW_TGA;
        reader.Seek(bytes.size() - TargaConstants::FooterByteLength);
        objTargaFooter.intExtensionAreaOffset = reader.ReadInt32();
        objTargaFooter.intDeveloperDirectoryOffset = reader.ReadInt32();
        reader.Skip(TargaConstants::FooterSignatureByteLength);
        objTargaFooter.strSignature = signature;
        objTargaFooter.strReservedCharacter = Ascii(reader.ReadBytes(TargaConstants::FooterReservedCharByteLength));
    } else {
        eTGAFormat = TGAFormat::ORIGINAL_TGA;
    }
}

void TargaImage::LoadTGAHeaderInfo(std::span<const std::uint8_t> bytes) {
    BinaryReader reader(bytes);
    TargaHeader& h = objTargaHeader;
    h.bImageIDLength = reader.ReadByte();
    h.eColorMapType = static_cast<ColorMapType>(reader.ReadByte());
    h.eImageType = static_cast<ImageType>(reader.ReadByte());
    h.sColorMapFirstEntryIndex = reader.ReadInt16();
    h.sColorMapLength = reader.ReadInt16();
    h.bColorMapEntrySize = reader.ReadByte();
    h.sXOrigin = reader.ReadInt16();
    h.sYOrigin = reader.ReadInt16();
    h.sWidth = reader.ReadInt16();
    h.sHeight = reader.ReadInt16();
    h.bPixelDepth = reader.ReadByte();
    if (h.bPixelDepth != 8 && h.bPixelDepth != 16 && h.bPixelDepth != 24 && h.bPixelDepth != 32)
        throw std::runtime_error("Targa Image only supports 8, 16, 24, or 32 bit pixel depths.");
    std::uint8_t descriptor = reader.ReadByte();
    h.bAttributeBits = static_cast<std::uint8_t>(Utilities::GetBits(descriptor, 0, 4));
    h.eHorizontalTransferOrder = (descriptor & 0x10) ? HorizontalTransferOrder::LEFT : HorizontalTransferOrder::RIGHT;
    h.eVerticalTransferOrder = (descriptor & 0x20) ? VerticalTransferOrder::TOP : VerticalTransferOrder::BOTTOM;

    if (h.bImageIDLength > 0) h.strImageIDValue = Ascii(reader.ReadBytes(h.bImageIDLength));

    if (h.eImageType == ImageType::UNCOMPRESSED_COLOR_MAPPED || h.eImageType == ImageType::RUN_LENGTH_ENCODED_COLOR_MAPPED) {
        if (h.eColorMapType != ColorMapType::COLOR_MAP_INCLUDED)
            throw std::runtime_error("Image Type requires a Color Map and there was not a Color Map included in the file.");
        if (h.sColorMapLength <= 0)
            throw std::runtime_error("Image Type requires a Color Map and Color Map Length is zero.");
        int entryBytes = h.ColorMapEntryBytes();
        if (entryBytes == 0)
            throw std::runtime_error("TargaImage only supports ColorMap Entry Sizes of 15, 16, 24 or 32 bits.");
        reader.EnsureAvailable(static_cast<std::uint64_t>(h.sColorMapLength), static_cast<std::uint64_t>(entryBytes));
        h.cColorMap.reserve(static_cast<std::size_t>(h.sColorMapLength));
        for (int i = 0; i < h.sColorMapLength; ++i) {
            auto e = reader.ReadBytes(static_cast<std::uint64_t>(entryBytes));
            switch (entryBytes) {
                case 2: h.cColorMap.push_back(Utilities::GetColorFrom2Bytes(e[1], e[0])); break;
                case 3: h.cColorMap.push_back(engine::Color(engine::Color32(e[2], e[1], e[0], 255))); break;
                default: h.cColorMap.push_back(engine::Color(engine::Color32(e[2], e[1], e[0], e[3]))); break;
            }
        }
    }
}

void TargaImage::LoadTGAExtensionArea(std::span<const std::uint8_t> bytes) {
    if (objTargaFooter.intExtensionAreaOffset <= 0) return;
    BinaryReader reader(bytes);
    reader.Seek(static_cast<std::size_t>(objTargaFooter.intExtensionAreaOffset));
    TargaExtensionArea& x = objTargaExtensionArea;
    x.intExtensionSize = reader.ReadInt16();
    x.strAuthorName = Ascii(reader.ReadBytes(TargaConstants::ExtensionAreaAuthorNameByteLength));
    x.strAuthorComments = Ascii(reader.ReadBytes(TargaConstants::ExtensionAreaAuthorCommentsByteLength));
    int month = reader.ReadInt16(), day = reader.ReadInt16(), year = reader.ReadInt16();
    int hour = reader.ReadInt16(), minute = reader.ReadInt16(), second = reader.ReadInt16();
    if (ValidDate(month, day, year, hour, minute, second)) {
        using namespace std::chrono;
        x.dtDateTimeStamp = sys_days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                                     std::chrono::day{static_cast<unsigned>(day)}} +
                            hours{hour} + minutes{minute} + seconds{second};
    } else {
        x.dtDateTimeStamp = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    }
    x.strJobName = Ascii(reader.ReadBytes(TargaConstants::ExtensionAreaJobNameByteLength));
    int jobHours = reader.ReadInt16(), jobMinutes = reader.ReadInt16(), jobSeconds = reader.ReadInt16();
    x.dtJobTime = std::chrono::seconds(jobHours * 3600 + jobMinutes * 60 + jobSeconds);
    x.strSoftwareID = Ascii(reader.ReadBytes(TargaConstants::ExtensionAreaSoftwareIDByteLength));
    int version = reader.ReadInt16();
    std::string letter = Ascii(reader.ReadBytes(TargaConstants::ExtensionAreaSoftwareVersionLetterByteLength));
    x.strSoftwareVersion = std::to_string(version / 100) + "." + (version % 100 < 10 ? "0" : "") +
                           std::to_string(std::abs(version % 100)) + letter;
    auto key = reader.ReadBytes(4);  // blue, green, red, alpha
    x.cKeyColor = engine::Color(engine::Color32(key[2], key[1], key[0], key[3]));
    x.intPixelAspectRatioNumerator = reader.ReadInt16();
    x.intPixelAspectRatioDenominator = reader.ReadInt16();
    x.intGammaNumerator = reader.ReadInt16();
    x.intGammaDenominator = reader.ReadInt16();
    x.intColorCorrectionOffset = reader.ReadInt32();
    x.intPostageStampOffset = reader.ReadInt32();
    x.intScanLineOffset = reader.ReadInt32();
    x.intAttributesType = reader.ReadByte();

    if (x.intScanLineOffset > 0) {
        reader.Seek(static_cast<std::size_t>(x.intScanLineOffset));
        int rows = std::max<int>(0, objTargaHeader.sHeight);
        reader.EnsureAvailable(static_cast<std::uint64_t>(rows), 4);
        x.intScanLineTable.resize(static_cast<std::size_t>(rows));
        for (int& offset : x.intScanLineTable) offset = reader.ReadInt32();
    }
    if (x.intColorCorrectionOffset > 0) {
        reader.Seek(static_cast<std::size_t>(x.intColorCorrectionOffset));
        reader.EnsureAvailable(TargaConstants::ExtensionAreaColorCorrectionTableValueLength, 8);
        x.cColorCorrectionTable.resize(TargaConstants::ExtensionAreaColorCorrectionTableValueLength);
        for (engine::Color& c : x.cColorCorrectionTable) {
            float a = reader.ReadUInt16() / 65535.0f, r = reader.ReadUInt16() / 65535.0f;
            float g = reader.ReadUInt16() / 65535.0f, b = reader.ReadUInt16() / 65535.0f;
            c = engine::Color(r, g, b, a);
        }
    }
}

std::vector<std::uint8_t> TargaImage::LoadImageBytes(std::span<const std::uint8_t> bytes) {
    const TargaHeader& h = objTargaHeader;
    const int width = h.sWidth, height = h.sHeight;
    const int bpp = h.bPixelDepth / 8;
    intStride = ((width * h.bPixelDepth + 31) / 32) * 4;
    intPadding = intStride - width * bpp;

    int offset = TargaConstants::HeaderByteLength + h.bImageIDLength + h.sColorMapLength * h.ColorMapEntryBytes();
    if (offset < 1) throw std::runtime_error("Error loading file, No image data in file.");
    if (width < 1 || height < 1)
        throw std::runtime_error("Error loading file, image size " + std::to_string(width) + " x " +
                                 std::to_string(height) + " is not supported.");
    BinaryReader reader(bytes);
    reader.Seek(static_cast<std::size_t>(offset));

    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp);
    const std::size_t total = rowBytes * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> pixels;  // rows in file order
    const bool rle = h.eImageType == ImageType::RUN_LENGTH_ENCODED_COLOR_MAPPED ||
                     h.eImageType == ImageType::RUN_LENGTH_ENCODED_TRUE_COLOR ||
                     h.eImageType == ImageType::RUN_LENGTH_ENCODED_BLACK_AND_WHITE;
    if (!rle) {
        auto data = reader.ReadBytes(total);
        pixels.assign(data.begin(), data.end());
    } else {
        // A packet of 1 + bpp bytes gives at most 128 pixels: an image larger than the rest of the
        // file can give fails before its buffer is made.
        const std::uint64_t packets = (reader.Remaining() + static_cast<std::size_t>(bpp)) / (1 + static_cast<std::size_t>(bpp));
        if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > packets * 128)
            throw engine::EndOfStreamException();
        pixels.resize(total);
        std::size_t produced = 0;
        while (produced < total) {
            std::uint8_t header = reader.ReadByte();
            std::size_t count = static_cast<std::size_t>(header & 0x7F) + 1;
            if (header & 0x80) {
                auto value = reader.ReadBytes(static_cast<std::uint64_t>(bpp));
                for (std::size_t i = 0; i < count && produced < total; ++i, produced += static_cast<std::size_t>(bpp))
                    std::copy(value.begin(), value.end(), pixels.begin() + static_cast<std::ptrdiff_t>(produced));
            } else {
                auto values = reader.ReadBytes(count * static_cast<std::size_t>(bpp));
                std::size_t n = std::min(values.size(), total - produced);
                std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n),
                          pixels.begin() + static_cast<std::ptrdiff_t>(produced));
                produced += n;
            }
        }
    }
    if (bpp == 3)
        for (std::size_t i = 0; i + 2 < total; i += 3) std::swap(pixels[i], pixels[i + 2]);  // BGR to RGB

    // Rows from the bottom up, pixels left to right.
    const bool topFirst = h.eVerticalTransferOrder == VerticalTransferOrder::TOP;
    const bool rightFirst = h.eHorizontalTransferOrder == HorizontalTransferOrder::LEFT;
    if (!topFirst && !rightFirst) return pixels;
    std::vector<std::uint8_t> out(total);
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(r) * rowBytes;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(topFirst ? height - 1 - r : r) * rowBytes;
        if (!rightFirst) {
            std::copy(src, src + rowBytes, dst);
        } else {
            for (int x = 0; x < width; ++x)
                std::copy(src + static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp),
                          src + static_cast<std::size_t>(x + 1) * static_cast<std::size_t>(bpp),
                          dst + static_cast<std::size_t>(width - 1 - x) * static_cast<std::size_t>(bpp));
        }
    }
    return out;
}

void TargaImage::LoadTGAImage(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> pixels = LoadImageBytes(bytes);
    const int width = objTargaHeader.sWidth, height = objTargaHeader.sHeight;
    const bool newTga = eTGAFormat == TGAFormat::NEW_TGA;
    const int attributes = objTargaExtensionArea.intAttributesType;
    std::shared_ptr<engine::Texture2D> texture;
    switch (objTargaHeader.bPixelDepth) {
        case 24:
            texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGB24, false);
            texture->LoadRawTextureData(pixels);
            break;
        case 32:
            if (newTga && attributes >= 5) {
                texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::ARGB32, false);
                texture->LoadRawTextureData(pixels);
            } else {
                texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGBA32, true);
                // Blue, green, red, alpha bytes to colours; as bytes, the colours are r, g, b, a.
                std::vector<engine::Color32> colors(pixels.size() / 4);
                for (std::size_t i = 0; i < colors.size(); ++i)
                    colors[i] = {pixels[4 * i + 2], pixels[4 * i + 1], pixels[4 * i], pixels[4 * i + 3]};
                texture->SetPixels32(colors);
            }
            break;
        case 16:
            // 2-byte pixels stay as they are; a 4-byte format could not hold them.
            texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGB565, false);
            texture->LoadRawTextureData(pixels);
            break;
        default:
            texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::Alpha8, false);
            texture->LoadRawTextureData(pixels);
            break;
    }
    texture->Apply();
    bmpTargaImage = std::move(texture);
}

}  // namespace Figura::Rendo3D::ImageLoader
