#pragma once
// The one entry that turns a PMX or PMD file into a character object: the built model with, when
// the humanoid avatar could be made, an animator running the given controller.
#include <memory>
#include <string>

#include "engine/RuntimeAnimatorController.h"
#include "engine/Task.h"
#include "engine/Transform.h"

class PMXModelLoader {
public:
    // Completes with the model object's transform (placed under `parent`, or at the scene root),
    // or null when there is no file or the model could not be built.
    static engine::Task<engine::Transform*> LoadPMXModel(
        std::string path, std::shared_ptr<engine::RuntimeAnimatorController> runtimeAnimatorController,
        engine::Transform* parent, bool autoShowModel);
    static engine::Task<engine::Transform*> LoadPMXModel(
        std::string path, std::shared_ptr<engine::RuntimeAnimatorController> runtimeAnimatorController,
        bool autoShowModel);
    static engine::Task<engine::Transform*> LoadPMXModel(
        std::string path, std::shared_ptr<engine::RuntimeAnimatorController> runtimeAnimatorController);
    static engine::Task<engine::Transform*> LoadPMXModel(std::string path, bool autoShowModel);
};
