#pragma once
// Conversion helpers of the model loader.
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "engine/Debug.h"

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace Figura::Rendo3D {

class Utils {
public:
    // length / 4 colours from bytes blue, green, red, alpha; a trailing partial pixel is ignored.
    static std::vector<engine::Color> Bgra32ToColors(std::span<const std::uint8_t> bytes);
    // dst[i] = (f[3i], f[3i+1], f[3i+2]) when f holds at least 3 floats.
    static void UpdateFloatsToVector3(std::span<const float> f, std::span<engine::Vector3> dst);
    // dst[i] = (f[2i], 1 - f[2i+1]).
    static void MmdUvToRendoUv(std::span<const float> f, std::span<engine::Vector2> dst);
    static std::vector<engine::Vector2> MmdUvToRendoUv(std::span<const float> f);
    static engine::Color FloatRgbaToColor(std::span<const float> rgba) {
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // Calls Dispose() on anything pointer-like that is present; what it throws is logged, not
    // passed on.
    template <class Disposable>
    static void DisposeIgnoreException(Disposable&& disposable) {
        if (!disposable) return;
        try {
            disposable->Dispose();
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }
};

}  // namespace Figura::Rendo3D
