#pragma once
// A test-only PMD writer, in file units, with Shift-JIS texts. Defaults make a valid, empty PMD 1.0
// model that ends after the bone display list; the optional tail sections are written when set.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PmdWriter {
    using F2 = std::array<float, 2>;
    using F3 = std::array<float, 3>;
    using F4 = std::array<float, 4>;

    struct Vertex {
        F3 position{}, normal{0, 1, 0};
        F2 uv{};
        std::int16_t bone0 = 0, bone1 = 0;
        std::int8_t weight = 100;
        std::uint8_t edge = 0;
    };
    struct Material {
        F4 diffuse{1, 1, 1, 1};
        float shininess = 5;
        F3 specular{}, ambient{0.5f, 0.5f, 0.5f};
        std::uint8_t toon = 255;
        std::int8_t edge = 1;
        std::uint32_t faceCount = 0;
        std::string texture;  // J20
    };
    struct Bone {
        std::string name;
        std::uint16_t parent = 0xFFFF, tail = 0;
        std::int8_t kind = 0;
        std::uint16_t ikNumber = 0;
        F3 position{};
    };
    struct Ik {
        std::int16_t bone = 0, target = 0;
        std::vector<std::uint16_t> chain;
        std::uint16_t loops = 40;
        float angle = 0.5f;
    };
    struct FaceVertex {
        std::int32_t index = 0;
        F3 offset{};
    };
    struct Face {
        std::string name;
        std::int8_t kind = 1;
        std::vector<FaceVertex> vertices;
    };
    struct English {
        std::int8_t flag = 1;
        std::string name, comment;
        std::vector<std::string> boneNames;   // one per bone
        std::vector<std::string> morphNames;  // one per morph after the base
        std::vector<std::string> frameNames;  // one per bone frame name
    };
    struct RigidBody {
        std::string name;
        std::uint16_t bone = 0;
        std::int8_t group = 0;
        std::uint16_t mask = 0;
        std::uint8_t shape = 0;
        F3 size{1, 1, 1}, position{}, rotation{};
        float mass = 1, linearDamping = 0.5f, angularDamping = 0.5f, restitution = 0, friction = 0.5f;
        std::uint8_t mode = 0;
    };
    struct Joint {
        std::string name;
        std::int32_t bodyA = 0, bodyB = 0;
        F3 position{}, rotation{}, positionLo{}, positionHi{}, rotationLo{}, rotationHi{}, springT{}, springR{};
    };

    std::string magic = "Pmd";
    float version = 1.0f;
    std::string name, comment;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> faces;
    std::optional<std::uint32_t> faceCount;
    std::vector<Material> materials;
    std::vector<Bone> bones;
    std::vector<Ik> iks;
    std::vector<Face> morphs;  // face morphs
    std::vector<std::uint16_t> faceDisplay;
    std::optional<std::uint8_t> faceDisplayCount;  // written in place of faceDisplay.size()
    std::vector<std::string> boneFrameNames;
    std::vector<std::array<std::uint16_t, 2>> boneDisplay;  // bone, frame
    std::optional<English> english;
    std::optional<std::array<std::string, 10>> toons;
    std::optional<std::vector<RigidBody>> rigidBodies;
    std::optional<std::vector<Joint>> joints;  // written after the rigid bodies (empty list if none)

    std::vector<std::uint8_t> Build() const;
    void Save(const std::string& path) const;
};

}  // namespace testsupport
