#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/TextEncoding.h"
#include "model/ModelReader.h"

namespace Figura::Reader {

// Reads a PMX 2.0 model file in one forward pass.
class PMXReader : public ModelReader {
public:
    struct PmxConfig {
        bool Utf8Encoding = false;
        const engine::TextEncoding* Encoding = &engine::TextEncoding::Unicode();
        int ExtraUvNumber = 0;
        int VertexIndexSize = 0;
        int TextureIndexSize = 0;
        int MaterialIndexSize = 0;
        int BoneIndexSize = 0;
        int MorphIndexSize = 0;
        int RigidBodyIndexSize = 0;
    };

    struct PmxMeta {
        std::string Magic;
        float Version = 0;
        std::uint8_t FileFlagSize = 0;
    };

    struct PmxVertexBasic {
        engine::Vector3 Coordinate;
        engine::Vector3 Normal;
        engine::Vector2 UvCoordinate;
    };

    enum PmxBoneFlags : std::uint16_t {
        PmxBoneChildUseId = 0x0001,
        PmxBoneRotatable = 0x0002,
        PmxBoneMovable = 0x0004,
        PmxBoneVisible = 0x0008,
        PmxBoneControllable = 0x0010,
        PmxBoneHasIk = 0x0020,
        PmxBoneAcquireRotate = 0x0100,
        PmxBoneAcquireTranslate = 0x0200,
        PmxBoneRotAxisFixed = 0x0400,
        PmxBoneUseLocalAxis = 0x0800,
        PmxBonePostPhysics = 0x1000,
        PmxBoneReceiveTransform = 0x2000,
    };

    enum PmxMaterialDrawFlags : std::uint8_t {
        PmxMaterialDrawDoubleFace = 1,
        PmxMaterialDrawGroundShadow = 2,
        PmxMaterialCastSelfShadow = 4,
        PmxMaterialDrawSelfShadow = 8,
        PmxMaterialDrawEdge = 16,
    };

    static constexpr float JointSplingAmp = 0.08f;
    static constexpr float JointDampAmp = 0.08f;

    using ModelReader::Read;
    std::shared_ptr<Model::RawMMDModel> Read(engine::BinaryReader& reader, const ModelReadConfig& config) override;

private:
    using TextureList = std::vector<std::shared_ptr<Material::MMDTexture>>;

    static PmxMeta ReadMeta(engine::BinaryReader& reader);
    static PmxConfig ReadPmxConfig(engine::BinaryReader& reader, Model::RawMMDModel& model);
    static void ReadModelNameAndDescription(engine::BinaryReader& reader, Model::RawMMDModel& model,
                                            const PmxConfig& pmxConfig);
    // Appends the vertices; the indexes of the spherical-deform ones go to sdefVertices.
    static void ReadVertices(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmxConfig& pmxConfig,
                             std::vector<std::size_t>& sdefVertices);
    static void ReadTriangles(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmxConfig& pmxConfig);
    static TextureList ReadTextureList(engine::BinaryReader& reader, const PmxConfig& pmxConfig);
    static void ReadParts(engine::BinaryReader& reader, const ModelReadConfig& config, Model::RawMMDModel& model,
                          const PmxConfig& pmxConfig, const TextureList& textures);
    static Material::MMDMaterial ReadMaterial(engine::BinaryReader& reader, const ModelReadConfig& config,
                                              const engine::TextEncoding& encoding, int textureIndexSize,
                                              const TextureList& textures);
    static void ReadBones(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmxConfig& pmxConfig);
    static Model::IkInfo ReadBoneIk(engine::BinaryReader& reader, int boneIndexSize);
    static void ReadMorphs(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmxConfig& pmxConfig);
    static void ReadEntries(engine::BinaryReader& reader, const PmxConfig& pmxConfig);
    static void ReadRigidBodies(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmxConfig& pmxConfig);
    static void ReadJoints(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmxConfig& pmxConfig);
};

}  // namespace Figura::Reader
