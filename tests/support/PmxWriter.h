#pragma once
// A test-only PMX writer: every field of the format, in file units, so a test can build exactly
// the file that shows a case. Defaults make a valid, empty PMX 2.0 model with UTF-16 text.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

using F2 = std::array<float, 2>;
using F3 = std::array<float, 3>;
using F4 = std::array<float, 4>;

struct PmxWriter {
    struct Vertex {
        F3 position{};
        F3 normal{0, 1, 0};
        F2 uv{};
        std::vector<F4> extraUvs;  // as many as the header's extra UV count
        std::uint8_t deformType = 0;
        std::array<std::int64_t, 4> bones{};
        F4 weights{1, 0, 0, 0};  // BDEF2 and SDEF use weights[0]
        F3 c{}, r0{}, r1{};      // SDEF
        float edgeScale = 1;
    };
    struct Material {
        std::string name, nameEn;
        F4 diffuse{1, 1, 1, 1};
        F3 specular{};
        float shininess = 5;
        F3 ambient{0.5f, 0.5f, 0.5f};
        std::uint8_t flags = 0;
        F4 edgeColor{0, 0, 0, 1};
        float edgeSize = 1;
        std::int64_t texture = -1, sphere = -1;
        std::uint8_t sphereMode = 0;
        std::uint8_t sharedToon = 0;
        std::int64_t toon = -1;  // a byte when sharedToon, else a texture index
        std::string memo;
        std::int32_t faceCount = 0;
    };
    struct IkLink {
        std::int64_t bone = 0;
        bool hasLimit = false;
        F3 lo{}, hi{};
    };
    struct Bone {
        std::string name, nameEn;
        F3 position{};
        std::int64_t parent = -1;
        std::int32_t level = 0;
        std::uint16_t flags = 0x001E;  // rotatable, movable, visible, controllable
        std::int64_t tailBone = -1;    // flag 0x0001
        F3 tailOffset{};               // no 0x0001
        std::int64_t inheritBone = 0;  // 0x0100 or 0x0200
        float inheritRatio = 1;
        F3 axis{};                     // 0x0400
        F3 localX{1, 0, 0}, localZ{0, 0, 1};  // 0x0800
        std::int32_t externalKey = 0;  // 0x2000
        std::int64_t ikTarget = 0;     // 0x0020
        std::int32_t ikLoops = 40;
        float ikAngle = 0.5f;
        std::vector<IkLink> ikLinks;
    };
    struct MorphOffset {
        std::int64_t index = 0;
        std::uint8_t method = 0;    // material morphs only
        std::vector<float> values;  // group 1, vertex 3, bone 7, UV 4, material 28 floats
    };
    struct Morph {
        std::string name, nameEn;
        std::uint8_t panel = 4;
        std::uint8_t type = 1;
        std::vector<MorphOffset> offsets;
    };
    struct FrameElement {
        std::uint8_t kind = 0;
        std::int64_t index = 0;
    };
    struct Frame {
        std::string name, nameEn;
        std::uint8_t special = 0;
        std::vector<FrameElement> elements;
    };
    struct RigidBody {
        std::string name, nameEn;
        std::int64_t bone = -1;
        std::uint8_t group = 0;
        std::uint16_t mask = 0;
        std::uint8_t shape = 0;
        F3 size{1, 1, 1}, position{}, rotation{};
        float mass = 1, linearDamping = 0.5f, angularDamping = 0.5f, restitution = 0, friction = 0.5f;
        std::uint8_t mode = 0;
    };
    struct Joint {
        std::string name, nameEn;
        std::uint8_t type = 0;
        std::int64_t bodyA = 0, bodyB = 0;
        F3 position{}, rotation{}, positionLo{}, positionHi{}, rotationLo{}, rotationHi{}, springT{}, springR{};
    };

    // Header.
    std::string magic = "PMX ";
    float version = 2.0f;
    std::uint8_t globalsCount = 8;
    std::uint8_t encoding = 0;  // 0 UTF-16LE, else UTF-8
    std::int8_t extraUvCount = 0;
    std::int8_t vertexIndexSize = 4, textureIndexSize = 4, materialIndexSize = 4, boneIndexSize = 4,
                morphIndexSize = 4, rigidBodyIndexSize = 4;

    std::string name, nameEn, comment, commentEn;
    std::vector<Vertex> vertices;
    std::vector<std::int64_t> faces;
    std::optional<std::int32_t> faceCount;  // written in place of faces.size() when set
    std::vector<std::string> textures;
    std::vector<Material> materials;
    std::vector<Bone> bones;
    std::vector<Morph> morphs;
    std::vector<Frame> frames;
    std::vector<RigidBody> rigidBodies;
    std::vector<Joint> joints;
    std::vector<std::uint8_t> trailing;  // bytes after the joints

    std::vector<std::uint8_t> Build() const;
    // Writes Build() to a file.
    void Save(const std::string& path) const;
};

}  // namespace testsupport
