// The real model rendered while a real dance plays: the arms move on screen, and a skinned hand
// lands where its world position projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "PlayerTestSupport.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/ImageConversion.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "model/PMXModelLoader.h"

using namespace player_test;
using namespace engine;

namespace {

constexpr int W = 128, H = 192;
const Color32 kBackground(20, 40, 60, 255);

// Largest difference over red, green and blue; alpha is ignored. (20, 40, 60) against (30, 90, 55)
// gives 50.
int Diff(Color32 a, Color32 b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// The image is read from the active target, while the camera draws into its own targetTexture, so
// `target` must be that same texture. Setting PARLORA_RENDER_DUMP to an existing folder also saves
// each image as a PNG.
std::vector<Color32> Render(Camera* camera, const std::shared_ptr<RenderTexture>& target, const std::string& name) {
    camera->Render();
    Texture2D frame(W, H, TextureFormat::RGBA32, false);
    RenderTexture::SetActive(target.get());
    frame.ReadPixels(Rect(0, 0, W, H), 0, 0);
    RenderTexture::SetActive(nullptr);
    if (const char* dump = std::getenv("PARLORA_RENDER_DUMP")) {
        auto png = ImageConversion::EncodeToPNG(frame);
        std::ofstream(std::string(dump) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    return frame.GetPixels32();
}

TEST(MotionRender, DanceFramesMoveTheArmsAndTheSkinnedHandLandsOnItsProjectedPixel) {
    if (!Graphics::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
    PARLORA_REQUIRE_FIXTURE(modelPath, "models/school-uniform/School Uniform Miku.pmx");
    PARLORA_REQUIRE_FIXTURE(motionPath, "motions/wavefile/wavefile_v2.vmd");
    TestApp app;
    auto* host = GameObject::Create("TaskHost")->AddComponent<TaskHost<Transform*>>();
    host->StartCoroutine(host->Run([modelPath] { return PMXModelLoader::LoadPMXModel(modelPath, nullptr); }));
    ASSERT_TRUE(app.RunUntil([&] { return host->finished; }, 60));
    Transform* model = host->result.value_or(nullptr);
    ASSERT_NE(model, nullptr);
    auto* renderer = model->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);

    // Vertices bound mostly to one arm bone, and those of the left hand.
    const std::set<std::string> armBones = {"左腕", "左ひじ", "左手首", "右腕", "右ひじ", "右手首"};
    std::set<int> armIndices;
    // Stays -1 if no bone has the name; no vertex then counts as hand and the size check below
    // stops the test.
    int wrist = -1;
    for (std::size_t i = 0; i < renderer->bones().size(); ++i) {
        const auto& b = renderer->bones()[i];
        // Empty slots are skipped but still counted, because boneIndex0 refers to positions in
        // this list.
        if (!b) continue;
        if (armBones.count(b->gameObject()->name)) armIndices.insert(static_cast<int>(i));
        if (b->gameObject()->name == "左手首") wrist = static_cast<int>(i);
    }
    ASSERT_EQ(armIndices.size(), 6u);
    std::vector<int> arm, hand;
    const auto& weights = renderer->sharedMesh()->boneWeights();
    for (std::size_t v = 0; v < weights.size(); ++v) {
        // From 0.9 up, a vertex follows its bone almost rigidly, so its baked position shows where
        // the bone is. Only the first weight slot is considered.
        if (weights[v].weight0 < 0.9f) continue;
        if (armIndices.count(weights[v].boneIndex0)) arm.push_back(static_cast<int>(v));
        if (weights[v].boneIndex0 == wrist) hand.push_back(static_cast<int>(v));
    }
    ASSERT_GT(hand.size(), 20u);

    const Matrix4x4 toWorld = renderer->transform()->localToWorldMatrix();
    Mesh baked;
    renderer->BakeMesh(baked);
    // Reads `baked` by reference, so handCentre and the boxes follow whichever pose was baked
    // last. toWorld is taken once and holds while the renderer's own transform stays put.
    auto world = [&](int v) { return toWorld.MultiplyPoint3x4(baked.vertices()[v]); };

    // A fixed front camera fitting the rest pose's height (the model faces +Z).
    const Vector3 centre = toWorld.MultiplyPoint3x4(baked.bounds().center);
    const Vector3 extents = baked.bounds().extents;
    auto target = std::make_shared<RenderTexture>(W, H, 24);
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(kBackground);
    camera->fieldOfView = 30.0f;
    camera->targetTexture = target;
    // Half of the 30 degree view is 15 degrees. H / W = 1.5 converts width to the height it needs,
    // 1.1 adds a margin, and extents.z measures from the front of the box. Extents (0.5, 0.8, 0.2)
    // give max(0.8, 0.75) * 1.1 / 0.268 + 0.2, about 3.5.
    const float distance = std::max(extents.y, extents.x * H / W) * 1.1f / std::tan(15.0f * Mathf::Deg2Rad) + extents.z;
    camera->transform()->SetPosition(centre + Vector3(0, 0, distance));
    camera->transform()->SetEulerAngles({0, 180, 0});
    auto project = [&](const Vector3& p) { return camera->WorldToScreenPoint(p); };
    auto handCentre = [&] {
        Vector3 sum;
        for (int v : hand) sum += world(v);
        return sum / static_cast<float>(hand.size());
    };
    // Clamping makes a point outside the image read the nearest edge pixel instead of indexing out
    // of bounds.
    auto at = [](const std::vector<Color32>& px, int x, int y) { return px[std::clamp(y, 0, H - 1) * W + std::clamp(x, 0, W - 1)]; };

    const auto rest = Render(camera, target, "dance_rest");
    const Vector3 restHandPixel = project(handCentre());
    // The reference colour for skin, sampled before the player poses the model. The check after it
    // confirms that the projected hand lands on the model.
    const Color32 skin = at(rest, static_cast<int>(restHandPixel.x), static_cast<int>(restHandPixel.y));
    ASSERT_NE(skin, kBackground);
    // The box starts inside out, so the first vertex on screen sets all four sides.
    float rx0 = W, ry0 = H, rx1 = 0, ry1 = 0;
    for (int v : arm) {
        Vector3 s = project(world(v));
        rx0 = std::min(rx0, s.x), ry0 = std::min(ry0, s.y), rx1 = std::max(rx1, s.x), ry1 = std::max(ry1, s.y);
    }

    auto* player = model->gameObject()->AddComponent<RendoVMDPlayer>();
    app.Step(1.0 / 60);
    player->Play(std::make_shared<RendoVMDReader::VMDReader>(motionPath));
    int handsOnTheirPixel = 0;
    // The frames must rise, since playback is never rewound. A step of 1/30 s is one motion frame,
    // so no frame is skipped; if playback ends early, the frame check fails.
    for (int f : {0, 300, 900}) {
        // The clock runs until the player has posed the frame.
        while (player->lastFrameNumber < f && player->IsPlaying) app.Step(1.0 / 30);
        ASSERT_EQ(player->lastFrameNumber, f);
        const auto posed = Render(camera, target, "dance_" + std::to_string(f));
        // Without this bake, the projections below would still use the previous pose.
        renderer->BakeMesh(baked);

        // Inside the box the arms cover at rest or now, many pixels changed.
        float x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
        for (int v : arm) {
            Vector3 s = project(world(v));
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
        int changed = 0;
        for (int y = std::max(0, int(y0)); y <= std::min(H - 1, int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x <= std::min(W - 1, int(x1)); ++x)
                if (Diff(at(rest, x, y), at(posed, x, y)) > 24) ++changed;
        EXPECT_GT(changed, 60) << "frame " << f;

        // The hand moved on screen, and its pixel (within one) shows skin where the rest pose
        // showed background.
        const Vector3 s = project(handCentre());
        // A hand less than 8 pixels from its rest place says little about background turning into
        // skin, so the frame is neither counted nor failed.
        if ((Vector2(s.x, s.y) - Vector2(restHandPixel.x, restHandPixel.y)).magnitude() < 8.0f) continue;
        // The two flags are collected separately over the nine pixels around the projection; the
        // tolerance of 40 leaves room for different shading.
        bool onHand = false, wasBackground = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = static_cast<int>(s.x) + dx, y = static_cast<int>(s.y) + dy;
                onHand = onHand || Diff(at(posed, x, y), skin) <= 40;
                wasBackground = wasBackground || at(rest, x, y) == kBackground;
            }
        }
        if (onHand && wasBackground) ++handsOnTheirPixel;
    }
    // One frame of the three is enough: in others the hand may lie over the body, where the rest
    // image shows no background.
    EXPECT_GE(handsOnTheirPixel, 1);
}

}  // namespace
