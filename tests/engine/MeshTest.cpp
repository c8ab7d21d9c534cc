/*
 * Pins down how a mesh stores vertex channels, sub-mesh triangles and blend shapes, and what it
 * does with input that does not fit. The vertex count comes first, since everything added later is
 * checked against it. Refusal takes two forms: bad blend shape calls throw, while bad channels,
 * indices and format changes log one error and leave the old data in place. The logged kind is
 * counted through a capture object that lives for one scope.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Debug.h"
#include "engine/Mesh.h"

using namespace engine;

namespace {

std::shared_ptr<Mesh> MeshWithVertices(int count) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> v(count);
    // Vertex i sits at x = i, so the bounds of the whole mesh can be worked out from the count
    // alone.
    for (int i = 0; i < count; ++i) v[i] = Vector3(static_cast<float>(i), 0, 0);
    mesh->SetVertices(v);
    return mesh;
}

}  // namespace

TEST(MeshBlendShapes, StorageGrowsWithMovedVerticesNotWithMorphsTimesVertices) {
    const int vertices = 20000, morphs = 300;
    auto mesh = MeshWithVertices(vertices);
    for (int m = 0; m < morphs; ++m) {
        const std::string name = "morph" + std::to_string(m);
        // Even morphs use the sparse form with explicit indices, odd ones the dense form with an
        // entry per vertex. Each moves three distinct vertices, so both should cost the same to
        // store.
        if (m % 2 == 0) {
            std::vector<int> idx = {m, m + 1000, m + 2000};
            std::vector<Vector3> d = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            mesh->AddBlendShapeFrame(name, 100.0f, idx, d);
        } else {
            std::vector<Vector3> dv(vertices), dn(vertices);
            dv[m] = {0, 0.5f, 0};
            dn[m + 7] = {0, 0, 1};  // a normal-only change counts as moved too
            dv[m + 3000] = {2, 0, 0};
            mesh->AddBlendShapeFrame(name, 100.0f, dv, dn, {});
        }
    }
    ASSERT_EQ(mesh->blendShapeCount(), morphs);
    // That is 300 * 3 = 900 stored deltas, where keeping every vertex would take 300 * 20000 =
    // 6,000,000.
    EXPECT_EQ(mesh->blendShapeDeltaCount(), static_cast<std::size_t>(morphs * 3));

    // The dense form kept only its three vertices, normals alongside.
    const BlendShapeFrame& f = mesh->GetBlendShapeFrame(1, 0);
    // For morph 1 the touched vertices are 1, 1 + 7 and 1 + 3000.
    EXPECT_EQ(f.indices, (std::vector<std::uint32_t>{1, 8, 3001}));
    ASSERT_EQ(f.deltaNormals.size(), 3u);
    // The delta arrays run parallel to the indices, so slot 1 means vertex 8: its normal changes
    // while its position delta is zero.
    EXPECT_EQ(f.deltaNormals[1], Vector3(0, 0, 1));
    EXPECT_EQ(f.deltaVertices[1], Vector3(0, 0, 0));
    EXPECT_TRUE(f.deltaTangents.empty());
    // The sparse form without normals stores none.
    EXPECT_TRUE(mesh->GetBlendShapeFrame(0, 0).deltaNormals.empty());

    // Dense read-back gives the full arrays again.
    std::vector<Vector3> dv(vertices, Vector3(9, 9, 9)), dn(vertices, Vector3(9, 9, 9));
    // The arrays start filled with 9, so the zeros checked below prove that unmoved vertices are
    // written too and not just skipped. The empty last argument leaves the tangents out.
    mesh->GetBlendShapeFrameVertices(1, 0, dv, dn, {});
    EXPECT_EQ(dv[1], Vector3(0, 0.5f, 0));
    EXPECT_EQ(dv[3001], Vector3(2, 0, 0));
    EXPECT_EQ(dv[2], Vector3(0, 0, 0));
    EXPECT_EQ(dn[8], Vector3(0, 0, 1));
    EXPECT_EQ(dn[1], Vector3(0, 0, 0));
}

TEST(MeshBlendShapes, NamesFramesAndBadArguments) {
    auto mesh = MeshWithVertices(4);
    std::vector<int> idx = {2, 0, 2};
    std::vector<Vector3> d = {{1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    mesh->AddBlendShapeFrame("笑い", 50.0f, idx, d);
    // A repeated vertex keeps its last delta; indices come out ascending.
    const BlendShapeFrame& f = mesh->GetBlendShapeFrame(0, 0);
    EXPECT_EQ(f.indices, (std::vector<std::uint32_t>{0, 2}));
    // Slot 1 belongs to vertex 2, whose later delta (5, 5, 5) replaced (1, 0, 0).
    EXPECT_EQ(f.deltaVertices[1], Vector3(5, 5, 5));

    // A heavier frame of the same name joins the shape; a lighter or equal one is refused.
    std::vector<int> one = {1};
    std::vector<Vector3> up = {{0, 1, 0}};
    mesh->AddBlendShapeFrame("笑い", 100.0f, one, up);
    EXPECT_THROW(mesh->AddBlendShapeFrame("笑い", 100.0f, one, up), std::invalid_argument);
    EXPECT_EQ(mesh->blendShapeCount(), 1);
    EXPECT_EQ(mesh->GetBlendShapeFrameCount(0), 2);
    EXPECT_EQ(mesh->GetBlendShapeFrameWeight(0, 1), 100.0f);

    // Bad inputs add nothing.
    std::vector<int> outside = {4};
    // With four vertices, index 4 is the first one past the end.
    EXPECT_THROW(mesh->AddBlendShapeFrame("x", 100.0f, outside, up), std::invalid_argument);
    std::vector<int> negative = {-1};
    EXPECT_THROW(mesh->AddBlendShapeFrame("x", 100.0f, negative, up), std::invalid_argument);
    // A dense array must have one entry per vertex, so three entries for four vertices are
    // refused.
    std::vector<Vector3> shortDense(3);
    EXPECT_THROW(mesh->AddBlendShapeFrame("x", 100.0f, shortDense, {}, {}), std::invalid_argument);
    EXPECT_EQ(mesh->blendShapeCount(), 1);

    EXPECT_EQ(mesh->GetBlendShapeIndex("笑い"), 0);
    // The refused calls must not leave an empty shape behind under this name.
    EXPECT_EQ(mesh->GetBlendShapeIndex("x"), -1);
    EXPECT_EQ(mesh->GetBlendShapeName(0), "笑い");
    EXPECT_THROW(mesh->GetBlendShapeName(1), std::out_of_range);
    EXPECT_THROW(mesh->GetBlendShapeFrame(0, 2), std::out_of_range);

    // A new vertex count drops the shapes, whose indices would no longer fit.
    mesh->SetVertices(std::vector<Vector3>(2));
    EXPECT_EQ(mesh->blendShapeCount(), 0);
}

TEST(MeshIndices, SubMeshesAreCheckedAgainstVertexCountAndFormat) {
    // More vertices than 16 bits can address, so index 66000 is a valid vertex and fails for the
    // format alone.
    auto mesh = MeshWithVertices(70000);
    mesh->SetSubMeshCount(3);
    struct Case {
        const char* what;
        std::vector<int> indices;
        int submesh;
        bool accepted;
    } cases[] = {
        {"ordinary triangle", {0, 1, 2}, 0, true},
        {"not a multiple of three", {0, 1}, 0, false},
        {"index past the vertices", {0, 1, 70000}, 1, false},
        {"negative index", {0, -1, 2}, 1, false},
        {"sub-mesh out of range", {0, 1, 2}, 3, false},
        {"index above 65535 in 16-bit format", {0, 1, 66000}, 2, false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // The out-of-range case has no indices of its own to read, so it reads sub-mesh 0 instead
        // and the value goes unused.
        const auto before = mesh->GetIndices(c.submesh < 3 ? c.submesh : 0);
        mesh->SetTriangles(c.indices, c.submesh);
        if (c.accepted) {
            EXPECT_EQ(mesh->GetTriangles(c.submesh), c.indices) << c.what;
            EXPECT_EQ(log.Count(LogType::Error), 0) << c.what;
        } else {
            // Exactly one error is expected per refused call, and the sub-mesh keeps the indices
            // it had.
            EXPECT_EQ(log.Count(LogType::Error), 1) << c.what;
            if (c.submesh < 3) EXPECT_EQ(mesh->GetIndices(c.submesh), before) << c.what;
        }
    }
    mesh->SetIndexFormat(IndexFormat::UInt32);
    std::vector<int> big = {0, 1, 66000};
    mesh->SetTriangles(big, 2);
    EXPECT_EQ(mesh->GetTriangles(2), big);
    // Back to 16-bit is refused while a large index is held.
    {
        LogCapture log;
        mesh->SetIndexFormat(IndexFormat::UInt16);
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_EQ(mesh->indexFormat(), IndexFormat::UInt32);
    }
    // The list joins the sub-meshes in order. Sub-mesh 1 adds nothing, because both attempts to
    // fill it were refused.
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 1, 66000}));
    // Bounds follow the vertices.
    EXPECT_EQ(mesh->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(mesh->bounds().max(), Vector3(69999, 0, 0));
}

TEST(MeshChannels, WrongSizedChannelIsRefusedAndCountChangeResizes) {
    auto mesh = MeshWithVertices(3);
    std::vector<Vector3> normals(3, Vector3(0, 1, 0));
    mesh->SetNormals(normals);
    {
        LogCapture log;
        mesh->SetNormals(std::vector<Vector3>(2));
        mesh->SetUVs(0, std::vector<Vector2>(4));
        mesh->SetBoneWeights(std::vector<BoneWeight>(1));
        // One error for each setter: 2, 4 and 1 entries all differ from the 3 vertices.
        EXPECT_EQ(log.Count(LogType::Error), 3);
    }
    EXPECT_EQ(mesh->normals(), normals);
    EXPECT_TRUE(mesh->uv().empty());
    // Growing from 3 to 5 vertices keeps the normals channel and pads it with zero vectors.
    mesh->SetVertices(std::vector<Vector3>(5));
    EXPECT_EQ(mesh->normals().size(), 5u);
    EXPECT_EQ(mesh->normals()[4], Vector3(0, 0, 0));
}
