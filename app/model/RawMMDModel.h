#pragma once
// One parsed PMX or PMD model, already in the engine's space, before anything of the engine is
// built from it.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "model/MMDMaterial.h"

namespace Figura::Model {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

enum class SkinningType : std::uint8_t {
    SkinningBdef1 = 0,
    SkinningBdef2 = 1,
    SkinningBdef4 = 2,
    SkinningSdef = 3,
};

struct Bdef1 {
    int BoneId = 0;
};
struct Bdef2 {
    std::array<int, 2> BoneId{};
    float BoneWeight = 0;  // weight of BoneId[0]; BoneId[1] gets 1 - BoneWeight
};
struct Bdef4 {
    std::array<int, 4> BoneId{};
    std::array<float, 4> BoneWeight{};
};
struct Sdef {
    std::array<int, 2> BoneId{};
    float BoneWeight = 0;
    Vector3 C, R0, R1;
};
// The alternative held always matches SkinningOperator::Type.
using SkinningParam = std::variant<Bdef1, Bdef2, Bdef4, Sdef>;

struct SkinningOperator {
    SkinningType Type = SkinningType::SkinningBdef1;
    SkinningParam Param;
};

struct Vertex {
    Vector3 Coordinate;
    Vector3 Normal;
    Vector2 UvCoordinate;
    std::vector<Vector4> ExtraUvCoordinate;  // empty when the model has no extra UV sets
    ::Figura::Model::SkinningOperator SkinningOperator;
    float EdgeScale = 0;
};

struct Part {
    ::Figura::Material::MMDMaterial Material;
    int BaseShift = 0;
    int TriangleIndexNum = 0;
};

struct ChildBone {
    bool ChildUseId = false;
    Vector3 Offset;
    int Index = 0;
    static ChildBone CopyOf(const ChildBone& b) { return b; }
};

struct AppendBone {
    int Index = 0;
    float Ratio = 0;
    static AppendBone CopyOf(const AppendBone& b) { return b; }
};

struct LocalAxis {
    Vector3 AxisX, AxisY, AxisZ;
    static LocalAxis CopyOf(const LocalAxis& a) { return a; }
};

struct IkLink {
    int LinkIndex = 0;
    bool HasLimit = false;
    Vector3 LoLimit;
    Vector3 HiLimit;
    static IkLink CopyOf(const IkLink& l) { return l; }
};

struct IkInfo {
    int IkTargetIndex = 0;
    int CcdIterateLimit = 0;
    float CcdAngleLimit = 0;  // radians per step
    std::vector<IkLink> IkLinks;
    static IkInfo CopyOf(const IkInfo& ik) { return ik; }
};

struct Bone {
    std::string Name;
    std::string NameEn;
    Vector3 Position;
    int ParentIndex = -1;
    int TransformLevel = 0;
    bool Rotatable = false;
    bool Movable = false;
    bool Visible = false;
    bool Controllable = false;
    bool HasIk = false;
    bool AppendRotate = false;
    bool AppendTranslate = false;
    bool RotAxisFixed = false;
    bool UseLocalAxis = false;
    bool PostPhysics = false;
    bool ReceiveTransform = false;
    ChildBone ChildBoneVal;
    AppendBone AppendBoneVal;
    Vector3 RotAxis;
    LocalAxis LocalAxisVal;
    int ExportKey = 0;
    std::optional<IkInfo> IkInfoVal;  // absent for PMX bones without IK

    // A copy with its own sub-records; the source must have an IkInfo (std::logic_error if not).
    static Bone CopyOf(const Bone& bone);
};

enum class MorphCategory : std::uint8_t {
    MorphCatSystem = 0,
    MorphCatEyebrow = 1,
    MorphCatEye = 2,
    MorphCatMouth = 3,
    MorphCatOther = 4,
};

enum class MorphType : std::uint8_t {
    MorphTypeGroup = 0,
    MorphTypeVertex = 1,
    MorphTypeBone = 2,
    MorphTypeUv = 3,
    MorphTypeExtUv1 = 4,
    MorphTypeExtUv2 = 5,
    MorphTypeExtUv3 = 6,
    MorphTypeExtUv4 = 7,
    MorphTypeMaterial = 8,
};

enum class MaterialMorphMethod : std::uint8_t { MorphMatMul = 0, MorphMatAdd = 1 };

struct GroupMorphData {
    int MorphIndex = 0;
    float MorphRate = 0;
};
struct VertexMorphData {
    int VertexIndex = 0;
    Vector3 Offset;
};
struct BoneMorphData {
    int BoneIndex = 0;
    Vector3 Translation;
    Quaternion Rotation;
};
struct UvMorphData {
    int VertexIndex = 0;
    Vector4 Offset;
};
struct MaterialMorphData {
    int MaterialIndex = 0;
    bool Global = false;
    MaterialMorphMethod Method = MaterialMorphMethod::MorphMatMul;
    Color Diffuse;
    Color Specular;
    Color Ambient;
    float Shiness = 0;
    Color EdgeColor;
    float EdgeSize = 0;
    Vector4 Texture;
    Vector4 SubTexture;
    Vector4 ToonTexture;
};

// The offsets of one morph, all of the record type that Morph::Type names (UV and the four
// extra-UV types share UvMorphData).
using MorphDataList =
    std::variant<std::vector<GroupMorphData>, std::vector<VertexMorphData>, std::vector<BoneMorphData>,
                 std::vector<UvMorphData>, std::vector<MaterialMorphData>>;

struct Morph {
    std::string Name;
    std::string NameEn;
    MorphCategory Category = MorphCategory::MorphCatSystem;
    MorphType Type = MorphType::MorphTypeVertex;
    MorphDataList MorphDatas{std::in_place_type<std::vector<VertexMorphData>>};

    // The offsets as the record type T; throws std::bad_variant_access when Type holds another.
    template <class T>
    std::vector<T>& Datas() { return std::get<std::vector<T>>(MorphDatas); }
    template <class T>
    const std::vector<T>& Datas() const { return std::get<std::vector<T>>(MorphDatas); }
    std::size_t DataCount() const {
        return std::visit([](const auto& v) { return v.size(); }, MorphDatas);
    }
};

enum class RigidBodyShape : std::uint8_t {
    RigidShapeSphere = 0,
    RigidShapeBox = 1,
    RigidShapeCapsule = 2,
};

enum class RigidBodyType : std::uint8_t {
    RigidTypeKinematic = 0,
    RigidTypePhysics = 1,
    RigidTypePhysicsStrict = 2,
    RigidTypePhysicsGhost = 3,
};

struct MMDRigidBody {
    std::string Name;
    std::string NameEn;
    int AssociatedBoneIndex = 0;
    int CollisionGroup = 0;
    std::uint16_t CollisionMask = 0;
    RigidBodyShape Shape = RigidBodyShape::RigidShapeSphere;
    Vector3 Dimemsions;
    Vector3 Position;
    Vector3 Rotation;  // degrees
    float Mass = 0;
    float TranslateDamp = 0;
    float RotateDamp = 0;
    float Restitution = 0;
    float Friction = 0;
    RigidBodyType Type = RigidBodyType::RigidTypeKinematic;
};

struct Joint {
    std::string Name;
    std::string NameEn;
    std::array<int, 2> AssociatedRigidBodyIndex{};
    Vector3 Position;
    Vector3 Rotation;  // degrees
    Vector3 PositionLowLimit, PositionHiLimit;
    Vector3 RotationLowLimit, RotationHiLimit;
    Vector3 SpringTranslate, SpringRotate;
};

class RawMMDModel {
public:
    std::string Name;
    std::string NameEn;
    std::string Description;
    std::string DescriptionEn;
    std::vector<Vertex> Vertices;
    int ExtraUvNumber = 0;
    std::vector<int> TriangleIndexes;
    std::vector<Part> Parts;
    std::vector<Bone> Bones;
    std::vector<Morph> Morphs;
    std::vector<MMDRigidBody> Rigidbodies;
    std::vector<Joint> Joints;

    // Turns near-0 and near-1 two-bone weights into single-bone skinning and degrades spherical
    // deform between unrelated bones. A spherical-deform bone outside Bones throws
    // std::out_of_range.
    void Normalize();
    // The same for the listed vertices only (the readers list their spherical-deform vertices and
    // simplify two-bone weights as they read them).
    void NormalizeVertices(const std::vector<std::size_t>& vertexIndexes);
};

// The skinning Normalize gives a two-bone weight: one bone for a weight near 0 or 1.
inline SkinningOperator NormalizedBdef2(int bone0, int bone1, float weight) {
    if (std::fabs(weight) < 0.000001) return {SkinningType::SkinningBdef1, Bdef1{bone1}};
    if (std::fabs(weight - 1.0f) < 0.00001) return {SkinningType::SkinningBdef1, Bdef1{bone0}};
    return {SkinningType::SkinningBdef2, Bdef2{{bone0, bone1}, weight}};
}

}  // namespace Figura::Model
