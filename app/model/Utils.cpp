/*
 * Turns flat byte and float arrays into engine colours and vectors, dropping a trailing partial
 * element. The functions that fill a caller's span stop at the shorter side, so leftover
 * destination elements keep their old values.
 */
#include "model/Utils.h"

#include <algorithm>

namespace Figura::Rendo3D {

std::vector<engine::Color> Utils::Bgra32ToColors(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size() / 4;
    std::vector<engine::Color> colors(n);
    const std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < n; ++i, p += 4)
        colors[i] = engine::Color(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f);
    return colors;
}

void Utils::UpdateFloatsToVector3(std::span<const float> f, std::span<engine::Vector3> dst) {
    if (f.size() < 3) return;
    const std::size_t n = std::min(f.size() / 3, dst.size());
    for (std::size_t i = 0; i < n; ++i) dst[i] = engine::Vector3(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
}

void Utils::MmdUvToRendoUv(std::span<const float> f, std::span<engine::Vector2> dst) {
    const std::size_t n = std::min(f.size() / 2, dst.size());
    // A v of 0.25 becomes 0.75, which swaps the image's top and bottom.
    for (std::size_t i = 0; i < n; ++i) dst[i] = engine::Vector2(f[2 * i], 1.0f - f[2 * i + 1]);
}

std::vector<engine::Vector2> Utils::MmdUvToRendoUv(std::span<const float> f) {
    std::vector<engine::Vector2> uv(f.size() / 2);
    // Resolves to the span overload, which fills the vector sized just above.
    MmdUvToRendoUv(f, uv);
    return uv;
}

}  // namespace Figura::Rendo3D
