#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "RawModelScene.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/ImageConversion.h"
#include "engine/Player.h"
#include "engine/RenderTexture.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

constexpr int W = 128, H = 192;
const Color32 kBackground(20, 40, 60, 255);

int Diff(Color32 a, Color32 b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// A camera in front of the model (which faces +Z), fitting its height.
Camera* FrontCamera(const Bounds& b, std::shared_ptr<RenderTexture> target) {
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(kBackground);
    camera->fieldOfView = 30.0f;
    camera->targetTexture = std::move(target);
    const float distance = b.extents.y * 1.1f / std::tan(15.0f * Mathf::Deg2Rad) + b.extents.z;
    camera->transform()->SetPosition(b.center + Vector3(0, 0, distance));
    camera->transform()->SetEulerAngles({0, 180, 0});
    return camera;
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
    float x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (const auto& part : model.Parts) {
        if (part.Material.DiffuseColor.a <= 0.0f) continue;
        for (int t = part.BaseShift; t < part.BaseShift + part.TriangleIndexNum; ++t) {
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
    EXPECT_NEAR(px1 + 1, x1, 2.0f);
    EXPECT_NEAR(py0, y0, 2.0f);
    EXPECT_NEAR(py1 + 1, y1, 2.0f);
    EXPECT_GT(covered, (x1 - x0) * (y1 - y0) / 5);
    // Background everywhere outside that box.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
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
        if (name != "face00" && name != "首") continue;
        const auto& material = *scene.materials[p];
        auto tex = material.mainTexture();
        const Color diffuse = material.GetColor("_Color");
        const auto& part = model.Parts[p];
        for (int t = part.BaseShift; t + 2 < part.BaseShift + part.TriangleIndexNum; t += 3) {
            int a = model.TriangleIndexes[t], b = model.TriangleIndexes[t + 1], c = model.TriangleIndexes[t + 2];
            Vector3 pos = (model.Vertices[a].Coordinate + model.Vertices[b].Coordinate + model.Vertices[c].Coordinate) / 3.0f;
            Vector3 n = (model.Vertices[a].Normal + model.Vertices[b].Normal + model.Vertices[c].Normal).normalized();
            if (n.z < 0.8f) continue;  // turned away or seen edge-on
            Vector3 s = camera->WorldToScreenPoint(pos);
            Color expected = diffuse;
            if (tex) {
                Vector2 uv = (model.Vertices[a].UvCoordinate + model.Vertices[b].UvCoordinate + model.Vertices[c].UvCoordinate) / 3.0f;
                Color texel = tex->GetPixel(static_cast<int>(uv.x * tex->width()), static_cast<int>((1 - uv.y) * tex->height()));
                expected = texel * diffuse;
            }
            ++faceSamples;
            if (Diff(px[static_cast<int>(s.y) * W + static_cast<int>(s.x)], Color32(expected)) <= 24) {
                ++faceMatches;
                if (tex) ++texturedMatches;
            }
        }
    }
    ASSERT_GT(faceSamples, 20);
    EXPECT_GT(faceMatches, faceSamples / 2) << faceMatches << " of " << faceSamples;
    EXPECT_GT(texturedMatches, 5);
}

}  // namespace
