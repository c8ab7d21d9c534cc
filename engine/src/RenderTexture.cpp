/*
 * Implements off-screen render targets, a pool of temporary ones, and reading pixels back into a
 * Texture2D. A RenderTexture starts as plain numbers; its GL objects are made by NativeFramebuffer
 * on first use and made again when the device generation has moved on. ReadPixels takes its source
 * from the active render texture, or from the device's screen framebuffer when none is active.
 */
#include "engine/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "RenderDevice.h"
#include "engine/Debug.h"
#include "engine/Screen.h"

namespace engine {

namespace {

Ref<RenderTexture> g_active;

// The pool shares ownership, so an idle texture survives after its borrower lets go of it.
struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
};
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(width), height_(height), depth_(depth), format_(format) {
    if (width < 1 || height < 1) throw std::invalid_argument("RenderTexture sides must be at least 1");
}

RenderTexture::~RenderTexture() { Release(); }

// A nonzero name is not enough: after a Shutdown it refers to an object that went with the old
// device.
bool RenderTexture::IsCreated() const { return fbo_ != 0 && generation_ == render::Device::generation(); }

bool RenderTexture::Create() { return NativeFramebuffer("RenderTexture.Create") != 0; }

// Returns the framebuffer, building it if needed, or 0 with an error logged. An existing one is
// returned without being bound, so callers must bind it themselves.
unsigned RenderTexture::NativeFramebuffer(const char* what) {
    if (!life()->alive) {
        Debug::LogError(std::string(what) + ": the render texture has been destroyed");
        return 0;
    }
    if (IsCreated()) return fbo_;
    auto* device = render::Device::Get(what);
    if (!device) return 0;
    // Objects of an earlier context are gone with it.
    fbo_ = color_ = depthBuffer_ = 0;
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    const bool half = format_ == RenderTextureFormat::ARGBHalf;
    glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_RGBA8, width_, height_, 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    // Depth 0 makes no buffer, 1 to 16 gives 16 bits, and more gives 24 bits with stencil: 24
    // takes the second format, 16 the first.
    if (depth_ > 0) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, depth_ > 16 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, width_,
                              height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depth_ > 16 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogError(std::string(what) + ": the render texture's framebuffer is incomplete");
        Release();
        return 0;
    }
    // A new target starts cleared, never with stale memory.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Read only now, because the Get above may have created the device and raised the number.
    generation_ = render::Device::generation();
    return fbo_;
}

void RenderTexture::Release() {
    // Names from an earlier generation are just forgotten: their objects are gone, and the new
    // context may have given the same numbers to others. The test also keeps Get from starting a
    // device merely to free something.
    if (fbo_ && generation_ == render::Device::generation()) {
        // Only while the context that made them is current on this thread.
        if (render::Device::Get("RenderTexture.Release")) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteTextures(1, &color_);
            if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
        }
    }
    fbo_ = color_ = depthBuffer_ = 0;
}

void RenderTexture::DestroyNow() {
    // Marked first, so NativeFramebuffer refuses to build the objects again while shared owners
    // still hold the texture.
    life()->alive = false;
    Release();
}

// Null means the screen, as ReadPixels treats it.
RenderTexture* RenderTexture::active() { return g_active.get(); }
void RenderTexture::SetActive(RenderTexture* texture) { g_active = texture; }

// Reuses an idle texture only if size, depth and format all match exactly. A reused one still has
// its last pixels and filterMode, so borrowers should clear it and set what they need.
std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           RenderTextureFormat format) {
    for (auto& e : Pool()) {
        if (!e.inUse && IsAlive(e.texture.get()) && e.texture->width() == width && e.texture->height() == height &&
            e.texture->depth() == depth && e.texture->format() == format) {
            e.inUse = true;
            return e.texture;
        }
    }
    auto texture = std::make_shared<RenderTexture>(width, height, depth, format);
    Pool().push_back({texture, true});
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    auto& pool = Pool();
    for (auto& e : pool) {
        if (e.texture == texture) e.inUse = false;
    }
    // Keep a few released ones for reuse.
    std::size_t idle = 0;
    // Walks from the newest entry back, so the four idle textures added last stay: with six idle,
    // the two oldest are dropped. Resetting gives up only the pool's share; a caller still holding
    // the texture keeps it.
    for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
        if (!it->inUse && ++idle > 4) it->texture.reset();
    }
    // Erased after the loop, since erasing inside it would invalidate the reverse iterators.
    std::erase_if(pool, [](const PoolEntry& e) { return !e.texture; });
}

// Copies a rectangle of the source into level 0 at destX, destY. Other mip levels are not touched,
// as the last argument is ignored.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool /*recalculateMipMaps*/) {
    RenderTexture* target = RenderTexture::active();
    int targetW = 0, targetH = 0;
    GLuint fbo = 0;
    if (target) {
        fbo = target->NativeFramebuffer("Texture2D.ReadPixels");
        targetW = target->width();
        targetH = target->height();
    } else if (auto* device = render::Device::Get("Texture2D.ReadPixels")) {
        // The screen keeps what the last camera drew to it.
        if (device->screenWidth() > 0) {
            // Passing the stored size back returns the same buffer; a different size would
            // reallocate it and lose the picture.
            fbo = device->ScreenFramebuffer(device->screenWidth(), device->screenHeight());
        } else {
            // No camera has drawn yet. The call allocates the buffer and leaves it bound, so the
            // clear below lands in it and the read gives opaque black.
            fbo = device->ScreenFramebuffer(Screen::width, Screen::height);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        targetW = device->screenWidth();
        targetH = device->screenHeight();
    }
    if (!fbo) return;
    int sx = static_cast<int>(std::lround(source.x)), sy = static_cast<int>(std::lround(source.y));
    int sw = static_cast<int>(std::lround(source.width)), sh = static_cast<int>(std::lround(source.height));
    // Clip to the target and to this texture.
    int x0 = std::max({sx, 0, sx - destX}), y0 = std::max({sy, 0, sy - destY});
    // Bounds are in source coordinates. Column sx + k lands at destX + k, so this texture's right
    // edge appears there as sx + width() - destX.
    int x1 = std::min({sx + sw, targetW, sx + (width() - destX)}), y1 = std::min({sy + sh, targetH, sy + (height() - destY)});
    // Reports the overrun, yet the part that does fit is still copied.
    if (x0 != sx || y0 != sy || x1 != sx + sw || y1 != sy + sh) {
        Debug::LogError("Trying to read pixels out of bounds");
    }
    if (x1 <= x0 || y1 <= y0) return;
    const int w = x1 - x0, h = y1 - y0;
    std::vector<Color32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Half-float targets are converted to bytes here, so values outside 0 to 1 are clamped.
    glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The whole level is fetched, patched and written back, which preserves the pixels outside the
    // rectangle.
    auto level = GetPixels32(0);
    // Clipping at the low side shifts the destination equally: sx = -10 with destX = 0 gives x0 =
    // 0 and dx = 10.
    const int dx = destX + (x0 - sx), dy = destY + (y0 - sy);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            level[static_cast<std::size_t>(dy + y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(dx + x)] =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        }
    }
    SetPixels32(level, 0);
}

}  // namespace engine
