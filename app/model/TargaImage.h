/*
 * Describes what a decoded TGA file holds and declares the class that fills it in. A TargaImage
 * starts from a path or, through Decode, from bytes in memory, and keeps the header, extension
 * area and footer by value as plain records with defaults. Callers read these afterwards through
 * const accessors. The picture and the thumbnail are shared textures, so they can outlive the
 * decoder that made them.
 */
#pragma once
// Decoder of Truevision TGA files (version 1 and 2) into an engine texture.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Texture2D.h"

namespace Figura::Rendo3D::ImageLoader {

enum class TGAFormat { UNKNOWN = 0, ORIGINAL_TGA = 100, NEW_TGA = 200 };
enum class ColorMapType : std::uint8_t { NO_COLOR_MAP = 0, COLOR_MAP_INCLUDED = 1 };
// The values are the format's own codes, one byte in the header. A run-length code is its
// uncompressed partner plus 8: true colour is 2, and 2 + 8 = 10.
enum class ImageType : std::uint8_t {
    NO_IMAGE_DATA = 0,
    UNCOMPRESSED_COLOR_MAPPED = 1,
    UNCOMPRESSED_TRUE_COLOR = 2,
    UNCOMPRESSED_BLACK_AND_WHITE = 3,
    RUN_LENGTH_ENCODED_COLOR_MAPPED = 9,
    RUN_LENGTH_ENCODED_TRUE_COLOR = 10,
    RUN_LENGTH_ENCODED_BLACK_AND_WHITE = 11,
};
// Zero is a real order here, so UNKNOWN has to be -1; a TargaHeader starts with it until its
// orders are set.
enum class HorizontalTransferOrder { UNKNOWN = -1, RIGHT = 0, LEFT = 1 };
enum class VerticalTransferOrder { UNKNOWN = -1, BOTTOM = 0, TOP = 1 };
enum class FirstPixelDestination { UNKNOWN = 0, TOP_LEFT = 1, TOP_RIGHT = 2, BOTTOM_LEFT = 3, BOTTOM_RIGHT = 4 };
enum class RLEPacketType { RAW = 0, RUN_LENGTH = 1 };

struct TargaConstants {
    static constexpr int HeaderByteLength = 18;
    static constexpr int FooterByteLength = 26;
    // Counted from the end of the file, while the footer itself starts 26 bytes from the end. In a
    // 1000-byte file the footer starts at 974 and the 16 signature bytes run from 982 to 997, with
    // the reserved character at 998.
    static constexpr int FooterSignatureOffsetFromEnd = 18;
    static constexpr int FooterSignatureByteLength = 16;
    static constexpr int FooterReservedCharByteLength = 1;
    // In the format these text lengths include a closing zero byte, so 41 leaves 40 characters;
    // the 324 bytes of comments are four lines of 81.
    static constexpr int ExtensionAreaAuthorNameByteLength = 41;
    static constexpr int ExtensionAreaAuthorCommentsByteLength = 324;
    static constexpr int ExtensionAreaJobNameByteLength = 41;
    static constexpr int ExtensionAreaSoftwareIDByteLength = 41;
    static constexpr int ExtensionAreaSoftwareVersionLetterByteLength = 1;
    static constexpr int ExtensionAreaColorCorrectionTableValueLength = 256;
    static constexpr const char* TargaFooterASCIISignature = "TRUEVISION-XFILE";
};

class TargaHeader {
public:
    std::uint8_t bImageIDLength = 0;
    ColorMapType eColorMapType = ColorMapType::NO_COLOR_MAP;
    ImageType eImageType = ImageType::NO_IMAGE_DATA;
    std::int16_t sColorMapFirstEntryIndex = 0;
    std::int16_t sColorMapLength = 0;
    std::uint8_t bColorMapEntrySize = 0;
    std::int16_t sXOrigin = 0, sYOrigin = 0;
    std::int16_t sWidth = 0, sHeight = 0;
    std::uint8_t bPixelDepth = 0;
    std::uint8_t bAttributeBits = 0;
    HorizontalTransferOrder eHorizontalTransferOrder = HorizontalTransferOrder::UNKNOWN;
    VerticalTransferOrder eVerticalTransferOrder = VerticalTransferOrder::UNKNOWN;
    std::string strImageIDValue;
    std::vector<engine::Color> cColorMap;

    // The return type needs the ImageLoader:: prefix because inside the class the plain name means
    // this method.
    ImageLoader::FirstPixelDestination FirstPixelDestination() const;
    // Bytes per colour-map entry: 2 for 15 and 16 bits, 3 for 24, 4 for 32, else 0.
    int ColorMapEntryBytes() const;
};

class TargaFooter {
public:
    // In the format both offsets count from the start of the file, and 0 means that the area is
    // absent.
    int intExtensionAreaOffset = 0;
    int intDeveloperDirectoryOffset = 0;
    std::string strSignature;
    std::string strReservedCharacter;
};

class TargaExtensionArea {
public:
    int intExtensionSize = 0;
    std::string strAuthorName;
    std::string strAuthorComments;
    std::chrono::sys_seconds dtDateTimeStamp;  // whole seconds: every year from 1 to 9999 fits
    std::string strJobName;
    std::chrono::seconds dtJobTime{0};
    std::string strSoftwareID;
    std::string strSoftwareVersion;
    engine::Color cKeyColor;
    int intPixelAspectRatioNumerator = 0;
    int intPixelAspectRatioDenominator = 0;
    int intGammaNumerator = 0;
    int intGammaDenominator = 0;
    int intColorCorrectionOffset = 0;
    int intPostageStampOffset = 0;
    int intScanLineOffset = 0;
    int intAttributesType = 0;
    std::vector<int> intScanLineTable;
    std::vector<engine::Color> cColorCorrectionTable;

    float PixelAspectRatio() const;
    float GammaRatio() const;
};

class TargaImage {
public:
    TargaImage();
    // Decodes the file; errors throw std::runtime_error with the decoder's message, or
    // engine::EndOfStreamException when the data ends early.
    explicit TargaImage(const std::string& path);

    static std::shared_ptr<engine::Texture2D> LoadTargaImage(const std::string& path);

    // The decoding steps on bytes already in memory (the constructor's work after reading the file).
    void Decode(std::span<const std::uint8_t> bytes);

    const TargaHeader& Header() const { return objTargaHeader; }
    const TargaExtensionArea& ExtensionArea() const { return objTargaExtensionArea; }
    const TargaFooter& Footer() const { return objTargaFooter; }
    TGAFormat Format() const { return eTGAFormat; }
    // Shares ownership: TextureLoader::LoadTga returns this pointer from a local TargaImage, and
    // the texture lives on after it.
    std::shared_ptr<engine::Texture2D> Image() const { return bmpTargaImage; }
    std::shared_ptr<engine::Texture2D> Thumbnail() const { return bmpImageThumbnail; }
    const std::string& FileName() const { return strFileName; }
    int Stride() const { return intStride; }
    int Padding() const { return intPadding; }

private:
    void ClearAll();
    // The load steps take the file's bytes as a view that no field keeps, so the caller's buffer
    // needs to last only for the call.
    void LoadTGAFooterInfo(std::span<const std::uint8_t> bytes);
    void LoadTGAHeaderInfo(std::span<const std::uint8_t> bytes);
    void LoadTGAExtensionArea(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> LoadImageBytes(std::span<const std::uint8_t> bytes);
    void LoadTGAImage(std::span<const std::uint8_t> bytes);

    TargaHeader objTargaHeader;
    TargaExtensionArea objTargaExtensionArea;
    TargaFooter objTargaFooter;
    std::shared_ptr<engine::Texture2D> bmpTargaImage;
    std::shared_ptr<engine::Texture2D> bmpImageThumbnail;
    TGAFormat eTGAFormat = TGAFormat::UNKNOWN;
    std::string strFileName;
    int intStride = 0;
    int intPadding = 0;
};

// Bit helpers of the decoder.
class Utilities {
public:
    // A 15/16-bit colour-map entry: 5 bits each of red, green and blue (times 8), alpha from bit 15.
    static engine::Color GetColorFrom2Bytes(std::uint8_t one, std::uint8_t two);
    // Shifts the wanted bits down to bit 0 and masks off the rest. For b = 0xB4, offset 4 and
    // count 2, 0xB4 >> 4 is 11 and 11 & 3 gives 3.
    static int GetBits(std::uint8_t b, int offset, int count) { return (b >> offset) & ((1 << count) - 1); }
    static std::string GetIntBinaryString(std::int32_t n);
    static std::string GetInt16BinaryString(std::int16_t n);
};

}  // namespace Figura::Rendo3D::ImageLoader
