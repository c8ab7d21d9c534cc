#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "motion/BezierCurve.h"
#include "engine/BinaryReader.h"
#include "motion/VMDText.h"

namespace RendoVMDReader {

using engine::BinaryReader;

// Field readers with the motion file's axis conversion (x and z negated, no scaling).
struct Util {
    static engine::Vector3 ReadVector3(BinaryReader& reader);
    static engine::Quaternion ReadQuaternion(BinaryReader& reader);
    // Three angles taken as degrees, x and z negated, as a rotation.
    static engine::Quaternion ReadEulerQuaternion(BinaryReader& reader);
};

// The raw content of one motion file. Key records keep file order except where loading sorts.
class VMD {
public:
    class BoneKeyFrame {
    public:
        class Interpolation {
        public:
            enum class BezierCurveNames { X = 0, Y = 1, Z = 2, Rotation = 3 };

            BezierCurve X{};
            BezierCurve Y{};
            BezierCurve Z{};
            BezierCurve Rotation{};

            // The four curves in the order X, Y, Z, Rotation.
            std::array<const BezierCurve*, 4> BezierCurves() const { return {&X, &Y, &Z, &Rotation}; }
            const BezierCurve& Curve(BezierCurveNames name) const { return *BezierCurves()[static_cast<int>(name)]; }
            float GetInterpolationValue(BezierCurveNames curve, int currentFrame, int beginFrame, int endFrame) const {
                return BezierCurveValue(Curve(curve), currentFrame, beginFrame, endFrame);
            }
            // Four rows of 16 bytes; bytes 0, 4, 8 and 12 of a row are x1, y1, x2, y2.
            void Read(BinaryReader& reader);
        };

        std::string Name;
        int32_t FrameNumber = 0;
        engine::Vector3 Position;
        engine::Quaternion Rotation;
        Interpolation BoneInterpolation;

        BoneKeyFrame() = default;
        explicit BoneKeyFrame(BinaryReader& reader) { Read(reader); }
        BoneKeyFrame(BinaryReader& reader, NameDecoder& names) { Read(reader, names); }
        void Read(BinaryReader& reader) {
            NameDecoder names;
            Read(reader, names);
        }
        void Read(BinaryReader& reader, NameDecoder& names);  // 111 bytes
    };

    class FaceKeyFrame {
    public:
        std::string MorphName;
        float Weight = 0.0f;
        uint32_t FrameNumber = 0;

        FaceKeyFrame() = default;
        explicit FaceKeyFrame(BinaryReader& reader) { Read(reader); }
        FaceKeyFrame(BinaryReader& reader, NameDecoder& names) { Read(reader, names); }
        void Read(BinaryReader& reader) {
            NameDecoder names;
            Read(reader, names);
        }
        void Read(BinaryReader& reader, NameDecoder& names);  // 23 bytes
    };

    class CameraKeyFrame {
    public:
        class Interpolation {
        public:
            enum class BezierCurveNames { X = 0, Y = 1, Z = 2, Rotation = 3, Distance = 4, Angle = 5 };

            BezierCurve X{};
            BezierCurve Y{};
            BezierCurve Z{};
            BezierCurve Rotation{};
            BezierCurve Distance{};
            BezierCurve Angle{};

            // The six curves in the order X, Y, Z, Rotation, Distance, Angle.
            std::array<const BezierCurve*, 6> BezierCurves() const {
                return {&X, &Y, &Z, &Rotation, &Distance, &Angle};
            }
            const BezierCurve& Curve(BezierCurveNames name) const { return *BezierCurves()[static_cast<int>(name)]; }
            float GetInterpolationValue(BezierCurveNames curve, int currentFrame, int beginFrame, int endFrame) const {
                return BezierCurveValue(Curve(curve), currentFrame, beginFrame, endFrame);
            }
            // Six groups of four bytes x1, x2, y1, y2.
            void Read(BinaryReader& reader);
        };

        int32_t Frame = 0;
        float Distance = 0.0f;
        engine::Vector3 Position;
        engine::Quaternion Rotation;
        Interpolation CameraInterpolation;
        float Angle = 0.0f;
        bool Perspective = false;

        CameraKeyFrame() = default;
        explicit CameraKeyFrame(BinaryReader& reader) { Read(reader); }
        void Read(BinaryReader& reader);  // 61 bytes
    };

    class LightKeyFrame {
    public:
        int32_t Frame = 0;
        std::array<float, 3> LightColor{};
        engine::Vector3 Position;

        LightKeyFrame() = default;
        explicit LightKeyFrame(BinaryReader& reader) { Read(reader); }
        void Read(BinaryReader& reader);  // 28 bytes
    };

    class SelfShadowKeyFrame {
    public:
        int32_t Frame = 0;
        uint8_t Type = 0;
        float Distance = 0.0f;

        SelfShadowKeyFrame() = default;
        explicit SelfShadowKeyFrame(BinaryReader& reader) { Read(reader); }
        void Read(BinaryReader& reader);  // 9 bytes
    };

    class VMDIKEnable {
    public:
        std::string IKName;
        bool Enable = false;
    };

    class IKKeyFrame {
    public:
        int32_t Frame = 0;
        bool Display = false;
        std::vector<VMDIKEnable> IKEnable;

        IKKeyFrame() = default;
        explicit IKKeyFrame(BinaryReader& reader) { Read(reader); }
        IKKeyFrame(BinaryReader& reader, NameDecoder& names) { Read(reader, names); }
        void Read(BinaryReader& reader) {
            NameDecoder names;
            Read(reader, names);
        }
        void Read(BinaryReader& reader, NameDecoder& names);  // 9 bytes + 21 per entry
    };

    static constexpr size_t BoneKeyFrameSize = 111;
    static constexpr size_t FaceKeyFrameSize = 23;
    static constexpr size_t CameraKeyFrameSize = 61;
    static constexpr size_t LightKeyFrameSize = 28;
    static constexpr size_t SelfShadowKeyFrameSize = 9;
    static constexpr size_t IKKeyFrameMinSize = 9;
    static constexpr size_t IKEnableSize = 21;

    std::string MotionName = "None";
    float Version = -1.0f;
    int32_t FrameCount = -1;
    std::vector<BoneKeyFrame> BoneKeyFrames;
    std::vector<FaceKeyFrame> FaceKeyFrames;
    std::vector<CameraKeyFrame> CameraFrames;
    std::vector<LightKeyFrame> LightFrames;
    std::vector<SelfShadowKeyFrame> SelfShadowKeyFrames;
    std::vector<IKKeyFrame> IKFrames;

    VMD() = default;
    explicit VMD(const std::string& filePath) { LoadFromFile(filePath); }

    // Reads the whole file; a file that cannot be opened or read raises std::runtime_error.
    void LoadFromFile(const std::string& filePath);
    // Fills the record from the reader's position. Errors inside are logged, never raised: the
    // record keeps what was read before.
    void LoadFromStream(BinaryReader& reader);

private:
    void ReadSections(BinaryReader& reader, NameDecoder& names);
};

}  // namespace RendoVMDReader
