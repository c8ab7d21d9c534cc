#pragma once
#include <utility>
#include <vector>

#include "engine/Color.h"

namespace Figura::Rendo3D::ImageLoader {

// A decoded image: width × height colours, row 0 at the bottom.
class TextureImage {
public:
    TextureImage(int width, int height, std::vector<engine::Color> pixels)
        : width(width), height(height), pixels(std::move(pixels)) {}

    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<engine::Color>& Pixels() const { return pixels; }

private:
    int width;
    int height;
    std::vector<engine::Color> pixels;
};

}  // namespace Figura::Rendo3D::ImageLoader
