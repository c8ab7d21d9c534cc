#pragma once

#include <array>
#include <cstdint>

namespace RendoVMDReader {

// One control point of an easing curve, as stored: 0 to 127 per coordinate.
struct BezierCurvePoint {
    uint8_t X = 0;
    uint8_t Y = 0;
};

// The two inner control points of a cubic curve from (0, 0) to (1, 1).
using BezierCurve = std::array<BezierCurvePoint, 2>;

// Result of solving a curve for one progress value.
struct BezierSolution {
    float t = 0.5f;      // curve parameter found
    float value = 0.0f;  // the curve's y at t
    int iterations = 0;  // bisection steps evaluated (at most 15)
};

// Finds t with the curve's x(t) near x by halving steps (15 at most, tolerance 1e-5) and
// returns y(t).
BezierSolution SolveBezierCurve(const BezierCurve& curve, float x);

// Easing value of the curve at currentFrame between beginFrame and endFrame (not clamped).
float BezierCurveValue(const BezierCurve& curve, int currentFrame, int beginFrame, int endFrame);

}  // namespace RendoVMDReader
