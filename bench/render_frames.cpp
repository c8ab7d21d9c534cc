// bench_render_frames MODEL [MOTION] --frames LIST --out DIR [--style default|toon] [--size WxH]:
// loads the model with the app's loader (with bone physics when a MOTION is given, which then
// plays on the virtual clock at 30 frames per second), renders the listed motion frames from a
// fixed front camera (512 x 768 unless --size says otherwise) and writes DIR/frame_<n>.png. One
// JSON line per frame: the median time of drawing it and reading it back, and its ratio to a
// clear-only frame of the same size measured in the same run. Without a motion every frame shows
// the rest pose.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/ImageConversion.h"
#include "engine/MonoBehaviour.h"
#include "engine/Player.h"
#include "engine/RenderTexture.h"
#include "engine/Routine.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model/MaterialLoader.h"
#include "model/PMXModelLoader.h"
#include "motion/RendoVMDPlayer.h"
#include "physics/SwayPMXRuntimeGenerate.h"

namespace {

using Clock = std::chrono::steady_clock;

// The optional tells two outcomes apart: no value means the load is still running, while a stored
// null pointer means it ended without a model. The main function polls has_value() and looks at
// the pointer only afterwards.
struct LoadHost : engine::MonoBehaviour {
    std::optional<engine::Transform*> result;
    // The path is taken by value, so the coroutine frame holds its own copy across suspensions.
    engine::Routine Run(std::string path) { result = co_await PMXModelLoader::LoadPMXModel(path, nullptr); }
};

// The result carries its own surrounding quotes, so callers print it with a bare %s. Quotes and
// backslashes get a backslash in front: a"b becomes "a\"b".
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Needs runs >= 1, since an empty list has no middle element. Five runs take sorted index 2, the
// true middle; an even count would take the upper of the two middle values.
template <class F>
double MedianMs(F&& f, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

int Usage() {
    std::fprintf(stderr, "usage: bench_render_frames MODEL [MOTION] --frames 0,300,900 --out DIR [--style default|toon] [--size 512x768]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::vector<int> frames;
    std::string out, style = "toon";
    int width = 512, height = 768;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            // Frames are rendered in the order given, duplicates included. An ascending list lets
            // the motion run forward without jumps.
            for (std::string item; std::getline(list, item, ',');) frames.push_back(std::atoi(item.c_str()));
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--style" && i + 1 < argc) {
            style = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            // Both numbers must parse and be at least 1, because the width is a divisor in the
            // camera distance below.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) return Usage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty() || positional.size() > 2 || frames.empty() || out.empty()) return Usage();
    const std::string modelPath = positional[0];
    const std::string motionPath = positional.size() > 1 ? positional[1] : std::string();
    std::filesystem::create_directories(out);
    if (!engine::Graphics::IsAvailable()) {
        std::printf("{\"error\":%s}\n", JsonString("rendering unavailable: " + engine::Graphics::unavailableReason()).c_str());
        return 1;
    }

    engine::Application::SetPersistentDataPath(std::filesystem::temp_directory_path().string());
    engine::PlayerOptions options;
    options.virtualClock = true;
    engine::Player player(options);
    // Only the exact word "default" picks the default material; other text, like leaving the
    // option out, gives MToon10.
    MaterialLoader::SetUseMaterialType(style == "default" ? MaterialLoader::MaterialType::Default
                                                          : MaterialLoader::MaterialType::MToon10);
    // Registration comes before the load starts, and is skipped when there is no motion to move
    // the bones.
    if (!motionPath.empty()) SwayRuntime::Mono::SwayPMXRuntimeGenerate::Register();
    // This is real time from the steady clock, not the player's virtual time, so load_ms tells
    // what the load cost.
    auto loadStart = Clock::now();
    auto* host = engine::GameObject::Create("LoadHost")->AddComponent<LoadHost>();
    host->StartCoroutine(host->Run(modelPath));
    player.RunUntil([&] { return host->result.has_value(); }, 120);
    // Both failures end up as null here: a load that had not finished when RunUntil gave up, and
    // one that finished without a model.
    engine::Transform* model = host->result.value_or(nullptr);
    const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
    // A model without a skinned mesh renderer is reported in the same way as one that did not
    // load.
    auto* renderer = model ? model->GetComponentInChildren<engine::SkinnedMeshRenderer>() : nullptr;
    if (!renderer) {
        std::printf("{\"model\":%s,\"error\":\"the model did not load\"}\n", JsonString(modelPath).c_str());
        return 1;
    }

    // The camera fits the rest pose's height, in front of the model (which faces +Z).
    engine::Mesh baked;
    // Baked before a motion component exists, so the bounds are those of the rest pose. They are
    // used once, and the camera then stays put for all frames.
    renderer->BakeMesh(baked);
    const engine::Matrix4x4 toWorld = renderer->transform()->localToWorldMatrix();
    const engine::Vector3 centre = toWorld.MultiplyPoint3x4(baked.bounds().center);
    const engine::Vector3 extents = baked.bounds().extents;
    auto target = std::make_shared<engine::RenderTexture>(width, height, 24);
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = engine::Color(0.2f, 0.2f, 0.25f, 1.0f);
    camera->fieldOfView = 30.0f;
    camera->targetTexture = target;
    // Half the 30 degree field of view is 15 degrees. The larger of the half height and the half
    // width scaled by the aspect must fit, with a 10% margin; extents.z moves the fit to the front
    // of the box. At 512x768 with extents (4, 10, 2): max(10, 4 * 1.5) = 10, times 1.1 is 11,
    // divided by tan 15° is about 41.05, plus 2 gives 43.05.
    const float distance = std::max(extents.y, extents.x * height / width) * 1.1f / std::tan(15.0f * engine::Mathf::Deg2Rad) + extents.z;
    camera->transform()->SetPosition(centre + engine::Vector3(0, 0, distance));
    // The camera stands on the +Z side, so it is turned half round to look back at the model.
    camera->transform()->SetEulerAngles({0, 180, 0});

    engine::Texture2D frame(width, height, engine::TextureFormat::RGB24, false);
    // The clear-only reference and the model frames share this lambda, so both include the same
    // readback cost. The pixels stay in frame, where the PNG encoder picks them up after timing.
    auto renderAndRead = [&] {
        camera->Render();
        engine::RenderTexture::SetActive(target.get());
        frame.ReadPixels(engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
        engine::RenderTexture::SetActive(nullptr);
    };
    RendoVMDPlayer* motion = nullptr;
    if (!motionPath.empty()) {
        std::shared_ptr<RendoVMDReader::VMDReader> reader;
        try {
            reader = std::make_shared<RendoVMDReader::VMDReader>(motionPath);
        } catch (const std::exception& e) {
            std::printf("{\"motion\":%s,\"error\":%s}\n", JsonString(motionPath).c_str(), JsonString(e.what()).c_str());
            return 1;
        }
        motion = model->gameObject()->AddComponent<RendoVMDPlayer>();
        // One step passes between adding the component and starting the motion, which moves the
        // virtual clock on by 1/60 s before playback.
        player.Step(1.0 / 60);
        motion->Play(reader);
    }
    std::printf("{\"model\":%s,\"motion\":%s,\"motion_played\":%s,\"style\":%s,\"load_ms\":%.1f,\"vertices\":%d,\"renderer\":%s}\n",
                JsonString(std::filesystem::path(modelPath).filename().string()).c_str(),
                JsonString(motionPath.empty() ? "" : std::filesystem::path(motionPath).filename().string()).c_str(),
                motion ? "true" : "false", JsonString(style).c_str(), loadMs, baked.vertexCount(), JsonString(engine::Graphics::deviceName()).c_str());

    // Reference: the same target cleared and read back, with nothing drawn.
    renderer->SetEnabled(false);
    // An untimed pass keeps first-use costs out of the clear-only median.
    renderAndRead();
    const double clearMs = MedianMs(renderAndRead, 5);
    renderer->SetEnabled(true);
    renderAndRead();  // textures uploaded once
    for (int f : frames) {
        if (motion) {
            // Back to an earlier frame, or past the end: jump there; then run the clock (and the
            // physics) until the player has posed the frame.
            if (f <= motion->lastFrameNumber || !motion->IsPlaying) {
                // With the list 300,900 the second frame needs no jump while the motion plays: the
                // clock runs on from 300. With 900,300 the second one jumps back. A repeated frame
                // number also comes here, because the test includes equality.
                motion->JumpToFrame(f);
                // The stepping loop below ends at once when the player is stopped, so playback is
                // resumed first.
                if (!motion->IsPlaying) motion->Play();
            }
            while (motion->lastFrameNumber < f && motion->IsPlaying) player.Step(1.0 / 30);
            // The loop also ends when playback stops short of f. The image is still written under
            // the requested number, and the warning goes to stderr to keep stdout as pure JSON
            // lines.
            if (motion->lastFrameNumber != f) std::fprintf(stderr, "frame %d is past the motion's end\n", f);
        }
        // Posing is finished by now, so the time spent on motion and physics steps is not counted.
        // All three runs draw the same pose.
        const double ms = MedianMs(renderAndRead, 3);
        const std::string file = out + "/frame_" + std::to_string(f) + ".png";
        auto png = engine::ImageConversion::EncodeToPNG(frame);
        // The temporary stream closes at the end of this statement, so the file is written out
        // before its JSON line is printed.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::printf("{\"frame\":%d,\"width\":%d,\"height\":%d,\"render_ms\":%.3f,\"clear_only_ms\":%.3f,\"ratio_to_clear\":%.2f,\"png\":%s}\n",
                    f, width, height, ms, clearMs, ms / clearMs, JsonString(file).c_str());
    }
    return 0;
}
