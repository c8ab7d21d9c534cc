/*
 * Holds a mesh as parallel per-vertex channels, one index list per submesh, and blend shape frames
 * that store only the vertices they change. The vertex array sets the terms for the rest: channel
 * sizes, index limits and blend shape deltas are checked against its current length, so vertices
 * go in first. Channel and index setters log an error and leave the mesh unchanged when the input
 * doesn't fit, while adding a mismatched blend shape frame throws. Bounds are derived data,
 * refreshed by RecalculateBounds, which SetIndices calls on request and SetVertices does not.
 */
#include "engine/Mesh.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/Debug.h"

namespace engine {

namespace {

// The comparison is exact, with no tolerance, so a tiny delta still counts as a change and is
// stored.
bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// An empty channel means "not set" and must stay empty. A set channel follows the new vertex
// count: the tail is cut, or value-initialized elements are appended.
template <class T>
void ResizeIfSet(std::vector<T>& channel, std::size_t count) {
    if (!channel.empty()) channel.resize(count);
}

}  // namespace

// The Object base gives the copy its own life record and instance id, while the mesh data is
// duplicated member by member. Because the list is written by hand, a field added to the class has
// to be added here too, or copies would get its default value.
Mesh::Mesh(const Mesh& other)
    : Object(other),
      name(other.name),
      vertices_(other.vertices_),
      normals_(other.normals_),
      colors_(other.colors_),
      boneWeights_(other.boneWeights_),
      bindposes_(other.bindposes_),
      subMeshes_(other.subMeshes_),
      indexFormat_(other.indexFormat_),
      bounds_(other.bounds_),
      blendShapes_(other.blendShapes_) {
    for (int i = 0; i < 8; ++i) uvs_[i] = other.uvs_[i];
}

// Replaces the positions and keeps the other channels at the same length. With an equal count,
// normals, colors, UVs, weights and blend shapes all survive, so moving vertices each frame costs
// only the copy. Bounds keep their old value until RecalculateBounds runs.
void Mesh::SetVertices(std::span<const Vector3> vertices) {
    const std::size_t count = vertices.size();
    if (count != vertices_.size()) {
        ResizeIfSet(normals_, count);
        ResizeIfSet(colors_, count);
        for (auto& uv : uvs_) ResizeIfSet(uv, count);
        ResizeIfSet(boneWeights_, count);
        // Frames refer to vertices by index and were checked against the old count, so they can't
        // outlive a change of size.
        blendShapes_.clear();
    }
    // Assigned last because the comparison above needs the old size.
    vertices_.assign(vertices.begin(), vertices.end());
}

// Size 0 passes on purpose: the setters then assign an empty range, which is how a caller removes
// a channel. Any other size must equal the vertex count, so with 4 vertices only 0 or 4 elements
// are accepted.
bool Mesh::CheckChannel(std::size_t size, const char* channel) const {
    if (size == 0 || size == vertices_.size()) return true;
    Debug::LogError(std::string("Mesh.") + channel + " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    return false;
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
    if (CheckChannel(normals.size(), "normals")) normals_.assign(normals.begin(), normals.end());
}

void Mesh::SetColors(std::span<const Color> colors) {
    if (CheckChannel(colors.size(), "colors")) colors_.assign(colors.begin(), colors.end());
}

// Throws on a bad channel, since a returned reference needs something to refer to; SetUVs can log
// and return instead.
const std::vector<Vector2>& Mesh::GetUVs(int channel) const {
    if (channel < 0 || channel > 7) throw std::out_of_range("UV channel out of range");
    return uvs_[channel];
}

void Mesh::SetUVs(int channel, std::span<const Vector2> uvs) {
    if (channel < 0 || channel > 7) {
        Debug::LogError("Mesh.SetUVs: the UV channel must be between 0 and 7.");
        return;
    }
    if (CheckChannel(uvs.size(), "uv")) uvs_[channel].assign(uvs.begin(), uvs.end());
}

void Mesh::SetBoneWeights(std::span<const BoneWeight> weights) {
    if (CheckChannel(weights.size(), "boneWeights")) boneWeights_.assign(weights.begin(), weights.end());
}

// Narrowing to 16 bits is refused while any submesh holds an index above 65535, and the old format
// then stays. Switching to another format needs no scan.
void Mesh::SetIndexFormat(IndexFormat format) {
    if (format == IndexFormat::UInt16) {
        for (const auto& s : subMeshes_)
            for (int i : s.indices)
                if (i > 65535) {
                    Debug::LogError("Mesh.indexFormat: UInt16 cannot hold the mesh's indices.");
                    return;
                }
    }
    indexFormat_ = format;
}

// Shrinking drops the last submeshes with their indices; growing appends default ones and leaves
// the existing ones alone.
void Mesh::SetSubMeshCount(int count) {
    if (count < 0) {
        Debug::LogError("Mesh.subMeshCount: the count cannot be negative.");
        return;
    }
    subMeshes_.resize(static_cast<std::size_t>(count));
}

// Shared guard for the index setters and getters. It logs on failure, so callers just return their
// fallback value.
bool Mesh::CheckSubMesh(int submesh) const {
    if (submesh >= 0 && submesh < subMeshCount()) return true;
    Debug::LogError("Failed getting or setting indices. Submesh index is out of bounds.");
    return false;
}

void Mesh::SetTriangles(std::span<const int> triangles, int submesh, bool calculateBounds) {
    SetIndices(triangles, MeshTopology::Triangles, submesh, calculateBounds);
}

// All checks run before the first write, so a rejected call leaves the submesh with its previous
// indices and topology. Only triangles and quads have their count checked here. An empty list
// passes and clears the submesh.
void Mesh::SetIndices(std::span<const int> indices, MeshTopology topology, int submesh, bool calculateBounds) {
    if (!CheckSubMesh(submesh)) return;
    if (topology == MeshTopology::Triangles && indices.size() % 3 != 0) {
        Debug::LogError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return;
    }
    if (topology == MeshTopology::Quads && indices.size() % 4 != 0) {
        Debug::LogError("Failed setting indices. The number of supplied quad indices must be a multiple of 4.");
        return;
    }
    // The limit is exclusive. With 70000 vertices, UInt16 gives 65536, so 65535 is the last index
    // accepted; with 100 vertices either format stops at 99.
    const int limit = indexFormat_ == IndexFormat::UInt16 ? std::min(vertexCount(), 65536) : vertexCount();
    for (int i : indices)
        if (i < 0 || i >= limit) {
            Debug::LogError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
            return;
        }
    subMeshes_[submesh].indices.assign(indices.begin(), indices.end());
    subMeshes_[submesh].topology = topology;
    if (calculateBounds) RecalculateBounds();
}

std::vector<int> Mesh::GetIndices(int submesh) const {
    if (!CheckSubMesh(submesh)) return {};
    return subMeshes_[submesh].indices;
}

// Unlike a bad submesh index, a submesh of another topology yields an empty list without logging.
std::vector<int> Mesh::GetTriangles(int submesh) const {
    if (!CheckSubMesh(submesh)) return {};
    if (subMeshes_[submesh].topology != MeshTopology::Triangles) return {};
    return subMeshes_[submesh].indices;
}

// Triangles is also the answer for a bad index, so the value alone doesn't tell a caller that the
// submesh exists.
MeshTopology Mesh::GetTopology(int submesh) const {
    if (!CheckSubMesh(submesh)) return MeshTopology::Triangles;
    return subMeshes_[submesh].topology;
}

// Joins the triangle submeshes in order and skips other topologies. The boundaries between
// submeshes are lost in the result.
std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const auto& s : subMeshes_)
        if (s.topology == MeshTopology::Triangles) all.insert(all.end(), s.indices.begin(), s.indices.end());
    return all;
}

// Covers every vertex, including those no index refers to. An empty mesh gets default bounds.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Seeded from a real vertex rather than zero, so the origin isn't pulled in: x values 5 and 7
    // give 5 to 7, not 0 to 7.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const auto& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

// Finds the named shape or creates an empty one, and keeps the weights within a shape strictly
// ascending: after a frame at 50, another 50 throws and 100 is accepted. The reference points into
// blendShapes_, so it must be used before another shape is added.
BlendShape& Mesh::ShapeForNewFrame(const std::string& shapeName, float frameWeight) {
    int index = GetBlendShapeIndex(shapeName);
    if (index >= 0) {
        BlendShape& shape = blendShapes_[index];
        // The negated form also rejects a NaN weight, for which every ordered comparison is false.
        if (!shape.frames.empty() && !(frameWeight > shape.frames.back().weight))
            throw std::invalid_argument("Cannot add frame to blend shape '" + shapeName +
                                        "': frame weight must be greater than the previous frame's");
        return shape;
    }
    blendShapes_.push_back(BlendShape{shapeName, {}});
    return blendShapes_.back();
}

// Takes one delta per mesh vertex and stores only the vertices where a position, normal or tangent
// delta is non-zero. For 4 vertices of which only vertex 2 moves, the frame holds indices {2} and
// a single position delta.
void Mesh::AddBlendShapeFrame(const std::string& shapeName, float frameWeight, std::span<const Vector3> deltaVertices,
                              std::span<const Vector3> deltaNormals, std::span<const Vector3> deltaTangents) {
    const std::size_t n = vertices_.size();
    if (deltaVertices.size() != n || (!deltaNormals.empty() && deltaNormals.size() != n) ||
        (!deltaTangents.empty() && deltaTangents.size() != n))
        throw std::invalid_argument("Blend shape '" + shapeName + "': delta arrays must match the vertex count");
    BlendShapeFrame frame;
    frame.weight = frameWeight;
    bool anyNormal = false, anyTangent = false;
    for (std::size_t i = 0; i < n; ++i) {
        const bool dn = !deltaNormals.empty() && !IsZero(deltaNormals[i]);
        const bool dt = !deltaTangents.empty() && !IsZero(deltaTangents[i]);
        if (IsZero(deltaVertices[i]) && !dn && !dt) continue;
        frame.indices.push_back(static_cast<std::uint32_t>(i));
        anyNormal |= dn;
        anyTangent |= dt;
    }
    frame.deltaVertices.reserve(frame.indices.size());
    for (auto i : frame.indices) frame.deltaVertices.push_back(deltaVertices[i]);
    // A channel without any non-zero delta stays empty. Otherwise it gets one entry per kept
    // index, zeros included, so that it lines up with frame.indices.
    if (anyNormal)
        for (auto i : frame.indices) frame.deltaNormals.push_back(deltaNormals[i]);
    if (anyTangent)
        for (auto i : frame.indices) frame.deltaTangents.push_back(deltaTangents[i]);
    // The shape is fetched only once the frame is complete, so mismatched arrays can't leave a
    // new, empty shape behind.
    ShapeForNewFrame(shapeName, frameWeight).frames.push_back(std::move(frame));
}

// Takes deltas for the listed vertices only. The stored indices come out ascending and unique.
// Unlike the dense overload, zero deltas are kept, and normals and tangents are stored whenever
// they are supplied.
void Mesh::AddBlendShapeFrame(const std::string& shapeName, float frameWeight, std::span<const int> vertexIndices,
                              std::span<const Vector3> deltaVertices, std::span<const Vector3> deltaNormals,
                              std::span<const Vector3> deltaTangents) {
    const std::size_t k = vertexIndices.size();
    if (deltaVertices.size() != k || (!deltaNormals.empty() && deltaNormals.size() != k) ||
        (!deltaTangents.empty() && deltaTangents.size() != k))
        throw std::invalid_argument("Blend shape '" + shapeName + "': one delta per vertex index is needed");
    for (int i : vertexIndices)
        if (i < 0 || i >= vertexCount())
            throw std::invalid_argument("Blend shape '" + shapeName + "': vertex index " + std::to_string(i) +
                                        " is out of range");
    // Order by vertex; for a repeated vertex the last entry wins.
    std::vector<std::size_t> order(k);
    for (std::size_t i = 0; i < k; ++i) order[i] = i;
    // Stability keeps repeated vertices in the caller's order, which the "last wins" rule depends
    // on. Indices {5, 2, 5} sort to entries {1, 0, 2}; entry 0 is dropped because entry 2 names
    // the same vertex, leaving vertices {2, 5} with the deltas of entries 1 and 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return vertexIndices[a] < vertexIndices[b]; });
    std::vector<std::size_t> keep;
    keep.reserve(k);
    for (std::size_t j = 0; j < k; ++j) {
        if (j + 1 < k && vertexIndices[order[j + 1]] == vertexIndices[order[j]]) continue;
        keep.push_back(order[j]);
    }
    BlendShapeFrame frame;
    frame.weight = frameWeight;
    frame.indices.reserve(keep.size());
    frame.deltaVertices.reserve(keep.size());
    for (auto s : keep) {
        frame.indices.push_back(static_cast<std::uint32_t>(vertexIndices[s]));
        frame.deltaVertices.push_back(deltaVertices[s]);
    }
    if (!deltaNormals.empty())
        for (auto s : keep) frame.deltaNormals.push_back(deltaNormals[s]);
    if (!deltaTangents.empty())
        for (auto s : keep) frame.deltaTangents.push_back(deltaTangents[s]);
    ShapeForNewFrame(shapeName, frameWeight).frames.push_back(std::move(frame));
}

const std::string& Mesh::GetBlendShapeName(int shapeIndex) const {
    if (shapeIndex < 0 || shapeIndex >= blendShapeCount()) throw std::out_of_range("Blend shape index out of range");
    return blendShapes_[shapeIndex].name;
}

// Exact, case-sensitive match by linear search. ShapeForNewFrame reads the -1 as "create it".
int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (int i = 0; i < blendShapeCount(); ++i)
        if (blendShapes_[i].name == shapeName) return i;
    return -1;
}

int Mesh::GetBlendShapeFrameCount(int shapeIndex) const {
    if (shapeIndex < 0 || shapeIndex >= blendShapeCount()) throw std::out_of_range("Blend shape index out of range");
    return static_cast<int>(blendShapes_[shapeIndex].frames.size());
}

// GetBlendShapeFrameCount checks the shape index and throws first, so both indices are valid at
// the return. The reference lasts only while the mesh's blend shapes are left unchanged.
const BlendShapeFrame& Mesh::GetBlendShapeFrame(int shapeIndex, int frameIndex) const {
    if (frameIndex < 0 || frameIndex >= GetBlendShapeFrameCount(shapeIndex))
        throw std::out_of_range("Blend shape frame index out of range");
    return blendShapes_[shapeIndex].frames[frameIndex];
}

float Mesh::GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const {
    return GetBlendShapeFrame(shapeIndex, frameIndex).weight;
}

// Expands a sparse frame back to one delta per vertex. An empty span means the caller doesn't want
// that channel; sizes are all checked before anything is written.
void Mesh::GetBlendShapeFrameVertices(int shapeIndex, int frameIndex, std::span<Vector3> deltaVertices,
                                      std::span<Vector3> deltaNormals, std::span<Vector3> deltaTangents) const {
    const BlendShapeFrame& f = GetBlendShapeFrame(shapeIndex, frameIndex);
    const std::size_t n = vertices_.size();
    for (auto* s : {&deltaVertices, &deltaNormals, &deltaTangents})
        if (!s->empty() && s->size() != n)
            throw std::invalid_argument("Blend shape delta arrays must match the vertex count");
    auto scatter = [&](std::span<Vector3> out, const std::vector<Vector3>& values) {
        if (out.empty()) return;
        // Zeroing first covers the vertices the frame doesn't list, and also a channel the frame
        // stored no deltas for, which comes out all zero.
        std::fill(out.begin(), out.end(), Vector3());
        for (std::size_t j = 0; j < values.size(); ++j) out[f.indices[j]] = values[j];
    };
    scatter(deltaVertices, f.deltaVertices);
    scatter(deltaNormals, f.deltaNormals);
    scatter(deltaTangents, f.deltaTangents);
}

// Counts stored vertices summed over all frames; a vertex with position, normal and tangent deltas
// counts once per frame.
std::size_t Mesh::blendShapeDeltaCount() const {
    std::size_t total = 0;
    for (const auto& s : blendShapes_)
        for (const auto& f : s.frames) total += f.indices.size();
    return total;
}

// Leaves one empty submesh rather than none, so submesh 0 can be filled straight away. The name
// and index format are kept.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    for (auto& uv : uvs_) uv.clear();
    boneWeights_.clear();
    bindposes_.clear();
    subMeshes_.assign(1, SubMesh{});
    blendShapes_.clear();
    bounds_ = Bounds();
}

// Marks the object dead before dropping its data. Clearing a vector keeps its capacity, hence the
// separate request to give back the vertex storage.
void Mesh::DestroyNow() {
    life()->alive = false;
    Clear();
    vertices_.shrink_to_fit();
}

}  // namespace engine
