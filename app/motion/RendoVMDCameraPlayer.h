#pragma once
// Drives a camera pivot and field of view from a camera-only VMD file, expanded into one state
// per frame and kept in step with a character's motion frame.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class RendoVMDCameraPlayer : public engine::MonoBehaviour {
public:
    static constexpr int HEADER = 50, MOTIONCOUNT = 4, MOTIONDATA = 111, SKINCOUNT = 4, SKINDATA = 23,
                         CAMERACOUNT = 4, CAMERADATA = 61, ILLUMINATIONCOUNT = 4, ILLUMINATIONDATA = 28,
                         SHADOWCOUNT = 4, SHADOWDATA = 9;

    struct CameraData {
        int32_t frame = 0;
        float distans = 0, Pos_x = 0, Pos_y = 0, Pos_z = 0, Rot_x = 0, Rot_y = 0, Rot_z = 0, viewAngle = 0;
        std::vector<int32_t> Bezier;  // 24 values on file keys, empty on generated ones
        bool originalframe = false;
    };
    union Union {
        float float0;
        int32_t int0;
    };

    std::string Select_VMD;
    engine::Ref<engine::GameObject> CameraCenter;
    engine::Ref<engine::Camera> MainCamera;
    engine::Ref<engine::GameObject> MMD_model;
    bool FrameFromAnimator = true;
    bool isPlaying = false;

    void Start() override;
    void Update() override;

    bool success() const { return success_; }
    const std::vector<CameraData>& table() const { return Cam_m; }
    float nowframe() const { return nowframe_; }

    static float getVmdCamera(int32_t& index, const std::vector<uint8_t>& bytes);
    static void conversionAngle(float& angle);
    static void Qsort(std::vector<CameraData>& data, int left, int right);
    static engine::Vector2 BezierCurve(const engine::Vector2& p1, const engine::Vector2& p2, const engine::Vector2& p3,
                                       const engine::Vector2& p4, float t);
    static float BezierCurveX(float x1, float x2, float x3, float x4, float t);
    static float BezierCurveY(float y1, float y2, float y3, float y4, float t);
    float getAnimationFrame() const;
    // Builds the table from the file's bytes; false (table not built) on a short file or no keys.
    bool BuildTable(const std::vector<uint8_t>& bytes);

private:
    void Apply(const CameraData& a, const CameraData* b, float f);

    bool success_ = false;
    std::vector<CameraData> Cam_m;
    int32_t t_ = 0;
    float t_f_ = 0;
    engine::Ref<engine::Animator> target_animator;
    float nowframe_ = 0;
};
