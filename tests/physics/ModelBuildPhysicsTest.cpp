/*
 * Loads a PMX and a PMD model through the normal import and checks that physics was attached,
 * runs, and ends with the model. The chains, points and colliders found on it must match those
 * that the physics generator makes when called directly on the same raw model data. The count of
 * live kernels, compared with its value before the import, shows when the simulation is created
 * and released.
 */
#include <gtest/gtest.h>

#include "../model/ModelBuildSupport.h"
#include "ModelFixtures.h"
#include "PmxScene.h"
#include "RegisteredPhysics.h"
#include "model/MMDModel.h"
#include "model/SwayPMXRuntimeGenerate.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayPhysicsSettingSwitcher.h"
#include "physics/SwayPMXRuntimeGenerate.h"
#include "physics/SwayRuntimeController.h"

using Figura::Rendo3D::MMDModel;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayColliderReader;
using SwayRuntime::Mono::SwayRuntimeController;

namespace {

struct Counts {
    int points = 0, chains = 0, colliders = 0;
    bool operator==(const Counts&) const = default;
};

// Points are summed over the chains, so equal totals do not prove that each chain has the same
// length.
Counts CountOn(engine::GameObject* model) {
    Counts c;
    for (auto* chain : model->GetComponentsInChildren<SwayChainProcessor>(true)) {
        ++c.chains;
        c.points += static_cast<int>(chain->allPointList.size());
    }
    c.colliders = static_cast<int>(model->GetComponentsInChildren<SwayColliderReader>(true).size());
    return c;
}

}  // namespace

// The model build calls the physics as its last step; what it builds there is what the rules
// build on the same file, and it goes with the model.
TEST(ModelBuildPhysics, EveryBuiltModelGetsItsChainsAndLosesThemWithTheModel) {
    for (const char* file : {"models/school-uniform/School Uniform Miku.pmx", "models/miku-v2/miku_v2.pmd"}) {
        PARLORA_REQUIRE_FIXTURE(path, file);
        TestApp app;
        physics_test::Registered registered;
        // Taken before the import, so that the later checks measure only what this model adds.
        const int kernels = SwayRuntimeController::LiveKernels();
        MMDModel* model = modelbuild_test::Await<MMDModel*>(app, [path] { return MMDModel::ImportModel(path, true); });
        ASSERT_TRUE(model) << file;
        auto* controller = model->GetComponent<SwayRuntimeController>();
        ASSERT_TRUE(controller) << file;
        EXPECT_TRUE(model->GetComponent<SwayRuntime::Mono::SwayPhysicsSettingSwitcher>());
        Counts built = CountOn(model->gameObject());

        physics_test::PmxScene reference(model->RawMMDModel, "Reference");
        SwayRuntime::Mono::SwayPMXRuntimeGenerate::Generate(reference.view);
        EXPECT_EQ(built, CountOn(reference.model)) << file;
        // The reference must go before the app runs, or its own physics could add to the kernel
        // count below.
        engine::Object::DestroyImmediate(reference.model);

        app.RunFor(1.0);
        EXPECT_GT(controller->stepsRun(), 30) << file;
        EXPECT_EQ(SwayRuntimeController::LiveKernels(), kernels + 1);
        engine::Object::Destroy(model->gameObject());
        // Destroy is deferred, so a frame has to pass before the kernel count can drop.
        app.Step(1.0 / 60);
        EXPECT_EQ(SwayRuntimeController::LiveKernels(), kernels) << file;
    }
}
