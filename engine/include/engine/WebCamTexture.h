#pragma once
// The phone's cameras and their live textures.
#include <memory>
#include <string>
#include <vector>

#include "engine/Services.h"
#include "engine/Texture2D.h"

namespace engine {

struct WebCamDevice {
    std::string name;
    bool isFrontFacing = false;
};

// What a camera device shows: its picture, how it is turned, and how long it takes to start.
struct CameraPicture {
    std::shared_ptr<Texture2D> frame;  // the picture the camera delivers
    int videoRotationAngle = 0;        // degrees clockwise
    bool videoVerticallyMirrored = false;
    double startDelay = 0.5;           // engine-clock seconds from Play to the first picture
};

class ICameraDevices {
public:
    virtual ~ICameraDevices() = default;
    virtual std::vector<WebCamDevice> devices() = 0;
    // The picture of the named device; nullptr when there is no such device.
    virtual const CameraPicture* Picture(const std::string& deviceName) = 0;
    class Feed;
    using Default = Feed;
};

// The stand-in: cameras that show given pictures. Without any added, there is no camera.
class ICameraDevices::Feed : public ICameraDevices {
public:
    void AddDevice(WebCamDevice device, CameraPicture picture);
    // A PNG or JPEG file as the device's picture. False (nothing added) when it does not decode.
    bool AddDevice(WebCamDevice device, const std::string& imagePath, int videoRotationAngle = 0,
                   double startDelay = 0.5, std::string* error = nullptr);

    std::vector<WebCamDevice> devices() override;
    const CameraPicture* Picture(const std::string& deviceName) override;

private:
    std::vector<std::pair<WebCamDevice, CameraPicture>> devices_;
};

// A camera's live picture as a texture: 16 × 16 black until the camera delivers, then the
// device's picture in its own size. Hold it through std::shared_ptr (a raw image shows it).
// Main thread only.
class WebCamTexture : public Texture2D {
public:
    explicit WebCamTexture(std::string deviceName = "");
    ~WebCamTexture() override;

    static std::vector<WebCamDevice> devices() { return Services::Get<ICameraDevices>().devices(); }

    const std::string& deviceName() const { return deviceName_; }
    // Starts the camera; an unknown device logs an error and delivers nothing.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    int videoRotationAngle() const { return rotation_; }
    bool videoVerticallyMirrored() const { return mirrored_; }

    // Delivers the pictures that are due (a frame hook calls it).
    static void PumpAll();

protected:
    void DestroyNow() override;

private:
    void Pump();

    std::string deviceName_;
    bool playing_ = false;
    bool delivered_ = false;
    double playedAt_ = 0.0;
    int rotation_ = 0;
    bool mirrored_ = false;
};

}  // namespace engine
