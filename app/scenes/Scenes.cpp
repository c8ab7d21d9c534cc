#include "scenes/Scenes.h"

#include "engine/SceneManager.h"
#include "scenes/LoginScene.h"
#include "scenes/SampleScene.h"

void Scenes::RegisterScenes() {
    engine::SceneManager::RegisterBuilder(kLoginScene, [](engine::Scene& scene) { LoginScene::Build(scene); });
    engine::SceneManager::RegisterBuilder(kSampleScene, [](engine::Scene& scene) { SampleScene::Build(scene); });
}
