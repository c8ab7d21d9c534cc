/*
 * Declares a reader that turns one binary stream into a RawMMDModel through its Read override. The
 * private steps are static, so they keep nothing in the object: what one section leaves for a
 * later one travels in the arguments. PmdReadContext carries bone facts this way, taken by plain
 * reference where a step may fill it and by const reference where a step only uses it.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ModelReader.h"

namespace Figura::Reader {

// Reads a PMD 1.0 model file (fixed part, then the optional English, toon and physics sections).
class PMDReader : public ModelReader {
public:
    struct PmdMeta {
        std::string Magic;
        float Version = 0;
    };

    // The values are unsigned while PmdBone::Type is a signed byte. 0 to 9 compare equal either
    // way, but a raw byte of 128 or more is negative in the field and matches no enumerator.
    enum PmdBoneTypes : std::uint8_t {
        PmdBoneRotate = 0,
        PmdBoneRotateAndTranslate = 1,
        PmdBoneIk = 2,
        PmdBoneUnknown = 3,
        PmdBoneIkLink = 4,
        PmdBoneRotateEffect = 5,
        PmdBoneIkTo = 6,
        PmdBoneInvisible = 7,
        PmdBoneTwist = 8,
        PmdBoneRotateRatio = 9,
    };

    struct PmdBone {
        std::string Name;
        // Unsigned, so a file value of FFFF is 65535 here and not -1; test for it before treating
        // it as an index.
        std::uint16_t ParentId = 0;
        std::uint16_t ChildId = 0;
        std::int8_t Type = 0;
        std::uint16_t IkNumber = 0;
        engine::Vector3 Position;
    };

    struct PmdIkPreamble {
        std::int16_t IkBoneIndex = 0;
        std::int16_t IkTargetBoneIndex = 0;
        // One byte, so a chain described by this preamble has at most 255 links.
        std::uint8_t IkChainLength = 0;
        std::uint16_t CcdIterateLimit = 0;
        float CcdAngleLimit = 0;
    };

    struct PmdRawIk {
        PmdIkPreamble Preamble;
        std::vector<int> Chain;
    };

    struct PmdFacePreamble {
        std::string Name;
        std::uint32_t VertexNum = 0;
        std::int8_t FaceType = 0;
    };

    struct PmdReadContext {
        // Empty is the only mark of absence, since 0 is a valid bone index; test it before use.
        std::optional<int> CenterBoneIndex;  // the bone named "センター"
        int BoneNum = 0;
        int BoneNameListNum = 0;
    };

    using ModelReader::Read;
    // Declaring this override would hide the other Read overloads of the base, which is why the
    // using-declaration stands before it.
    std::shared_ptr<Model::RawMMDModel> Read(engine::BinaryReader& reader, const ModelReadConfig& config) override;

private:
    static PmdMeta ReadMeta(engine::BinaryReader& reader);
    static void ReadDescription(engine::BinaryReader& reader, Model::RawMMDModel& model);
    static void ReadVertices(engine::BinaryReader& reader, Model::RawMMDModel& model);
    static void ReadTriangles(engine::BinaryReader& reader, Model::RawMMDModel& model);
    // Toon numbers leave through toonIndexes instead of the model, because the toon section comes
    // later in the file.
    static void ReadParts(engine::BinaryReader& reader, Model::RawMMDModel& model, std::vector<int>& toonIndexes);
    static void ReadBonesAndIks(engine::BinaryReader& reader, Model::RawMMDModel& model, PmdReadContext& context);
    static PmdBone ReadPmdBone(engine::BinaryReader& reader);
    static PmdIkPreamble ReadPmdIkPreamable(engine::BinaryReader& reader);
    static void ReadFaces(engine::BinaryReader& reader, Model::RawMMDModel& model);
    static PmdFacePreamble ReadPmdFacePreamble(engine::BinaryReader& reader);
    static void ReadFacdDisplayListNames(engine::BinaryReader& reader);
    static void ReadBoneNameList(engine::BinaryReader& reader, PmdReadContext& context);
    // Gets neither model nor context, so its one lasting effect is to move the reader on.
    static void ReadBoneDisp(engine::BinaryReader& reader);
    static void ReadInfoEn(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmdReadContext& context);
    static std::vector<std::shared_ptr<Material::MMDTexture>> ReadCustomTextures(engine::BinaryReader& reader);
    static void ReadRigidBodies(engine::BinaryReader& reader, Model::RawMMDModel& model, const PmdReadContext& context);
    static void ReadConstraints(engine::BinaryReader& reader, Model::RawMMDModel& model);
};

}  // namespace Figura::Reader
