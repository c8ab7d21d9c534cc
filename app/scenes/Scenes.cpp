#include "scenes/Scenes.h"

#include "character/FaceControllers.h"
#include "character/ModelFaceRig.h"
#include "engine/SceneManager.h"
#include "scenes/LoginScene.h"
#include "scenes/SampleScene.h"

void Scenes::RegisterScenes() {
    engine::SceneManager::RegisterBuilder(kLoginScene, [](engine::Scene& scene) { LoginScene::Build(scene); });
    engine::SceneManager::RegisterBuilder(kSampleScene, [](engine::Scene& scene) { SampleScene::Build(scene); });
    // Every PMX character the viewer builds gets its mouth and blink controllers.
    ModelFaceRig::equipPmxFace = [](const ModelFaceRig::PmxFace& face) { FaceControllers::SetUp(face.model); };
}
