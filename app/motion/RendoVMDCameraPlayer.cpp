/*
 * Expands the keys of a camera motion into a table with one state per frame, then moves a pivot
 * object and sets the field of view from it. Start reads the file, and BuildTable sorts the keys
 * and fills the frames between them; Update picks the slot for the current frame and hands it to
 * Apply. A successful Start leaves isPlaying off, so playback has to be switched on afterwards.
 * The frame follows the RendoVMDPlayer on the same object only while FrameFromAnimator is off.
 */
#include "motion/RendoVMDCameraPlayer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/Debug.h"
#include "motion/RendoVMDPlayer.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Reads four little-endian bytes and moves index past them. The bits come back as a float whatever
// they hold, so an integer field is recovered by storing the result in Union and reading int0.
// With too few bytes left it throws and index stays where it was.
float RendoVMDCameraPlayer::getVmdCamera(int32_t& index, const std::vector<uint8_t>& bytes) {
    if (index < 0 || static_cast<size_t>(index) + 4 > bytes.size()) throw std::out_of_range("camera data past the end");
    Union u;
    const uint32_t v = uint32_t(bytes[index]) | uint32_t(bytes[index + 1]) << 8 | uint32_t(bytes[index + 2]) << 16 |
                       uint32_t(bytes[index + 3]) << 24;
    std::memcpy(&u.int0, &v, 4);
    index += 4;
    return u.float0;
}

void RendoVMDCameraPlayer::conversionAngle(float& angle) { angle = angle * 180.0f / static_cast<float>(M_PI); }

// Sorts in place by frame, partitioning around the frame of the middle element. Keys with equal
// frames may change places.
void RendoVMDCameraPlayer::Qsort(std::vector<CameraData>& a, int left, int right) {
    if (left >= right) return;
    int i = left, j = right;
    const int32_t pivot = a[(left + right) / 2].frame;
    while (i <= j) {
        while (a[i].frame < pivot) ++i;
        while (a[j].frame > pivot) --j;
        if (i <= j) std::swap(a[i++], a[j--]);
    }
    Qsort(a, left, j);
    Qsort(a, i, right);
}

Vector2 RendoVMDCameraPlayer::BezierCurve(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4, float t) {
    return {BezierCurveX(p1.x, p2.x, p3.x, p4.x, t), BezierCurveY(p1.y, p2.y, p3.y, p4.y, t)};
}

float RendoVMDCameraPlayer::BezierCurveX(float x1, float x2, float x3, float x4, float t) {
    const float s = 1 - t;
    return s * s * s * x1 + 3 * s * s * t * x2 + 3 * s * t * t * x3 + t * t * t * x4;
}

float RendoVMDCameraPlayer::BezierCurveY(float y1, float y2, float y3, float y4, float t) { return BezierCurveX(y1, y2, y3, y4, t); }

// Bad data leaves by an exception, which Start catches and turns into an empty table.
bool RendoVMDCameraPlayer::BuildTable(const std::vector<uint8_t>& bytes) {
    // The two counts after the header are passed over without stepping over any records, so the
    // camera count is read at byte 50 + 4 + 4 = 58. This fits only files without motion or skin
    // records.
    int32_t index = HEADER + MOTIONCOUNT + SKINCOUNT;
    Union u;
    u.float0 = getVmdCamera(index, bytes);
    const int32_t n = u.int0;
    // The count is checked before anything is allocated, in 64 bits so that the product cannot
    // overflow. The check also covers the curve bytes below, which are read without one of their
    // own. A record takes 8 * 4 + 24 + 4 + 1 = 61 bytes.
    if (n <= 0 || static_cast<int64_t>(n) * CAMERADATA > static_cast<int64_t>(bytes.size()) - index)
        throw std::out_of_range("camera count past the end of the file");
    std::vector<CameraData> records(n);
    for (int k = 0; k < n; ++k) {
        CameraData& c = records[k];
        u.float0 = getVmdCamera(index, bytes);
        c.frame = u.int0;
        c.distans = getVmdCamera(index, bytes);
        c.Pos_x = getVmdCamera(index, bytes);
        c.Pos_y = getVmdCamera(index, bytes);
        c.Pos_z = getVmdCamera(index, bytes);
        c.Rot_x = getVmdCamera(index, bytes);
        c.Rot_y = getVmdCamera(index, bytes);
        c.Rot_z = getVmdCamera(index, bytes);
        conversionAngle(c.Rot_x);
        conversionAngle(c.Rot_y);
        conversionAngle(c.Rot_z);
        c.Bezier.resize(24);
        for (int b = 0; b < 24; ++b) c.Bezier[b] = bytes[index++];
        u.float0 = getVmdCamera(index, bytes);
        c.viewAngle = static_cast<float>(u.int0);
        index += 1;  // perspective
    }
    Qsort(records, 0, n - 1);
    const int32_t last = records.back().frame;
    if (last < 0 || last > 10'000'000) throw std::out_of_range("camera frame out of range");
    Cam_m.assign(static_cast<size_t>(last) + 1, CameraData{});
    Cam_m[0] = records[0];
    Cam_m[0].originalframe = true;
    // j is the next slot to fill. With keys at frames 0 and 10, d is 10, slots 1 to 9 are
    // generated, j moves from 1 to 10 and the second key is copied there.
    size_t j = 1;
    for (int k = 0; k + 1 < n; ++k) {
        const CameraData& cur = records[k];
        const CameraData& next = records[k + 1];
        const int d = next.frame - cur.frame;
        if (d >= 2) {
            // Each curve group is x1, x2, y1, y2; only the y values ease.
            auto ease = [&](int group, float tau) {
                // The curve belongs to the key being approached, and tau serves directly as the
                // curve parameter. With y1 = 20 and y2 = 107, tau 0.5 gives (7.5 + 40.125 +
                // 15.875) / 127 = 0.5.
                const float y1 = static_cast<float>(next.Bezier[group * 4 + 2]);
                const float y2 = static_cast<float>(next.Bezier[group * 4 + 3]);
                const float s = 1 - tau;
                return (3 * s * s * tau * y1 + 3 * s * tau * tau * y2 + 127 * tau * tau * tau) / 127.0f;
            };
            for (int k2 = 1; k2 <= d - 1 && j + k2 - 1 < Cam_m.size(); ++k2) {
                CameraData& e = Cam_m[j + k2 - 1];
                const float tau = static_cast<float>(k2) / static_cast<float>(d);
                e.frame = static_cast<int32_t>(j + k2 - 1);
                e.Pos_x = cur.Pos_x + (next.Pos_x - cur.Pos_x) * ease(0, tau);
                e.Pos_y = cur.Pos_y + (next.Pos_y - cur.Pos_y) * ease(1, tau);
                e.Pos_z = cur.Pos_z + (next.Pos_z - cur.Pos_z) * ease(2, tau);
                const float er = ease(3, tau);
                e.Rot_x = cur.Rot_x + (next.Rot_x - cur.Rot_x) * er;
                e.Rot_y = cur.Rot_y + (next.Rot_y - cur.Rot_y) * er;
                e.Rot_z = cur.Rot_z + (next.Rot_z - cur.Rot_z) * er;
                e.distans = cur.distans + (next.distans - cur.distans) * ease(4, tau);
                // The angle moves in steps of 1/127: an eased 0.5 becomes trunc(63.5) = 63, so
                // 63/127 of the way.
                e.viewAngle = cur.viewAngle + (next.viewAngle - cur.viewAngle) * std::trunc(127.0f * ease(5, tau)) / 127.0f;
            }
            j += d - 1;
        }
        if (j < Cam_m.size()) {
            Cam_m[j] = next;
            Cam_m[j].originalframe = true;
        }
        ++j;
    }
    return true;
}

void RendoVMDCameraPlayer::Start() {
    target_animator = MMD_model ? MMD_model->GetComponent<engine::Animator>() : nullptr;
    std::ifstream in(Select_VMD, std::ios::binary);
    if (!in) {
        engine::Debug::LogError("Could not open the camera motion " + Select_VMD);
        return;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        success_ = BuildTable(bytes);
    } catch (const std::exception& e) {
        Cam_m.clear();
        success_ = false;
        engine::Debug::LogException(e);
        return;
    }
    isPlaying = false;
}

// With b null the state of a is applied as it is and f has no effect. Dividing by 12.5 equals the
// factor 0.08 used for the body, and the model's local position is added, so the camera keeps its
// place relative to the character.
void RendoVMDCameraPlayer::Apply(const CameraData& a, const CameraData* b, float f) {
    auto mix = [&](float x, float y) { return b ? x + (y - x) * f : x; };
    const Vector3 pos(mix(a.Pos_x, b ? b->Pos_x : 0), mix(a.Pos_y, b ? b->Pos_y : 0), mix(a.Pos_z, b ? b->Pos_z : 0));
    const Vector3 rot(mix(a.Rot_x, b ? b->Rot_x : 0), mix(a.Rot_y, b ? b->Rot_y : 0), mix(a.Rot_z, b ? b->Rot_z : 0));
    const Vector3 offset = MMD_model ? MMD_model->transform()->localPosition() : Vector3::zero;
    if (CameraCenter) {
        CameraCenter->transform()->SetLocalPosition(pos / 12.5f + offset);
        CameraCenter->transform()->SetRotation(Quaternion::Euler(-rot.x, -rot.y, -rot.z));
    }
    if (MainCamera) MainCamera->fieldOfView = mix(a.viewAngle, b ? b->viewAngle : 0);
}

void RendoVMDCameraPlayer::Update() {
    if (success_ && isPlaying) {
        // nowframe_ is refreshed at the end of this method, so the camera shows the frame picked
        // up on the previous Update.
        const int32_t a = static_cast<int32_t>(std::trunc(nowframe_));
        const int32_t length = static_cast<int32_t>(Cam_m.size());
        if (a == t_) {
            // There is no blending towards a key from the file; the slot's own state then stands
            // until the frame changes.
            if (t_ + 1 < length - 1 && !Cam_m[t_ + 1].originalframe) {
                t_f_ = nowframe_ - static_cast<float>(t_);
                Apply(Cam_m[t_], &Cam_m[t_ + 1], t_f_);
            }
        } else {
            t_ = a;
            if (a >= 0 && a < length - 1) Apply(Cam_m[a], nullptr, 0);
        }
    }
    if (FrameFromAnimator) {
        nowframe_ = getAnimationFrame();
    } else if (auto* player = gameObject()->GetComponent<RendoVMDPlayer>()) {
        nowframe_ = static_cast<float>(player->FrameNumber);
    } else {
        nowframe_ = 0;
    }
}

float RendoVMDCameraPlayer::getAnimationFrame() const {
    // The engine's animator plays no clips of its own, so there is no clip time to read.
    return 0.0f;
}
