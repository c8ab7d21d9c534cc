/*
 * Draws small scenes with OpenGL into an off-screen target and compares the pixels that come back
 * with expected colours. The fixture sets up a camera and target, tests add quads with their
 * materials, then a render reads the whole image into memory. World points are projected through
 * the same camera to find the pixel to inspect, so the checks do not hard-code screen positions.
 * Where no OpenGL context is available, the tests are skipped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Player.h"
#include "engine/RenderTexture.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

constexpr int W = 64, H = 48;
// No test draws this colour, so a black or wrongly coloured pixel can be told from one that
// nothing touched.
const Color32 kBackground(10, 20, 30, 255);

// A unit quad in the XY plane facing -Z (towards a camera at -Z), corners at +-0.5.
std::shared_ptr<Mesh> Quad(Vector3 normal = {0, 0, -1}) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> v{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    // Positions go in first, because normals, UVs and triangle indices are checked against the
    // vertex count.
    mesh->SetVertices(v);
    mesh->SetNormals(std::vector<Vector3>(4, normal));
    std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->SetUVs(0, uv);
    // Both triangles run clockwise as seen from -Z, which makes that side the front. Reversing the
    // order would have the quad culled in front of the fixture's camera.
    std::vector<int> tris{0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(tris, 0);
    return mesh;
}

std::shared_ptr<Material> Flat(const Color& color, int queue = -1) {
    auto m = std::make_shared<Material>(nullptr);
    m->SetColor("_Color", color);
    // A negative queue means the material keeps the queue it already has.
    if (queue >= 0) m->SetRenderQueue(queue);
    return m;
}

std::shared_ptr<Texture2D> Solid(Color32 c, int w = 1, int h = 1) {
    auto t = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, false);
    t->SetPixels32(std::vector<Color32>(static_cast<std::size_t>(w * h), c));
    // Point filtering returns texels unmixed, so the expected colours can be exact.
    t->filterMode = FilterMode::Point;
    t->Apply();
    return t;
}

int Diff(Color32 a, Color32 b) {
    // The largest difference among red, green and blue counts; alpha is left out, so a mismatch
    // there goes unnoticed unless a test compares whole colours.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class MeshRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Graphics::IsAvailable()) {
            // The skip returns from SetUp at once and the test body does not run, so the null
            // camera is not used.
            GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
        }
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        // From z = -2 the camera looks along +Z at quads near the origin, whose fronts face it.
        camera->transform()->SetPosition({0, 0, -2});
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(kBackground);
        target = std::make_shared<RenderTexture>(W, H, 24);
        camera->targetTexture = target;
    }

    // The default mesh is built anew on each call, so quads do not share one unless a test passes
    // it in. The material may be null and set later through the returned renderer.
    MeshRenderer* AddQuad(const std::string& name, std::shared_ptr<Material> material, Vector3 position = {},
                          std::shared_ptr<Mesh> mesh = Quad()) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    std::vector<Color32> Render() {
        camera->Render();
        Texture2D tex(W, H, TextureFormat::RGBA32, false);
        // ReadPixels copies from the active target, so ours must be made active after drawing and
        // before the copy. Resetting it to null afterwards keeps later code from reading or
        // drawing there by accident.
        RenderTexture::SetActive(target.get());
        tex.ReadPixels(Rect(0, 0, W, H), 0, 0);
        RenderTexture::SetActive(nullptr);
        return tex.GetPixels32();
    }
    static Color32 At(const std::vector<Color32>& px, float x, float y) {
        // Rows start at the bottom, and fractions are cut off, so x = 10.9 picks column 10. The
        // index is not checked: a point outside the 64 by 48 image would read past its row or the
        // vector.
        return px[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
    }
    Color32 AtWorld(const std::vector<Color32>& px, Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return At(px, s.x, s.y);
    }

    // Declared first, so it is constructed before the camera object is created and destroyed after
    // the render target is released.
    Player player;
    Camera* camera = nullptr;
    std::shared_ptr<RenderTexture> target;
};

TEST_F(MeshRender, AQuadCoversExactlyThePixelsItsProjectionSays) {
    AddQuad("Quad", Flat(Color(1.0f, 0.5f, 0.0f, 1.0f)), {0.1f, -0.05f, 0});
    auto px = Render();
    // These are the quad's own corners: its centre (0.1, -0.05) minus and plus 0.5. The quad is
    // parallel to the image plane, so its projection is an upright rectangle and two corners
    // describe it.
    Vector3 lo = camera->WorldToScreenPoint({-0.4f, -0.55f, 0}), hi = camera->WorldToScreenPoint({0.6f, 0.45f, 0});
    int inside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Coverage is decided at pixel centres, hence the half. Centres within 0.01 of an edge
            // count as neither in nor out, since rounding could send them either way.
            float cx = x + 0.5f, cy = y + 0.5f;
            bool in = cx > lo.x + 0.01f && cx < hi.x - 0.01f && cy > lo.y + 0.01f && cy < hi.y - 0.01f;
            bool out = cx < lo.x - 0.01f || cx > hi.x + 0.01f || cy < lo.y - 0.01f || cy > hi.y + 0.01f;
            Color32 c = At(px, x, y);
            if (in) {
                ++inside;
                ASSERT_LE(Diff(c, Color32(255, 128, 0, 255)), 1) << x << "," << y;
            } else if (out) {
                ASSERT_EQ(c, kBackground) << x << "," << y;
            }
        }
    }
    // Guards against an empty pass: if the quad projected to almost nothing, the loop would have
    // little to check.
    EXPECT_GT(inside, 200);
}

TEST_F(MeshRender, BackFacesAreCulledUnlessTheMaterialIsDoubleSided) {
    auto* r = AddQuad("Quad", Flat(Color::green));
    r->transform()->SetEulerAngles({0, 180, 0});  // its back towards the camera
    EXPECT_EQ(AtWorld(Render(), {0, 0, 0}), kBackground);
    struct Case {
        const char* property;
        float value;
    } cases[] = {{"_Cull", 0}, {"_M_CullMode", 0}, {"_DoubleSided", 1}};
    for (const auto& c : cases) {
        // A new material per case keeps the property set by the previous case from helping this
        // one pass.
        r->SetSharedMaterial(Flat(Color::green));
        r->sharedMaterial()->SetFloat(c.property, c.value);
        EXPECT_EQ(AtWorld(Render(), {0, 0, 0}), Color32(0, 255, 0, 255)) << c.property;
    }
    // The last case left _DoubleSided at 1, which would show the back by itself; it is cleared so
    // that only the cull mode is tested.
    r->sharedMaterial()->SetFloat("_DoubleSided", 0);
    r->sharedMaterial()->SetFloat("_M_CullMode", 1);  // front faces culled: the back shows
    EXPECT_EQ(AtWorld(Render(), {0, 0, 0}), Color32(0, 255, 0, 255));
}

TEST_F(MeshRender, TheMainTextureShowsItsColoursTimesTheMaterialColour) {
    auto tex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    const Color32 bl(255, 0, 0, 255), br(0, 255, 0, 255), tl(0, 0, 255, 255), tr(255, 255, 255, 255);
    tex->SetPixels32(std::vector<Color32>{bl, br, tl, tr});  // rows from the bottom
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto material = Flat(Color::white);
    material->SetMainTexture(tex);
    AddQuad("Quad", material);
    auto px = Render();
    // Offsets of a quarter map to UV 0.25 and 0.75, the centres of the four texels, well away from
    // any texel border.
    EXPECT_EQ(AtWorld(px, {-0.25f, -0.25f, 0}), bl);
    EXPECT_EQ(AtWorld(px, {0.25f, -0.25f, 0}), br);
    EXPECT_EQ(AtWorld(px, {-0.25f, 0.25f, 0}), tl);
    EXPECT_EQ(AtWorld(px, {0.25f, 0.25f, 0}), tr);

    material->SetColor("_Color", Color(0.5f, 1.0f, 1.0f, 1.0f));
    EXPECT_LE(Diff(AtWorld(Render(), {0.25f, 0.25f, 0}), Color32(128, 255, 255, 255)), 1);

    // A changed texture is uploaded again after Apply.
    tex->SetPixel(1, 1, Color::black);
    tex->Apply();
    EXPECT_EQ(AtWorld(Render(), {0.25f, 0.25f, 0}), Color32(0, 0, 0, 255));
}

TEST_F(MeshRender, AMissingTextureDrawsTheMaterialColour) {
    const Color32 expected(51, 204, 102, 255);
    auto material = Flat(Color(expected));
    auto* r = AddQuad("Quad", material);
    EXPECT_EQ(AtWorld(Render(), {0, 0, 0}), expected) << "no texture set";

    auto destroyed = Solid(Color32(255, 0, 255, 255));
    material->SetMainTexture(destroyed);
    // The shared pointers still hold the object, so the material refers to a destroyed texture,
    // not to freed memory; drawing has to notice this and fall back to the plain colour.
    Object::DestroyImmediate(destroyed.get());
    EXPECT_EQ(AtWorld(Render(), {0, 0, 0}), expected) << "destroyed texture";

    auto compressedShort = std::make_shared<Texture2D>(8, 8, TextureFormat::DXT1, false);
    material->SetMainTexture(compressedShort);  // zero blocks decode to black, never garbage
    Color32 c = AtWorld(Render(), {0, 0, 0});
    EXPECT_TRUE(c == Color32(0, 0, 0, 255) || c == expected);

    // A material without any colour property draws white; a renderer without material nothing.
    r->SetSharedMaterial(std::make_shared<Material>(nullptr));
    EXPECT_EQ(AtWorld(Render(), {0, 0, 0}), Color32(255, 255, 255, 255));
    // An empty material list also clears the material set just before, so nothing is drawn.
    r->SetSharedMaterials({});
    EXPECT_EQ(AtWorld(Render(), {0, 0, 0}), kBackground);
}

TEST_F(MeshRender, OpaqueQueuesDrawFirstThenTransparentOnesBackToFront) {
    camera->backgroundColor = Color::black;
    // Made nearest first: only the queue order and the distance sort give the right blend.
    AddQuad("NearGlass", Flat(Color(1, 0, 0, 0.5f), 3000), {0.2f, 0, -0.5f})->transform()->SetLocalScale({0.5f, 0.5f, 1});
    AddQuad("FarGlass", Flat(Color(0, 0, 1, 0.5f), 3000), {0, 0, 0});
    // The wall spans x from -1 to 1, wider than the far glass at -0.5 to 0.5, which leaves bare
    // wall visible at -0.9.
    AddQuad("Wall", Flat(Color::green, 2000), {0, 0, 0.5f})->transform()->SetLocalScale({2, 1, 1});
    auto px = Render();
    // Wall alone, far glass over the wall, near glass over both.
    EXPECT_LE(Diff(AtWorld(px, {-0.9f, 0, 0.5f}), Color32(0, 255, 0, 255)), 1);
    EXPECT_LE(Diff(AtWorld(px, {-0.3f, 0, 0}), Color32(0, 128, 128, 255)), 2);
    // Half blue over green gives (0, 128, 128); half red over that gives (128, 64, 64). Each blend
    // may round, hence the tolerance of 2.
    EXPECT_LE(Diff(AtWorld(px, {0.2f, 0, -0.5f}), Color32(128, 64, 64, 255)), 2);
    // The transparent parts' own alpha is blended; an opaque colour's alpha is ignored.
    auto* solid = AddQuad("SolidHalfAlpha", Flat(Color(1, 1, 0, 0.5f)), {0, 0.6f, -0.9f});
    solid->transform()->SetLocalScale({0.2f, 0.2f, 1});
    EXPECT_EQ(AtWorld(Render(), {0, 0.6f, -0.9f}), Color32(255, 255, 0, 255));
}

TEST_F(MeshRender, SkinnedMeshesDrawWithTheirBonePosesAndBlendShapes) {
    auto mesh = Quad();
    std::vector<BoneWeight> weights(4);
    for (auto& w : weights) w.weight0 = 1.0f;
    mesh->SetBoneWeights(weights);
    // With an identity bind pose and full weight on one bone, each vertex lands where the bone's
    // own transform puts it.
    std::vector<Matrix4x4> bind{Matrix4x4::identity};
    mesh->SetBindposes(bind);
    std::vector<Vector3> up(4, Vector3(0, 0.3f, 0));
    mesh->AddBlendShapeFrame("up", 100.0f, up, {}, {});
    auto* go = GameObject::Create("Body");
    auto* bone = GameObject::Create("Bone", go->transform())->transform();
    auto* r = go->AddComponent<SkinnedMeshRenderer>();
    r->SetSharedMesh(mesh);
    r->SetBones(std::vector<Transform*>{bone});
    r->SetSharedMaterial(Flat(Color::red));
    r->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});

    bone->SetLocalPosition({0.9f, 0, 0});  // world x 0.45 (the body scales the bone)
    auto px = Render();
    // The body's scale halves the quad, so around the bone it covers x from 0.2 to 0.7. Finding
    // background at -0.1 shows that the mesh follows the bone and not the renderer's position.
    EXPECT_EQ(AtWorld(px, {0.45f, 0, 0}), Color32(255, 0, 0, 255));
    EXPECT_EQ(AtWorld(px, {-0.1f, 0, 0}), kBackground);

    r->SetBlendShapeWeight(0, 100.0f);  // +0.3 up in mesh space, before skinning
    px = Render();
    // The shift of 0.3 is halved to 0.15 in the world, so the quad now covers y from -0.10 to
    // 0.40. Both sample points change sides compared with the unshifted quad, which spans -0.25 to
    // 0.25.
    EXPECT_EQ(AtWorld(px, {0.45f, 0.32f, 0}), Color32(255, 0, 0, 255));
    EXPECT_EQ(AtWorld(px, {0.45f, -0.12f, 0}), kBackground);

    go->SetActive(false);
    EXPECT_EQ(AtWorld(Render(), {0.45f, 0, 0}), kBackground);
}

TEST_F(MeshRender, SphereMapsAndToonRampsChangeTheDefaultStyle) {
    struct Case {
        const char* property;
        Color32 texel;
        // With a base of 200, multiplying by 128 gives 200 * 128 / 255, about 100, while adding
        // 100 saturates at 255. The textures are one solid colour, so the result does not depend
        // on where they are sampled.
        Color32 expected;
    } cases[] = {
        {"_SphereMulTex", Color32(128, 255, 64, 255), Color32(100, 200, 50, 255)},
        {"_SphereAddTex", Color32(100, 50, 0, 255), Color32(255, 250, 200, 255)},
        {"_ToonTex", Color32(128, 128, 128, 255), Color32(100, 100, 100, 255)},
    };
    auto* r = AddQuad("Quad", nullptr);
    for (const auto& c : cases) {
        auto m = Flat(Color(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f));
        m->SetTexture(c.property, Solid(c.texel));
        r->SetSharedMaterial(m);
        Color32 got = AtWorld(Render(), {0, 0, 0});
        EXPECT_LE(Diff(got, c.expected), 2) << c.property << " " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
}

TEST_F(MeshRender, TheToonStyleShadesAwayFromTheLight) {
    auto shader = std::make_shared<Shader>("Test/MToon10");
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_Color", Color(1, 1, 1, 1));
    m->SetColor("_ShadeColor", Color(0.2f, 0.2f, 0.6f, 1));
    m->SetFloat("_ShadingToonyFactor", 0.9f);
    // No light is created in this scene, so the shading relies on the direction used by default.
    // The normals point along it and against it; culling goes by winding, so both quads stay
    // visible whichever way their normals point.
    const Vector3 towardsLight = Vector3(-0.5f, 1.0f, 0.5f).normalized();
    AddQuad("Lit", m, {-0.5f, 0, 0}, Quad(towardsLight))->transform()->SetLocalScale({0.5f, 0.5f, 1});
    AddQuad("Shaded", m, {0.5f, 0, 0}, Quad(-towardsLight))->transform()->SetLocalScale({0.5f, 0.5f, 1});
    auto px = Render();
    EXPECT_EQ(AtWorld(px, {-0.5f, 0, 0}), Color32(255, 255, 255, 255));
    // The shade colour replaces the white completely: 0.2 * 255 = 51 and 0.6 * 255 = 153.
    EXPECT_LE(Diff(AtWorld(px, {0.5f, 0, 0}), Color32(51, 51, 153, 255)), 1);
}

}  // namespace
