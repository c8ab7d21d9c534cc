#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds motion files byte by byte for tests. Values are written as given, in the file's own axes.
// Names are UTF-8 and written as code page 932; rawName writes the field's bytes exactly.
class VmdWriter {
public:
    // x1, y1, x2, y2 of one easing curve, each 0 to 127.
    using Curve = std::array<uint8_t, 4>;
    static constexpr Curve Linear{20, 20, 107, 107};

    struct Bone {
        std::string name;
        int32_t frame = 0;
        std::array<float, 3> position{};
        std::array<float, 4> rotation{0, 0, 0, 1};
        std::array<Curve, 4> curves{Linear, Linear, Linear, Linear};  // X, Y, Z, rotation
        std::optional<std::string> rawName;
    };
    struct Morph {
        std::string name;
        uint32_t frame = 0;
        float weight = 0;
        std::optional<std::string> rawName;
    };
    struct Camera {
        int32_t frame = 0;
        float distance = 0;
        std::array<float, 3> position{};
        std::array<float, 3> rotation{};
        std::array<Curve, 6> curves{Linear, Linear, Linear, Linear, Linear, Linear};  // X, Y, Z, rot, dist, angle
        int32_t viewAngle = 30;
        uint8_t perspective = 0;
    };
    struct Light {
        int32_t frame = 0;
        std::array<float, 3> color{};
        std::array<float, 3> position{};
    };
    struct SelfShadow {
        int32_t frame = 0;
        uint8_t type = 0;
        float distance = 0;
    };
    struct IK {
        int32_t frame = 0;
        uint8_t display = 1;
        std::vector<std::pair<std::string, bool>> entries;  // IK bone name, enabled
    };

    static Bone BoneKey(std::string name, int32_t frame, std::array<float, 3> position = {},
                        std::array<float, 4> rotation = {0, 0, 0, 1}) {
        Bone b;
        b.name = std::move(name);
        b.frame = frame;
        b.position = position;
        b.rotation = rotation;
        return b;
    }
    static Morph MorphKey(std::string name, uint32_t frame, float weight = 0) {
        Morph m;
        m.name = std::move(name);
        m.frame = frame;
        m.weight = weight;
        return m;
    }
    static Light LightKey(int32_t frame, std::array<float, 3> color, std::array<float, 3> position) {
        Light l;
        l.frame = frame;
        l.color = color;
        l.position = position;
        return l;
    }

    std::string header = "Vocaloid Motion Data 0002";  // padded with NULs to 30 bytes
    std::string modelName = "model";
    std::vector<Bone> bones;
    std::vector<Morph> morphs;
    std::vector<Camera> cameras;
    std::vector<Light> lights;
    std::vector<SelfShadow> shadows;
    std::vector<IK> iks;
    bool writeSelfShadow = true;  // the two optional sections; IK needs the self-shadow section
    bool writeIK = true;
    // Counts written in place of the list sizes, for hostile files.
    std::optional<int32_t> boneCount, morphCount, ikCount;
    std::string trailing;  // bytes after the last section

    std::string Bytes() const;
    // Writes Bytes() to path; returns path.
    std::string Save(const std::string& path) const;

    // UTF-8 to code page 932 bytes.
    static std::string Sjis(const std::string& utf8);
};
