#pragma once
// A texture cameras render into: a colour buffer and an optional depth buffer on the GPU.
// The GPU objects are made on first use (Create, a camera's Render, making it active); when
// rendering is unavailable Create logs an error and returns false. Hold render textures through
// std::shared_ptr.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Texture2D.h"

namespace engine {

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7 };

class RenderTexture : public Object {
public:
    // depth: 0 (no depth buffer), 16, 24 or 32 bits. Sides below 1 throw std::invalid_argument.
    RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);
    ~RenderTexture() override;

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }

    bool Create();
    bool IsCreated() const;
    // Frees the GPU objects; the texture can be created again.
    void Release();

    // The target ReadPixels reads and Graphics calls draw into; null is the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);

    // A render texture from a pool of released ones of the same size, depth and format.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::ARGB32);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

    // The framebuffer to draw into (created on demand); 0 when rendering is unavailable.
    unsigned NativeFramebuffer(const char* what);

protected:
    void DestroyNow() override;

private:
    int width_, height_, depth_;
    RenderTextureFormat format_;
    unsigned fbo_ = 0, color_ = 0, depthBuffer_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace engine
