#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Task.h"

// The viewer that builds PMX and VRM character models. This base builds nothing: each build
// completes with no object, so the current character stays.
class ViewerUI : public engine::MonoBehaviour {
public:
    // The character object built from a cached .pmx file, equipped from srcNPC; null on failure.
    virtual engine::Task<engine::GameObject*> LoadPMX(std::string path, engine::GameObject* srcNPC);
    // The same for a .vrm file.
    virtual engine::Task<engine::GameObject*> LoadVRM(std::string path, engine::GameObject* srcNPC);
};
