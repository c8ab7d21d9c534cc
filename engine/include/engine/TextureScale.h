#pragma once

namespace engine {

class Texture2D;

// Resamples a texture in place.
struct TextureScale {
    // Bilinear filtering with pixel centres aligned ((x + 0.5) * oldWidth / newWidth - 0.5,
    // clamped to the edge pixels); the format and whether mip levels exist are kept and the levels
    // are rebuilt. Large textures are split by rows over threads; returns when done. Throws
    // std::invalid_argument for a side below 1 and std::runtime_error for a texture whose pixels
    // cannot be read.
    static void Bilinear(Texture2D& texture, int newWidth, int newHeight);
};

}  // namespace engine
