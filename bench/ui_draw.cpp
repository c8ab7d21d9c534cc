// Canvas drawing per frame: a scene (a camera clearing and a few meshes' worth of cubes) alone,
// then the same scene with a canvas of 200 widgets holding 2,000 glyphs drawn over it, in the
// same run, headless into the screen buffer. One JSON line per case with the median frame time,
// its ratio to the scene alone, and the glyph-atlas counters (built once, on the first frame).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Player.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/UI.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

void Finish() {
    // Reading one pixel waits for the frame to be drawn.
    Texture2D probe(1, 1, TextureFormat::RGBA32, false);
    probe.ReadPixels(Rect(0, 0, 1, 1), 0, 0);
}

double MedianFrameMs(const std::vector<Camera*>& cameras, bool ui, int frames) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        for (Camera* c : cameras) c->Render();
        if (ui) UI::Draw();
        Finish();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

std::shared_ptr<Mesh> Cube() {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> v;
    std::vector<int> idx;
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const float s = face % 2 ? 0.5f : -0.5f;
        const int base = static_cast<int>(v.size());
        for (int k = 0; k < 4; ++k) {
            Vector3 p;
            p[axis] = s;
            p[(axis + 1) % 3] = (k == 1 || k == 2) ? 0.5f : -0.5f;
            p[(axis + 2) % 3] = k >= 2 ? 0.5f : -0.5f;
            v.push_back(p);
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetVertices(v);
    mesh->SetTriangles(idx, 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 60;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
    if (!Graphics::IsAvailable()) {
        std::fprintf(stderr, "bench_ui_draw: no rendering: %s\n", Graphics::unavailableReason().c_str());
        return 1;
    }
    Player player;
    Screen::width = 720;
    Screen::height = 1280;
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -6});
    auto* camera = camGo->AddComponent<Camera>();
    auto mesh = Cube();
    auto material = std::make_shared<Material>(nullptr);
    for (int i = 0; i < 50; ++i) {
        GameObject* cube = GameObject::Create("Cube");
        cube->transform()->SetPosition({static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 2.0f, 0});
        cube->AddComponent<MeshFilter>()->SetMesh(mesh);
        cube->AddComponent<MeshRenderer>()->SetSharedMaterials({material});
    }
    std::vector<Camera*> cameras{camera};

    const double sceneMs = MedianFrameMs(cameras, false, frames);
    std::printf("{\"case\":\"scene\",\"median_ms\":%.3f,\"ratio\":1.0}\n", sceneMs);

    // 200 widgets: 100 panels (an image each) with a 20-glyph text each, half Chinese.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    const std::string zh = "你好今天天气很好我们一起去散步吧好不好";  // 20 glyphs
    const std::string en = "The quick brown fox!";                    // 20 glyphs
    int glyphs = 0;
    for (int i = 0; i < 100; ++i) {
        GameObject* panel = GameObject::Create("Panel", canvas->transform());
        auto* rt = panel->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {static_cast<float>((i % 2) * 360), static_cast<float>((i / 2) * 25)};
        rt->sizeDelta = {350, 24};
        panel->AddComponent<Image>()->color = Color(0.2f, 0.3f, 0.4f, 0.8f);
        GameObject* label = GameObject::Create("Text", panel->transform());
        auto* lrt = label->AddComponent<RectTransform>();
        lrt->anchorMin = {0, 0};
        lrt->anchorMax = {1, 1};
        lrt->sizeDelta = {0, 0};
        auto* text = label->AddComponent<Text>();
        text->text = i % 2 ? en : zh;
        text->fontSize = 16;
        glyphs += 20;
    }
    UI::Draw();  // the first frame renders the glyphs into the atlas
    const UI::Stats first = UI::stats();
    const double uiMs = MedianFrameMs(cameras, true, frames);
    const UI::Stats after = UI::stats();
    std::printf(
        "{\"case\":\"scene+canvas\",\"widgets\":200,\"glyphs\":%d,\"glyphs_drawn\":%d,\"draw_calls\":%d,"
        "\"median_ms\":%.3f,\"ratio\":%.3f,\"atlases_made\":%d,\"glyphs_rendered_first_frame\":%d,"
        "\"glyphs_rendered_after\":%d,\"atlas_uploads_after\":%d,\"font\":%s}\n",
        glyphs, after.glyphs, after.drawCalls, uiMs, uiMs / sceneMs, after.atlasesMade, first.glyphsRendered,
        after.glyphsRendered - first.glyphsRendered, after.pagesUploaded - first.pagesUploaded,
        after.fontFound ? "true" : "false");
    return 0;
}
