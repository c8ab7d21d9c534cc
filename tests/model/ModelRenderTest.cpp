/*
 * Renders a real character off screen and compares the pixels with positions projected through the
 * same camera. The tests share one path: load the model, frame it with FrontCamera, render into a
 * texture, copy that to the CPU and look for pixels that differ from the background. The first
 * test draws raw model data, and the later ones use the public loader and bake the skinned mesh to
 * get vertex positions. They skip without a graphics context and require the model fixture.
 * Material style is global state, so the tests that change it reset it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ModelBuildSupport.h"
#include "ModelFixtures.h"
#include "RawModelScene.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/ImageConversion.h"
#include "engine/Player.h"
#include "engine/RenderTexture.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model/MaterialLoader.h"
#include "model/MMDModel.h"
#include "model/PMXModelLoader.h"
#include "engine/PlayerPrefs.h"
#include "shell/GlobalConstants.h"
#include "shell/ShellHooks.h"

using namespace engine;

namespace {

// Frame size in pixels. Pixel arrays are row by row with the bottom row first, as screen points
// count, so pixel (x, y) is at y * W + x.
constexpr int W = 128, H = 192;
// Background pixels are found by exact equality, so a model pixel of just this colour would count
// as background.
const Color32 kBackground(20, 40, 60, 255);

// The largest difference over red, green and blue; alpha is left out. For (10, 20, 30) and (12,
// 50, 30) it is 30.
int Diff(Color32 a, Color32 b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// A camera in front of the model (which faces +Z), fitting its height.
Camera* FrontCamera(const Bounds& b, std::shared_ptr<RenderTexture> target) {
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(kBackground);
    // This is the full vertical angle, so the distance below uses half of it, 15 degrees.
    camera->fieldOfView = 30.0f;
    camera->targetTexture = std::move(target);
    // Half the height plus a tenth, divided by tan 15°, is the distance at which the height fits;
    // the depth extent is added so that the front of the box fits too. With extents of 10 in Y and
    // 2 in Z that gives 11 / 0.268 + 2, about 43. The width plays no part.
    const float distance = b.extents.y * 1.1f / std::tan(15.0f * Mathf::Deg2Rad) + b.extents.z;
    camera->transform()->SetPosition(b.center + Vector3(0, 0, distance));
    // The camera stands on the +Z side, so half a turn makes it look back along -Z at the model's
    // front.
    camera->transform()->SetEulerAngles({0, 180, 0});
    return camera;
}

// Returns a CPU copy of the frame, so the target can be drawn into again without changing earlier
// results.
Texture2D RenderFrame(Camera* camera, const std::shared_ptr<RenderTexture>& target, const char* dumpName) {
    camera->Render();
    Texture2D frame(target->width(), target->height(), TextureFormat::RGBA32, false);
    // ReadPixels reads from the active render texture, so the target must be active for the copy
    // and is released right after it.
    RenderTexture::SetActive(target.get());
    frame.ReadPixels(Rect(0, 0, static_cast<float>(target->width()), static_cast<float>(target->height())), 0, 0);
    RenderTexture::SetActive(nullptr);
    // Set this variable to an existing directory to keep the frames as PNG files for a look by
    // eye; the stream does not create the directory.
    if (const char* dump = std::getenv("PARLORA_RENDER_DUMP")) {
        auto png = ImageConversion::EncodeToPNG(frame);
        std::ofstream(std::string(dump) + "/" + dumpName + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    return frame;
}

// Both corners are inclusive pixel indices. The box starts inside out, so the first pixel sets all
// four sides, and a frame with nothing drawn leaves x1 and y1 at -1.
struct PixelBox {
    int x0 = W, y0 = H, x1 = -1, y1 = -1, covered = 0;
};
// Expects a frame of exactly W by H pixels, as it indexes without a bounds check.
PixelBox NotBackground(const std::vector<Color32>& px) {
    PixelBox b;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (px[y * W + x] == kBackground) continue;
            ++b.covered;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

TEST(ModelRender, TheCharacterFillsItsProjectedBoxAndShowsItsFaceColours) {
    if (!Graphics::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
    PARLORA_REQUIRE_FIXTURE(path, "models/school-uniform/School Uniform Miku.pmx");
    Player player;
    auto scene = testsupport::BuildRawModelScene(path);
    auto target = std::make_shared<RenderTexture>(W, H, 24);
    Camera* camera = FrontCamera(scene.mesh->bounds(), target);
    camera->Render();
    Texture2D frame(W, H, TextureFormat::RGBA32, false);
    RenderTexture::SetActive(target.get());
    frame.ReadPixels(Rect(0, 0, W, H), 0, 0);
    RenderTexture::SetActive(nullptr);
    const auto px = frame.GetPixels32();
    if (const char* dump = std::getenv("PARLORA_RENDER_DUMP")) {
        auto png = ImageConversion::EncodeToPNG(frame);
        std::ofstream(std::string(dump) + "/model_front.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // The box of the projected vertices of the visible parts (the model hides one with alpha 0)
    // against the box of the pixels that are not background.
    const auto& model = *scene.model;
    // The minimums start at the far edges and the maximums at 0, so the first projected vertex
    // replaces them.
    float x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (const auto& part : model.Parts) {
        if (part.Material.DiffuseColor.a <= 0.0f) continue;
        // BaseShift and TriangleIndexNum count entries of the index array, so this visits the
        // part's corners, not its triangles.
        for (int t = part.BaseShift; t < part.BaseShift + part.TriangleIndexNum; ++t) {
            // The raw coordinates are used directly as world positions, which holds only while the
            // scene leaves the mesh at the origin, unrotated and unscaled.
            Vector3 s = camera->WorldToScreenPoint(model.Vertices[model.TriangleIndexes[t]].Coordinate);
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
    }
    int px0 = W, py0 = H, px1 = -1, py1 = -1, covered = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (px[y * W + x] == kBackground) continue;
            ++covered;
            px0 = std::min(px0, x), py0 = std::min(py0, y), px1 = std::max(px1, x), py1 = std::max(py1, y);
        }
    }
    EXPECT_NEAR(px0, x0, 2.0f);
    // px1 is the index of the last covered pixel, so its right edge is at px1 + 1. A pixel 99
    // matches a projected edge near 100.
    EXPECT_NEAR(px1 + 1, x1, 2.0f);
    EXPECT_NEAR(py0, y0, 2.0f);
    EXPECT_NEAR(py1 + 1, y1, 2.0f);
    // The edges alone could come from a few stray pixels, so at least a fifth of the box must be
    // filled.
    EXPECT_GT(covered, (x1 - x0) * (y1 - y0) / 5);
    // Background everywhere outside that box.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Tests the pixel's centre, half a pixel in from its corner, and leaves one pixel of
            // slack around the projected box for edge rounding.
            if (x + 0.5f < x0 - 1 || x + 0.5f > x1 + 1 || y + 0.5f < y0 - 1 || y + 0.5f > y1 + 1) {
                ASSERT_EQ(px[y * W + x], kBackground) << x << "," << y;
            }
        }
    }

    // Where the face parts face the camera, their pixels show what the part draws: the texture's
    // colour times the diffuse colour, or the diffuse colour where its texture file is missing.
    int faceSamples = 0, faceMatches = 0, texturedMatches = 0;
    for (std::size_t p = 0; p < model.Parts.size(); ++p) {
        const std::string& name = model.Parts[p].Material.Name;
        // Materials are listed in part order, so index p serves both lists here.
        if (name != "face00" && name != "首") continue;
        const auto& material = *scene.materials[p];
        auto tex = material.mainTexture();
        const Color diffuse = material.GetColor("_Color");
        const auto& part = model.Parts[p];
        for (int t = part.BaseShift; t + 2 < part.BaseShift + part.TriangleIndexNum; t += 3) {
            int a = model.TriangleIndexes[t], b = model.TriangleIndexes[t + 1], c = model.TriangleIndexes[t + 2];
            // The middle of the triangle is sampled, as it is farthest from the edges, where
            // neighbouring triangles or the background could be hit.
            Vector3 pos = (model.Vertices[a].Coordinate + model.Vertices[b].Coordinate + model.Vertices[c].Coordinate) / 3.0f;
            Vector3 n = (model.Vertices[a].Normal + model.Vertices[b].Normal + model.Vertices[c].Normal).normalized();
            // The camera looks along -Z, so a normal with Z of at least 0.8 is within about 37
            // degrees of facing it.
            if (n.z < 0.8f) continue;  // turned away or seen edge-on
            Vector3 s = camera->WorldToScreenPoint(pos);
            Color expected = diffuse;
            if (tex) {
                Vector2 uv = (model.Vertices[a].UvCoordinate + model.Vertices[b].UvCoordinate + model.Vertices[c].UvCoordinate) / 3.0f;
                // The file's V runs from the top of the image and GetPixel counts rows from the
                // bottom, hence 1 - V: a V of 0.25 in a texture 256 high reads row 192.
                Color texel = tex->GetPixel(static_cast<int>(uv.x * tex->width()), static_cast<int>((1 - uv.y) * tex->height()));
                expected = texel * diffuse;
            }
            ++faceSamples;
            // The casts cut the screen point down to the pixel that contains it. The tolerance of
            // 24 per channel leaves room for filtering and for averaging the three corners.
            if (Diff(px[static_cast<int>(s.y) * W + static_cast<int>(s.x)], Color32(expected)) <= 24) {
                ++faceMatches;
                if (tex) ++texturedMatches;
            }
        }
    }
    // Without enough samples the comparisons below would say nothing.
    ASSERT_GT(faceSamples, 20);
    // Samples are not tested for being hidden, so triangles covered by other parts may miss; more
    // than half must still match.
    EXPECT_GT(faceMatches, faceSamples / 2) << faceMatches << " of " << faceSamples;
    EXPECT_GT(texturedMatches, 5);
}

}  // namespace

namespace {

// The parameter is the material style, so the test body runs once for each style listed at the
// instantiation.
class LoadedModelRender : public ::testing::TestWithParam<MaterialLoader::MaterialType> {};

// The model as the app builds it, in both material styles: its pixels fill the box of its
// skinned vertices as projected, the rest stays background, and the face parts show their
// material's colour (their texture file is missing from the model's folder).
TEST_P(LoadedModelRender, TheBuiltCharacterFillsItsProjectedBoxAndShowsItsFace) {
    if (!Graphics::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
    PARLORA_REQUIRE_FIXTURE(path, "models/school-uniform/School Uniform Miku.pmx");
    TestApp app;
    // The style is global and is read while the model is built. It is put back straight after the
    // load and before the first assertion on the result, so a failed load cannot leak it into
    // other tests.
    const auto previousStyle = MaterialLoader::UseMaterialType();
    MaterialLoader::SetUseMaterialType(GetParam());
    Transform* t = modelbuild_test::Await<Transform*>(app, [path] { return PMXModelLoader::LoadPMXModel(path, nullptr); });
    MaterialLoader::SetUseMaterialType(previousStyle);
    ASSERT_NE(t, nullptr);
    auto* renderer = t->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    Mesh baked;
    // Baking applies the current bone pose and gives vertices in the renderer's own space, so they
    // need toWorld before projection.
    renderer->BakeMesh(baked);
    const Matrix4x4 toWorld = renderer->transform()->localToWorldMatrix();
    // The Bounds constructor takes a full size, so the extents are doubled. Only the centre is
    // transformed; the size is used as baked.
    Bounds bounds(toWorld.MultiplyPoint3x4(baked.bounds().center), baked.bounds().extents * 2.0f);

    auto target = std::make_shared<RenderTexture>(W, H, 24);
    Camera* camera = FrontCamera(bounds, target);
    const bool toon = GetParam() == MaterialLoader::MaterialType::MToon10;
    const auto frame = RenderFrame(camera, target, toon ? "built_toon" : "built_default");
    const auto px = frame.GetPixels32();

    const auto& materials = renderer->sharedMaterials();
    float x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (int s = 0; s < baked.subMeshCount() && s < static_cast<int>(materials.size()); ++s) {
        // Fully transparent parts leave no pixels, so counting their vertices would make the
        // expected box too large.
        if (materials[s]->GetColor("_Color").a <= 0.0f) continue;
        for (int i : baked.GetIndices(s)) {
            Vector3 p = camera->WorldToScreenPoint(toWorld.MultiplyPoint3x4(baked.vertices()[i]));
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    PixelBox box = NotBackground(px);
    EXPECT_NEAR(box.x0, x0, 2.0f);
    EXPECT_NEAR(box.x1 + 1, x1, 2.0f);
    EXPECT_NEAR(box.y0, y0, 2.0f);
    EXPECT_NEAR(box.y1 + 1, y1, 2.0f);
    EXPECT_GT(box.covered, (x1 - x0) * (y1 - y0) / 5);

    int samples = 0, matches = 0;
    for (int s = 0; s < baked.subMeshCount() && s < static_cast<int>(materials.size()); ++s) {
        if (materials[s]->name != "face00") continue;
        // With no texture the expected colour is the material's colour alone, and one value serves
        // the whole part.
        EXPECT_EQ(materials[s]->mainTexture(), nullptr);
        const Color32 expected(materials[s]->GetColor("_Color"));
        auto tris = baked.GetIndices(s);
        for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
            Vector3 a = baked.vertices()[tris[k]], b = baked.vertices()[tris[k + 1]], c = baked.vertices()[tris[k + 2]];
            // The sum needs no division by three, since normalising removes the length.
            Vector3 n = toWorld.MultiplyVector(baked.normals()[tris[k]] + baked.normals()[tris[k + 1]] + baked.normals()[tris[k + 2]]).normalized();
            if (n.z < 0.8f) continue;
            Vector3 p = camera->WorldToScreenPoint(toWorld.MultiplyPoint3x4((a + b + c) / 3.0f));
            ++samples;
            if (Diff(px[static_cast<int>(p.y) * W + static_cast<int>(p.x)], expected) <= 24) ++matches;
        }
    }
    ASSERT_GT(samples, 20);
    EXPECT_GT(matches, samples / 2) << matches << " of " << samples;
}

INSTANTIATE_TEST_SUITE_P(Styles, LoadedModelRender,
                         ::testing::Values(MaterialLoader::MaterialType::Default, MaterialLoader::MaterialType::MToon10),
                         [](const auto& info) {
                             // The returned text becomes part of the test's name, so it must be
                             // unique for each style.
                             return info.param == MaterialLoader::MaterialType::Default ? "Default" : "MToon10";
                         });

}  // namespace

namespace {

// Turning an arm bone moves the hand's skinned vertices; the pixel where their centre now
// projects shows the hand, and the pixel where it was at rest shows the background again.
TEST(LoadedModelRenderPose, ASkinnedHandLandsOnThePixelItsWorldPositionProjectsTo) {
    if (!Graphics::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
    PARLORA_REQUIRE_FIXTURE(path, "models/school-uniform/School Uniform Miku.pmx");
    TestApp app;
    Transform* t = modelbuild_test::Await<Transform*>(app, [path] { return PMXModelLoader::LoadPMXModel(path, nullptr); });
    ASSERT_NE(t, nullptr);
    auto* renderer = t->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const auto& bones = renderer->bones();
    int wrist = -1;
    Transform* arm = nullptr;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Entries in the bone list may be empty, so they are checked before their names are read.
        if (!bones[i]) continue;
        if (bones[i]->gameObject()->name == "左手首") wrist = static_cast<int>(i);
        if (bones[i]->gameObject()->name == "左腕") arm = bones[i].get();
    }
    ASSERT_GE(wrist, 0);
    ASSERT_NE(arm, nullptr);
    const auto& weights = renderer->sharedMesh()->boneWeights();
    std::vector<int> hand;
    for (std::size_t v = 0; v < weights.size(); ++v) {
        // Only vertices that follow the wrist almost alone are taken. They move nearly rigidly
        // with it, so their average is a fair position for the hand.
        if (weights[v].boneIndex0 == wrist && weights[v].weight0 > 0.9f) hand.push_back(static_cast<int>(v));
    }
    ASSERT_GT(hand.size(), 20u);
    const Matrix4x4 toWorld = renderer->transform()->localToWorldMatrix();
    // Bakes afresh on each call, so it gives the hand's centre in the pose of that moment. Reusing
    // toWorld is fine because turning an arm bone does not move the renderer's own transform.
    auto handCentre = [&] {
        Mesh baked;
        renderer->BakeMesh(baked);
        Vector3 sum;
        for (int v : hand) sum += toWorld.MultiplyPoint3x4(baked.vertices()[v]);
        return std::pair{sum / static_cast<float>(hand.size()), baked.bounds()};
    };
    auto [restHand, restBounds] = handCentre();
    Bounds bounds(toWorld.MultiplyPoint3x4(restBounds.center), restBounds.extents * 2.0f);
    auto target = std::make_shared<RenderTexture>(W, H, 24);
    // The camera is framed on the rest pose and left there for both frames, so pixel positions can
    // be compared between them.
    Camera* camera = FrontCamera(bounds, target);
    const auto rest = RenderFrame(camera, target, "pose_rest").GetPixels32();

    // The turn is multiplied on the left, so it happens about the parent's Z axis. The bone's
    // children, wrist included, follow it.
    arm->SetLocalRotation(Quaternion::AngleAxis(-50.0f, Vector3(0, 0, 1)) * arm->localRotation());
    auto [movedHand, unusedBounds] = handCentre();
    const auto posed = RenderFrame(camera, target, "pose_arm").GetPixels32();

    Vector3 restPixel = camera->WorldToScreenPoint(restHand), movedPixel = camera->WorldToScreenPoint(movedHand);
    // If the two points were only a few pixels apart, the hand would still cover its old place and
    // the background checks below could not hold.
    ASSERT_GT((Vector2(restPixel.x, restPixel.y) - Vector2(movedPixel.x, movedPixel.y)).magnitude(), 8.0f);
    auto at = [](const std::vector<Color32>& px, const Vector3& s) {
        return px[static_cast<int>(s.y) * W + static_cast<int>(s.x)];
    };
    // The four checks cross two frames with two places. Each place shows the hand in one frame and
    // background in the other, so a hand that stayed behind or was drawn twice would fail.
    EXPECT_NE(at(rest, restPixel), kBackground);
    EXPECT_EQ(at(posed, restPixel), kBackground);
    EXPECT_EQ(at(rest, movedPixel), kBackground);
    EXPECT_NE(at(posed, movedPixel), kBackground);
    // The hand is skin: the same colour where it was and where it went.
    EXPECT_LE(Diff(at(posed, movedPixel), at(rest, restPixel)), 40);
}

}  // namespace

namespace {

// The stored style key picks the materials of the models a run builds, and the settings panel's
// switch picks them for the models built after it; the real model draws in both styles, and the
// two look different.
TEST(ModelStyleSetting, TheKeyAndThePanelPickTheStyleTheRealModelIsBuiltAndDrawnIn) {
    if (!Graphics::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
    PARLORA_REQUIRE_FIXTURE(path, "models/school-uniform/School Uniform Miku.pmx");
    TestApp app;
    // Connects the panel's hook to the material loader. The last two steps go through that hook,
    // so this has to come first.
    MaterialLoader::RegisterStyleSetter();
    const std::string& key = GlobalConstants::KEY_APP_SETTING_MODEL_RENDER_TYPE;
    // The steps run in order on shared state. Resetting the style makes the loader go by the
    // stored key again, as at the start of a run, and without a key the style is toon. The panel
    // steps do no reset, so there the switch itself must take effect.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool toon;
    } steps[] = {
        {"stored 0, a new run", [&] { PlayerPrefs::SetInt(key, 0); MaterialLoader::ResetUseMaterialType(); }, false},
        {"stored 1, a new run", [&] { PlayerPrefs::SetInt(key, 1); MaterialLoader::ResetUseMaterialType(); }, true},
        {"no key, a new run", [&] { PlayerPrefs::DeleteKey(key); MaterialLoader::ResetUseMaterialType(); }, true},
        {"the panel picks default", [] { ShellHooks::SetMaterialStyle(ShellHooks::MaterialStyle::Default); }, false},
        {"the panel picks toon", [] { ShellHooks::SetMaterialStyle(ShellHooks::MaterialStyle::Toon); }, true},
    };
    // Indexed by the toon flag: 0 for default, 1 for toon. Later steps overwrite earlier ones, so
    // the comparison at the end uses the frames of the two panel steps.
    std::vector<Color32> frames[2];
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        Transform* t = modelbuild_test::Await<Transform*>(app, [path] { return PMXModelLoader::LoadPMXModel(path, nullptr); });
        ASSERT_NE(t, nullptr);
        auto* renderer = t->GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        int toonMaterials = 0;
        for (const auto& m : renderer->sharedMaterials())
            toonMaterials += m->shader() && m->shader()->name == MaterialLoader::MToon10ShaderName;
        // Every material or none: a model with mixed styles fails in both directions.
        EXPECT_EQ(toonMaterials, step.toon ? static_cast<int>(renderer->sharedMaterials().size()) : 0);

        Mesh baked;
        renderer->BakeMesh(baked);
        const Matrix4x4 toWorld = renderer->transform()->localToWorldMatrix();
        Bounds bounds(toWorld.MultiplyPoint3x4(baked.bounds().center), baked.bounds().extents * 2.0f);
        auto target = std::make_shared<RenderTexture>(W, H, 24);
        Camera* camera = FrontCamera(bounds, target);
        auto px = RenderFrame(camera, target, step.toon ? "style_toon" : "style_default").GetPixels32();
        // A tenth of the 24576 pixels, so more than 2457 must be covered. This shows that the
        // model was really drawn before the styles are compared.
        EXPECT_GT(NotBackground(px).covered, W * H / 10);
        frames[step.toon] = std::move(px);
        // Camera and model go at once, so the next step's frame holds a single character and not
        // two on top of each other.
        Object::DestroyImmediate(camera->gameObject());
        Object::DestroyImmediate(t->root()->gameObject());
    }
    int differing = 0;
    // Adds 1 for each pixel that differs by more than 24 in some channel, so small rounding
    // differences do not count as a change of style.
    for (std::size_t i = 0; i < frames[0].size(); ++i) differing += Diff(frames[0][i], frames[1][i]) > 24;
    // More than 491 pixels, a fiftieth of the frame.
    EXPECT_GT(differing, W * H / 50);
    // The hook and the style outlive this test, so both are cleared for the tests that run after
    // it in the same process.
    ShellHooks::SetMaterialStyleSetter(nullptr);
    MaterialLoader::ResetUseMaterialType();
}

}  // namespace
