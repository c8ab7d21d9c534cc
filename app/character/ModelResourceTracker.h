#pragma once

#include "engine/MonoBehaviour.h"

// Records the mesh, materials and textures of one loaded model so that they can be released with
// it. The viewer's tracker fills this in; the base records nothing and releases nothing.
class ModelResourceTracker : public engine::MonoBehaviour {
public:
    virtual void ReleaseAll() {}
};
