#pragma once

#include <cmath>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace Figura::Util {

// Conversion of model and motion file values into the engine's space. Negating X and Z turns the
// file's axes half a turn about the vertical axis; rotations are mirrored to match.
struct ModelSpace {
    // File units to engine units: the 32-bit float 0.08 (0.07999999821186066 exactly).
    static constexpr float WorldSizeAmplifier = 0.08f;
    // 180 / pi as a 32-bit float.
    static constexpr float RadToDeg = 57.29578f;

    // NaN becomes 0; infinities pass.
    static float Sanitize(float v) { return v == v ? v : 0.0f; }  // v != v only for NaN; no branch

    // Position, offset, normal or direction: (-x * amp, y * amp, -z * amp), NaN -> 0 first.
    static engine::Vector3 Position(float x, float y, float z, float amp = WorldSizeAmplifier) {
        return {-Sanitize(x) * amp, Sanitize(y) * amp, -Sanitize(z) * amp};
    }
    // Rigid-body size: scaled, signs kept, NaN -> 0 first.
    static engine::Vector3 Size(float x, float y, float z) {
        return {Sanitize(x) * WorldSizeAmplifier, Sanitize(y) * WorldSizeAmplifier,
                Sanitize(z) * WorldSizeAmplifier};
    }
    // Rotation quaternion: (-x, y, -z, w), NaN -> 0 first.
    static engine::Quaternion Rotation(float x, float y, float z, float w) {
        return {-Sanitize(x), Sanitize(y), -Sanitize(z), Sanitize(w)};
    }
    // Euler radians to engine degrees: (-x, y, -z) * 57.29578, NaN -> 0 first.
    static engine::Vector3 EulerDegrees(float x, float y, float z) {
        return {-Sanitize(x) * RadToDeg, Sanitize(y) * RadToDeg, -Sanitize(z) * RadToDeg};
    }

    // Motion files: the same mirroring without scale or NaN replacement.
    static engine::Vector3 MirrorPosition(float x, float y, float z) { return {-x, y, -z}; }
    static engine::Quaternion MirrorRotation(float x, float y, float z, float w) { return {-x, y, -z, w}; }
    // Euler angles in degrees in file axes, as an engine rotation: Euler(-x, y, -z).
    static engine::Quaternion MirrorEulerDegrees(float x, float y, float z) {
        return engine::Quaternion::Euler(-x, y, -z);
    }
};

}  // namespace Figura::Util
