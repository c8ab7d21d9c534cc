/*
 * Eases between two key frames: the frame's share of the span becomes x, bisection finds the curve
 * parameter t that gives this x, and the curve's y at t is the result.
 */
#include "motion/BezierCurve.h"

#include <cmath>
#include <cstdint>

namespace RendoVMDReader {

namespace {
// The end points are fixed at 0 and 1, so the first Bezier term vanishes and the last is plain t
// cubed; s must equal 1 - t.
float Cubic(float s, float t, float p1, float p2) { return 3.0f * s * s * t * p1 + 3.0f * s * t * t * p2 + t * t * t; }
}  // namespace

BezierSolution SolveBezierCurve(const BezierCurve& curve, float x) {
    const float p1x = curve[0].X / 127.0f, p1y = curve[0].Y / 127.0f;
    const float p2x = curve[1].X / 127.0f, p2y = curve[1].Y / 127.0f;
    BezierSolution solution;
    float t = 0.5f;
    float s = 1.0f - t;
    for (int k = 0; k < 15; ++k) {
        solution.iterations = k + 1;
        float bx = Cubic(s, t, p1x, p2x);
        if (std::fabs(bx - x) < 1e-5f) break;
        // Steps halve from 1/4 down to 1/65536, so t stays strictly between 0 and 1 even when x
        // lies outside that range.
        float step = 1.0f / (4.0f * static_cast<float>(1 << k));
        // Picking a side this way needs x to rise with t, which holds while both control X values
        // are within 0 to 127.
        if (bx - x > 0.0f) t -= step;
        else t += step;
        s = 1.0f - t;
    }
    solution.t = t;
    solution.value = Cubic(s, t, p1y, p2y);
    return solution;
}

float BezierCurveValue(const BezierCurve& curve, int currentFrame, int beginFrame, int endFrame) {
    // Differences in 64 bits: frame numbers come from the file and may be anything.
    float done = static_cast<float>(static_cast<int64_t>(currentFrame) - beginFrame);
    float span = static_cast<float>(static_cast<int64_t>(endFrame) - beginFrame);
    return SolveBezierCurve(curve, done / span).value;
}

}  // namespace RendoVMDReader
