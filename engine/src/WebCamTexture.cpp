/*
 * Shows a still camera picture through a texture as if a device were running. A feed maps device
 * names to pictures; Play looks the name up and notes the time, and an early frame hook calls
 * PumpAll, which lets each live texture copy its picture once the start delay has passed. The list
 * behind Live() holds bare pointers, so the constructor, the destructor and DestroyNow must keep
 * it in step with the textures.
 */
#include "engine/WebCamTexture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/Debug.h"
#include "engine/ImageConversion.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace engine {

namespace {
std::vector<WebCamTexture*>& Live() {
    static std::vector<WebCamTexture*> live;
    return live;
}
}  // namespace

void ICameraDevices::Feed::AddDevice(WebCamDevice device, CameraPicture picture) {
    devices_.emplace_back(std::move(device), std::move(picture));
}

bool ICameraDevices::Feed::AddDevice(WebCamDevice device, const std::string& imagePath, int videoRotationAngle,
                                     double startDelay, std::string* error) {
    std::ifstream in(imagePath, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto frame = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    // Reading through stream-buffer iterators leaves the stream's state alone, so this catches a
    // file that did not open; an existing empty file goes on to LoadImage.
    if (!in.good() && bytes.empty()) {
        if (error) *error = "Cannot open " + imagePath;
        return false;
    }
    if (!ImageConversion::LoadImage(*frame, bytes)) {
        if (error) *error = "Not a PNG or JPEG picture: " + imagePath;
        return false;
    }
    AddDevice(std::move(device), CameraPicture{frame, videoRotationAngle, false, startDelay});
    return true;
}

std::vector<WebCamDevice> ICameraDevices::Feed::devices() {
    std::vector<WebCamDevice> out;
    for (auto& [device, picture] : devices_) out.push_back(device);
    return out;
}

// The pointer leads into devices_, so Play and Pump use it at once and look it up again next time.
// With duplicate names the first device wins.
const CameraPicture* ICameraDevices::Feed::Picture(const std::string& deviceName) {
    for (auto& [device, picture] : devices_)
        if (device.name == deviceName) return &picture;
    return nullptr;
}

WebCamTexture::WebCamTexture(std::string deviceName)
    : Texture2D(16, 16, TextureFormat::RGBA32, false), deviceName_(std::move(deviceName)) {
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Player::AddFrameHook([] { PumpAll(); }, FramePhase::Early);
    }
    Live().push_back(this);
}

WebCamTexture::~WebCamTexture() { std::erase(Live(), this); }

void WebCamTexture::DestroyNow() {
    playing_ = false;
    std::erase(Live(), this);
    Texture2D::DestroyNow();
}

void WebCamTexture::Play() {
    if (!IsAlive(this) || playing_) return;
    std::string name = deviceName_;
    if (name.empty()) {
        auto all = devices();
        if (!all.empty()) name = all.front().name;
    }
    const CameraPicture* picture = Services::Get<ICameraDevices>().Picture(name);
    if (!picture || !picture->frame) {
        Debug::LogError("Could not find specified video device \"" + deviceName_ + "\"");
        return;
    }
    deviceName_ = name;
    playing_ = true;
    playedAt_ = Time::realtimeSinceStartupAsDouble();
    // Tried at once, so with a startDelay of 0 the pixels are there when Play returns.
    Pump();
}

void WebCamTexture::Stop() { playing_ = false; }

void WebCamTexture::Pump() {
    if (!playing_ || delivered_) return;
    const CameraPicture* picture = Services::Get<ICameraDevices>().Picture(deviceName_);
    if (!picture || !picture->frame) return;
    // With startDelay 0.5 and Play at 10.0, a frame at 10.4 leaves the texture as it is and one at
    // 10.5 fills it.
    if (Time::realtimeSinceStartupAsDouble() - playedAt_ < picture->startDelay) return;
    const Texture2D& frame = *picture->frame;
    Reinitialize(frame.width(), frame.height(), TextureFormat::RGBA32, false);
    SetPixels32(frame.GetPixels32(0), 0);
    Apply(false);
    rotation_ = picture->videoRotationAngle;
    mirrored_ = picture->videoVerticallyMirrored;
    delivered_ = true;
}

void WebCamTexture::PumpAll() {
    // A copy, so the loop stays valid if the list changes under it. The second look in Live()
    // compares addresses only, so a texture already gone is not dereferenced.
    std::vector<WebCamTexture*> live = Live();
    for (WebCamTexture* texture : live)
        if (std::find(Live().begin(), Live().end(), texture) != Live().end()) texture->Pump();
}

}  // namespace engine
