#pragma once
// The OpenGL 3.3 core context behind cameras and render textures (internal to the engine).
// Made on first use on the thread that asks (the main thread); headless through EGL's
// surfaceless platform, so it needs no display and no GPU (llvmpipe).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

namespace engine {

class Texture2D;

namespace render {

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> uniforms;
    GLint Uniform(const char* name);
};

class Device {
public:
    // The current device, made on the first call; null when OpenGL cannot be had (the reason is
    // logged as an error once, and again, briefly, on every later call from `what`).
    static Device* Get(const char* what);
    // Destroys the context and every GL object (render textures are re-created on next use).
    static void Shutdown();
    static const std::string& failure();
    // While set, the next device uses the OpenGL context current on the calling thread (a
    // window's) instead of making its own through EGL; Shutdown then leaves that context alone.
    static void UseCurrentContext(bool use);
    bool ownsContext() const { return !external_; }

    const std::string& version() const { return version_; }
    const std::string& rendererName() const { return renderer_; }

    // Texture of a Texture2D, uploaded again when its content changed; 0 when it cannot be
    // uploaded (destroyed, empty, unknown format).
    GLuint TextureFor(const std::shared_ptr<Texture2D>& texture);
    // A 1 x 1 white texture for unset texture slots.
    GLuint WhiteTexture() const { return white_; }

    Program& MeshProgram() { return mesh_; }
    // Runs while this device's context is still current at its end (other GL users free their
    // objects there).
    void OnDestroy(std::function<void()> fn) { onDestroy_.push_back(std::move(fn)); }
    GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;

    // The off-screen stand-in for the display (Screen::width x Screen::height, with depth).
    GLuint ScreenFramebuffer(int width, int height);
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

    // Framebuffers live as long as the device; a render texture remembers the device generation
    // it was made in and makes its objects again after a Shutdown.
    static std::uint64_t generation();

private:
    Device() = default;
    bool Init(std::string& error);
    bool InitObjects(std::string& error);
    void Destroy();

    void* display_ = nullptr;
    void* context_ = nullptr;
    bool external_ = false;
    std::thread::id thread_;
    std::string version_, renderer_;
    GLuint white_ = 0;
    Program mesh_;
    GLuint screenFbo_ = 0, screenColor_ = 0, screenDepth_ = 0;
    int screenW_ = 0, screenH_ = 0;

    struct CachedTexture {
        std::weak_ptr<Texture2D> source;
        GLuint id = 0;
        std::uint64_t updateCount = 0;
        int wrap = -1, filter = -1;
    };
    std::unordered_map<const Texture2D*, CachedTexture> textures_;
    std::vector<std::function<void()>> onDestroy_;
    int uploadsSinceSweep_ = 0;
    void Sweep();
};

// Compiles and links a program; logs and returns 0 on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource);

}  // namespace render
}  // namespace engine
