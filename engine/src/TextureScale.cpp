/*
 * Resizes a readable texture in place with bilinear filtering. Taps works out, once per axis,
 * which two source texels each new texel blends and by how much. Bilinear then fills a separate
 * buffer row by row from those tables, sharing the rows among up to four threads when the result
 * is large, and writes it back to the texture at the end.
 */
#include "engine/TextureScale.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/Texture2D.h"

namespace engine {

namespace {

struct Tap {
    int i0, i1;
    float t;
};

// Maps texel centres, not corners, so the image doesn't shift. From 4 texels to 2 the ratio is 2:
// x = 0 gives s = 0.5, an even blend of 0 and 1, and x = 1 gives 2.5, a blend of 2 and 3. The
// clamps keep both indices inside the source at the edges.
std::vector<Tap> Taps(int oldSize, int newSize) {
    std::vector<Tap> taps(static_cast<std::size_t>(newSize));
    const double ratio = static_cast<double>(oldSize) / newSize;
    for (int x = 0; x < newSize; ++x) {
        double s = std::clamp((x + 0.5) * ratio - 0.5, 0.0, static_cast<double>(oldSize - 1));
        int i0 = static_cast<int>(std::floor(s));
        int i1 = std::min(i0 + 1, oldSize - 1);
        taps[x] = {i0, i1, static_cast<float>(s - i0)};
    }
    return taps;
}

Color Lerp(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

void TextureScale::Bilinear(Texture2D& texture, int newWidth, int newHeight) {
    if (newWidth < 1 || newHeight < 1) throw std::invalid_argument("TextureScale: a side below 1");
    if (!texture.isReadable()) throw std::runtime_error("Texture '" + texture.name + "' is not readable");
    const std::vector<Color> src = texture.GetPixels(0);  // throws for compressed formats
    const int w = texture.width(), h = texture.height();
    const auto xs = Taps(w, newWidth);
    const auto ys = Taps(h, newHeight);
    std::vector<Color> dst(static_cast<std::size_t>(newWidth) * newHeight);
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const Tap& ty = ys[y];
            const Color* r0 = src.data() + static_cast<std::size_t>(ty.i0) * w;
            const Color* r1 = src.data() + static_cast<std::size_t>(ty.i1) * w;
            Color* out = dst.data() + static_cast<std::size_t>(y) * newWidth;
            for (int x = 0; x < newWidth; ++x) {
                const Tap& tx = xs[x];
                out[x] = Lerp(Lerp(r0[tx.i0], r0[tx.i1], tx.t), Lerp(r1[tx.i0], r1[tx.i1], tx.t), ty.t);
            }
        }
    };
    const std::size_t pixels = dst.size();
    // Below 262144 result texels one thread does it all. The clamp also covers
    // hardware_concurrency() returning 0.
    const int threads = pixels < (1u << 18) ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    if (threads == 1) {
        rows(0, newHeight);
    } else {
        std::vector<std::thread> pool;
        const int step = (newHeight + threads - 1) / threads;
        // Threads write separate row ranges and only read the shared tables, so no lock is needed.
        for (int y = 0; y < newHeight; y += step) pool.emplace_back(rows, y, std::min(newHeight, y + step));
        for (auto& t : pool) t.join();
    }
    texture.Reinitialize(newWidth, newHeight, texture.format(), texture.mipmapCount() > 1);
    texture.SetPixels(dst);
    texture.Apply(true);
}

}  // namespace engine
