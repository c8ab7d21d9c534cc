// The camera-motion player: the per-frame table, the pose it applies and its frame source.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "PlayerTestSupport.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Scene.h"
#include "motion/RendoVMDCameraPlayer.h"

using namespace player_test;
using motion_test::TempDir;

namespace {

// Rotations are given in radians, as the file stores them, and the view angle in whole degrees.
VmdWriter::Camera Key(int frame, std::array<float, 3> pos, std::array<float, 3> rot = {}, int view = 30) {
    VmdWriter::Camera c;
    c.frame = frame;
    c.position = pos;
    c.rotation = rot;
    c.viewAngle = view;
    return c;
}

struct CameraRig {
    engine::GameObject* pivot;
    engine::Camera* camera;
    engine::GameObject* character;
    RendoVMDCameraPlayer* player;
};

// The camera is a child of the pivot, so moving the pivot carries it along. The rig holds plain
// pointers to objects in the app's scene and is of no use once the app is gone.
CameraRig MakeRig(TestApp& app, const std::string& path) {
    CameraRig r;
    r.pivot = engine::GameObject::Create("CameraCenter");
    r.camera = engine::GameObject::Create("Camera", r.pivot->transform())->AddComponent<engine::Camera>();
    r.character = engine::GameObject::Create("Character");
    {
        engine::BuildScope scope;
        r.player = r.character->AddComponent<RendoVMDCameraPlayer>();
        r.player->Select_VMD = path;
        r.player->CameraCenter = r.pivot;
        r.player->MainCamera = r.camera;
        r.player->MMD_model = r.character;
        // The frame then comes from a motion player on the character and not from an animator.
        r.player->FrameFromAnimator = false;
    }
    // One frame runs here because callers ask for success() and the table straight after this
    // returns.
    app.Step(1.0 / 60);
    return r;
}

}  // namespace

TEST(RendoVMDCameraPlayer, TableEasesByTheNextKeysCurvesAndCutsStayCuts) {
    TestApp app;
    TempDir dir;
    VmdWriter w;
    auto a = Key(0, {0, 0, 0}, {0, 0, 0}, 30);
    auto b = Key(10, {10, 20, 30}, {0, static_cast<float>(M_PI / 2), 0}, 40);
    // The curves of b shape the frames from 0 to 10, because a span is eased by the key at its
    // end; those of a play no part there.
    for (auto& c : b.curves) c = {20, 20, 107, 107};
    b.curves[0] = {0, 20, 0, 107};
    b.curves[5] = {0, 20, 0, 107};
    auto cut = Key(11, {12.5f, 25, 0}, {}, 40);
    w.cameras = {b, cut, a};  // out of order on purpose
    const auto rig = MakeRig(app, w.Save((dir.path / "cam.vmd").string()));
    ASSERT_TRUE(rig.player->success());
    const auto& t = rig.player->table();
    // The table has one entry per frame from 0 to the last key at 11. Keys 10 and 11 are
    // neighbours, so there is no frame between them to ease and the jump stays sharp.
    ASSERT_EQ(t.size(), 12u);
    EXPECT_TRUE(t[0].originalframe);
    EXPECT_TRUE(t[10].originalframe);
    EXPECT_TRUE(t[11].originalframe);
    EXPECT_FALSE(t[5].originalframe);
    EXPECT_EQ(t[5].frame, 5);
    EXPECT_NEAR(t[5].Pos_x, 5.0f, 1e-4f);                       // y1 = 20, y2 = 107: e = 0.5
    EXPECT_NEAR(t[5].viewAngle, 30 + 10 * 63.0f / 127, 1e-3f);  // 34.96, cut to a whole 127th
    // The table holds degrees: pi / 2 in the file becomes 90.
    EXPECT_NEAR(t[10].Rot_y, 90.0f, 1e-3f);
}

TEST(RendoVMDCameraPlayer, PosesThePivotFromTheMotionPlayersFrame) {
    TestApp app;
    TempDir dir;
    VmdWriter w;
    // The neighbouring keys sit at the origin, so a pose taken from the wrong frame would show.
    w.cameras = {Key(0, {0, 0, 0}), Key(1, {12.5f, 25, 0}, {0, static_cast<float>(M_PI / 2), 0}, 45), Key(2, {0, 0, 0})};
    auto rig = MakeRig(app, w.Save((dir.path / "cam.vmd").string()));
    ASSERT_TRUE(rig.player->success());
    rig.player->isPlaying = true;
    // No motion player: the frame stays 0 and the pivot keeps its scene pose.
    app.Step(1.0 / 60);
    app.Step(1.0 / 60);
    EXPECT_EQ(rig.pivot->transform()->localPosition(), Vector3::zero);
    // A motion player on the same object at frame 1: one frame later the pivot shows entry 1.
    auto* motion = rig.character->AddComponent<RendoVMDPlayer>();
    app.Step(1.0 / 60);
    motion->FrameNumber = 1;
    app.Step(1.0 / 60);
    app.Step(1.0 / 60);
    // File positions are scaled by 0.08, so (12.5, 25, 0) becomes (1, 2, 0).
    EXPECT_LT((rig.pivot->transform()->localPosition() - Vector3(1, 2, 0)).magnitude(), 1e-5f);
    // The table keeps the sign of the file's angle, but the pose turns the other way: +90 is
    // applied as -90.
    EXPECT_LT(AngleBetween(rig.pivot->transform()->rotation(), Quaternion::Euler(0, -90, 0)), 0.01f);
    EXPECT_NEAR(rig.camera->fieldOfView, 45.0f, 1e-5f);
}

TEST(RendoVMDCameraPlayer, ShortOrEmptyFilesLeaveItInactive) {
    TestApp app;
    TempDir dir;
    engine::LogCapture log;
    VmdWriter none;
    VmdWriter shortFile;
    shortFile.cameras = {Key(0, {1, 2, 3})};
    std::string bytes = shortFile.Bytes();
    // The VMD header and the three counts before the camera data end at byte 62, so 70 bytes
    // promise one key but hold just its beginning.
    bytes.resize(70);
    const std::string cut = (dir.path / "cut.vmd").string();
    {
        // The inner block closes the stream, so the whole content is on disk before a player opens
        // it.
        std::ofstream out(cut, std::ios::binary);
        out << bytes;
    }
    for (const std::string& path : {none.Save((dir.path / "none.vmd").string()), cut, (dir.path / "missing.vmd").string()}) {
        auto rig = MakeRig(app, path);
        EXPECT_FALSE(rig.player->success()) << path;
        // Playing is switched on after the failed load to show that the flag alone does not move
        // the pivot.
        rig.player->isPlaying = true;
        app.Step(1.0 / 60);
        EXPECT_EQ(rig.pivot->transform()->localPosition(), Vector3::zero);
    }
}
