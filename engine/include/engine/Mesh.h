#pragma once
// Geometry in memory: vertex channels, sub-meshes of indices, skin weights, bind poses and blend
// shapes. Blend-shape frames keep only the vertices they move. Meshes are shared assets; hold
// them through std::shared_ptr.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

// Up to four bones and their weights for one vertex.
struct BoneWeight {
    float weight0 = 0.0f, weight1 = 0.0f, weight2 = 0.0f, weight3 = 0.0f;
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;

    friend bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

enum class IndexFormat { UInt16 = 0, UInt32 = 1 };
enum class MeshTopology { Triangles = 0, Quads = 2, Lines = 3, LineStrip = 4, Points = 5 };

// One frame of a blend shape, sparse: indices[i] is a moved vertex (ascending, no repeats) and
// the delta arrays hold one entry per index. deltaNormals and deltaTangents are empty when the
// frame changes none.
struct BlendShapeFrame {
    float weight = 0.0f;
    std::vector<std::uint32_t> indices;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals;
    std::vector<Vector3> deltaTangents;
};

struct BlendShape {
    std::string name;
    std::vector<BlendShapeFrame> frames;  // ascending weights
};

class Mesh : public Object {
public:
    Mesh() = default;
    // A copy of every channel, sub-mesh and blend shape, with its own identity.
    Mesh(const Mesh& other);

    std::string name;

    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Setting vertices fixes the vertex count. A new count resizes the other channels that are
    // set (new entries zero) and drops the blend shapes.
    const std::vector<Vector3>& vertices() const { return vertices_; }
    void SetVertices(std::span<const Vector3> vertices);
    // The other channels take exactly vertexCount entries (or none, to clear); any other size is
    // logged as an error and leaves the channel as it was.
    const std::vector<Vector3>& normals() const { return normals_; }
    void SetNormals(std::span<const Vector3> normals);
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(std::span<const Color> colors);
    // UV channels 0 to 7; uv() is channel 0.
    const std::vector<Vector2>& uv() const { return uvs_[0]; }
    const std::vector<Vector2>& GetUVs(int channel) const;
    void SetUVs(int channel, std::span<const Vector2> uvs);
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void SetBoneWeights(std::span<const BoneWeight> weights);

    // One world-to-bone matrix per bone of the renderer that skins the mesh.
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    void SetBindposes(std::span<const Matrix4x4> bindposes) { bindposes_.assign(bindposes.begin(), bindposes.end()); }

    IndexFormat indexFormat() const { return indexFormat_; }
    // UInt16 is refused (logged) while an index is above 65535.
    void SetIndexFormat(IndexFormat format);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Added sub-meshes start empty; removed ones lose their indices.
    void SetSubMeshCount(int count);
    // Indices are checked against the vertex count and the index format, and triangle lists
    // against a multiple of 3; a bad call is logged as an error and changes nothing.
    void SetTriangles(std::span<const int> triangles, int submesh, bool calculateBounds = true);
    void SetIndices(std::span<const int> indices, MeshTopology topology, int submesh, bool calculateBounds = true);
    // Empty for a sub-mesh index out of range (logged).
    std::vector<int> GetTriangles(int submesh) const;
    std::vector<int> GetIndices(int submesh) const;
    MeshTopology GetTopology(int submesh) const;
    // Every triangle-list sub-mesh, in order.
    std::vector<int> triangles() const;

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    // The box around every vertex (zero for a mesh without vertices).
    void RecalculateBounds();

    // Blend shapes. A frame added under an existing name joins that shape and must have a greater
    // weight than its last frame; the dense form takes vertexCount deltas per given array (an
    // empty span for none) and keeps only the vertices whose deltas are not all zero; the sparse
    // form takes vertex indices and one delta per index (a repeated index keeps its last delta).
    // Bad arguments throw std::invalid_argument and add nothing.
    void AddBlendShapeFrame(const std::string& shapeName, float frameWeight, std::span<const Vector3> deltaVertices,
                            std::span<const Vector3> deltaNormals, std::span<const Vector3> deltaTangents);
    void AddBlendShapeFrame(const std::string& shapeName, float frameWeight, std::span<const int> vertexIndices,
                            std::span<const Vector3> deltaVertices, std::span<const Vector3> deltaNormals = {},
                            std::span<const Vector3> deltaTangents = {});
    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    // std::out_of_range for a bad shape or frame index.
    const std::string& GetBlendShapeName(int shapeIndex) const;
    // -1 when no shape has the name.
    int GetBlendShapeIndex(const std::string& shapeName) const;
    int GetBlendShapeFrameCount(int shapeIndex) const;
    float GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const;
    // Dense read: each non-empty span must hold vertexCount entries (std::invalid_argument).
    void GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::span<Vector3> deltaVertices,
                                    std::span<Vector3> deltaNormals, std::span<Vector3> deltaTangents) const;
    // Sparse read of the stored frame.
    const BlendShapeFrame& GetBlendShapeFrame(int shapeIndex, int frameIndex) const;
    const std::vector<BlendShape>& blendShapes() const { return blendShapes_; }
    void ClearBlendShapes() { blendShapes_.clear(); }
    // Moved-vertex entries stored over all frames of all shapes.
    std::size_t blendShapeDeltaCount() const;

    // Empties every channel, sub-mesh and blend shape.
    void Clear();

protected:
    void DestroyNow() override;

private:
    struct SubMesh {
        std::vector<int> indices;
        MeshTopology topology = MeshTopology::Triangles;
    };
    bool CheckChannel(std::size_t size, const char* channel) const;
    bool CheckSubMesh(int submesh) const;
    BlendShape& ShapeForNewFrame(const std::string& shapeName, float frameWeight);

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Color> colors_;
    std::vector<Vector2> uvs_[8];
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    std::vector<SubMesh> subMeshes_{1};
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    std::vector<BlendShape> blendShapes_;
};

}  // namespace engine
