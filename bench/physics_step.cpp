// One bone-physics step of a 200-point scene (8 chains of 25 points, 20 colliders), against
// copying the step's point and collider records once (the same run's reference).
// {"case":"physics_step","points":200,"chains":8,"colliders":20,"step_us":...,"frame_share_60fps":...,...}
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "physics/SwayPhysicsKernel.h"
#include "physics/SwayRuntimeCollider.h"

using engine::Quaternion;
using engine::Vector3;
using Clock = std::chrono::steady_clock;

namespace {

// Times a synthetic scene that needs no model file. Build fills the kernel with chains and creates
// the colliders; StepMicros then moves the chain roots, refreshes the collider records and runs
// one scheduled step at a time to completion. main calls it once to warm up, then without and with
// the async flag, all on the same scene, so each call continues from the state the previous one
// left. The reference copy comes last because it reads the kernel's arrays and the collider
// records of the final step.
struct Scene {
    SwayRuntime::SwayPhysicsKernel kernel;
    std::vector<std::unique_ptr<SwayRuntime::SwayRuntimeCollider>> colliders;
    std::vector<ColliderRead> reads;
    std::vector<engine::Transform*> roots, colliderObjects;
};

// The order matters: each chain is handed to the kernel first, SetNativeArray follows once after
// all eight, and the points are restored only when the colliders exist too.
void Build(Scene& s) {
    const int chains = 8, points = 25;
    const float spacing = 0.05f;
    for (int c = 0; c < chains; ++c) {
        std::vector<PointRead> pr;
        std::vector<PointReadWrite> ps;
        std::vector<engine::Transform*> bones;
        std::vector<ConstraintRead> structural;
        engine::Transform* parent = nullptr;
        // The chains leave one common point like spokes, 45 degrees apart and sloping slightly
        // down. The vector is normalized before the turn, so dir has length 1 and multiplying by
        // spacing gives the true bone offset.
        Vector3 dir = Quaternion::Euler(0, 45.0f * c, 0) * Vector3(1, -0.2f, 0).normalized();
        for (int i = 0; i < points; ++i) {
            auto* go = engine::GameObject::Create("Bone", parent);
            if (parent) go->transform()->SetLocalPosition(dir * spacing);
            else {
                go->transform()->SetPosition(Vector3(0, 1.5f, 0));
                s.roots.push_back(go->transform());
            }
            parent = go->transform();
            bones.push_back(parent);
            PointRead p{};
            // Indices count from 0 within the chain, and the root's parent comes out as -1.
            p.parentIndex = i - 1;
            // First and last form a range whose end is excluded. Point 3 has the single child 4
            // and stores 4 and 5; the tip, point 24, stores -1 in both.
            p.childFirstIndex = i + 1 < points ? i + 1 : -1;
            p.childLastIndex = i + 1 < points ? i + 2 : -1;
            // The root gets an enormous mass against 1 for the others; its movement comes from
            // StepMicros, which sets its transform.
            p.mass = i == 0 ? 1e10f : 1;
            p.colliderMask = 0x3FF;
            p.damping = 0.9f;
            p.friction = 0.1f;
            p.stiffnessWorld = 0.2f;
            p.stiffnessLocal = 0.3f;
            p.elasticity = 0.05f;
            p.gravity = Vector3(0, -9.8f, 0);
            p.structuralShrinkVertical = p.structuralStretchVertical = 0.5f;
            p.radius = 0.02f;
            // Direction and length are stored apart: a unit vector here, the 0.05 spacing in the
            // next field. Both are zero for the root, which has no parent bone.
            p.initialLocalPosition = i ? dir : Vector3();
            p.initialLocalPositionLength = i ? spacing : 0;
            // Measured from the chain's root, without the root's height of 1.5: point 10 lies 0.5
            // along dir.
            p.initialPosition = dir * (spacing * i);
            p.initialLocalRotation = p.initialRotation = Quaternion::identity;
            p.addForceScale = 1;
            pr.push_back(p);
            ps.push_back({});
            // Ties each point to its parent at the rest length spacing. The root has none to tie
            // to, so 25 points give 24 constraints.
            if (i) structural.push_back({true, ConstraintType::Structural_Vertical, i - 1, i, spacing, 0.9f, 1.1f, 0.01f});
        }
        s.kernel.SetPointAndConstraintData({structural}, pr, ps, bones);
    }
    s.kernel.SetNativeArray();
    // The colliders wind once around the chains, 18 degrees apart, moving outward from 0.5 to 1.07
    // and up from 0.6 to 1.36, so they sit at different distances along the chains.
    for (int k = 0; k < 20; ++k) {
        auto* go = engine::GameObject::Create("Collider");
        Vector3 at = Quaternion::Euler(0, 18.0f * k, 0) * Vector3(0.5f + 0.03f * k, 0.6f + 0.04f * k, 0);
        go->transform()->SetPosition(at);
        s.colliderObjects.push_back(go->transform());
        // 512 is bit 9, the highest bit of the points' mask 0x3FF, so mask and choice overlap for
        // every pair of point and collider.
        int choice = 512;
        // The three shapes take turns, which makes 7 spheres, 7 capsules and 6 boxes.
        if (k % 3 == 0)
            s.colliders.push_back(std::make_unique<SwayRuntime::SwaySphereCollider>(0.12f, Vector3(), choice, go->transform(), CollideFunc::OutsideLimit));
        else if (k % 3 == 1)
            s.colliders.push_back(std::make_unique<SwayRuntime::SwayCapsuleCollider>(0.08f, 0.3f, Vector3(), Quaternion::Euler(90, 0, 0), choice, go->transform(), CollideFunc::OutsideLimit));
        else
            s.colliders.push_back(std::make_unique<SwayRuntime::OBBBoxCollider>(Vector3(), Vector3(0.1f, 0.1f, 0.2f), Quaternion::identity, choice, go->transform(), CollideFunc::OutsideLimit));
        s.colliders.back()->InitialColliderData();
    }
    s.kernel.restorePoint(1);
    s.kernel.Hjob.Complete();
}

// Returns the mean and not a median, and includes moving the roots and refreshing the colliders as
// well as the solve. steps must be above 0, since it is the divisor. The phase restarts at 0 on
// each call, so the synchronous and asynchronous runs see the same root motion.
double StepMicros(Scene& s, bool async, int steps) {
    int iterations = 4;
    auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) {
        float phase = 0.05f * i;
        for (auto* r : s.roots) r->SetPosition(Vector3(0.05f * std::sin(phase), 1.5f, 0));
        // clear keeps the vector's capacity, so after the first pass refilling it with the same
        // number of colliders allocates nothing.
        s.reads.clear();
        for (auto& c : s.colliders) {
            // The record has to be refreshed before it is copied on the next line, or the step
            // would get the collider's earlier state.
            c->UpdateColliderData();
            s.reads.push_back(c->colliderRead);
        }
        s.kernel.SetRuntimeCollider(s.reads);
        s.kernel.Schedule(1 / 60.0f, 1, iterations, Vector3(), ColliderCollisionType::Both, false, async, false, 1);
        // Waiting inside the loop puts the whole solve into the measured time, also in async mode,
        // and keeps the next pass from moving roots and clearing reads while a job may still be
        // running.
        s.kernel.Hjob.Complete();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / steps;
}

}  // namespace

int main() {
    engine::Player player;
    Scene s;
    Build(s);
    StepMicros(s, false, 50);  // warm up
    const int steps = 400;
    double syncUs = StepMicros(s, false, steps);
    double asyncUs = StepMicros(s, true, steps);

    // Reference: copy the step's records once (points, states, colliders).
    std::vector<char> buffer(sizeof(PointRead) * 200 + sizeof(PointReadWrite) * 200 + sizeof(ColliderRead) * 20);
    auto t0 = Clock::now();
    // One copy is too short to time by itself, so the total of many is divided by their number.
    const int copies = 20000;
    for (int i = 0; i < copies; ++i) {
        char* d = buffer.data();
        // Points, states and colliders are laid end to end in the buffer. The counts 200 and 20
        // repeat Build's 8 * 25 points and 20 colliders; memcpy does not check them, so they have
        // to change together with Build and the buffer size.
        std::memcpy(d, s.kernel.pointReadNativeArray.GetUnsafePtr(), sizeof(PointRead) * 200);
        std::memcpy(d + sizeof(PointRead) * 200, s.kernel.pointReadWriteListNativeArray.GetUnsafePtr(), sizeof(PointReadWrite) * 200);
        std::memcpy(d + sizeof(PointRead) * 200 + sizeof(PointReadWrite) * 200, s.reads.data(), sizeof(ColliderRead) * 20);
        // Emits no instruction, but tells the compiler that memory reachable through d may be read
        // or changed, so it cannot drop the copies or merge the repetitions.
        asm volatile("" : : "r"(d) : "memory");
    }
    double copyUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / copies;
    const double frameUs = 1e6 / 60.0;
    // frame_share_60fps is a fraction and not a percentage: 500 us of a 16667 us frame print as
    // 0.0300.
    std::printf(
        "{\"case\":\"physics_step\",\"points\":%d,\"chains\":8,\"colliders\":20,\"iterations\":4,\"step_us\":%.2f,"
        "\"frame_share_60fps\":%.4f,\"async_step_us\":%.2f,\"workers\":%d,\"copy_records_us\":%.3f,"
        "\"ratio_to_copy\":%.1f}\n",
        s.kernel.pointCount(), syncUs, syncUs / frameUs, asyncUs, engine::jobs::WorkerCount(), copyUs, syncUs / copyUs);
    return 0;
}
