#pragma once
// The list of models found in an imported archive, as the viewer fills it. The list panel itself
// derives from this base; the base keeps the last list it was given.
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"

class NpcModelSelect : public engine::MonoBehaviour {
public:
    std::vector<std::string> lastPaths;
    int lastModelType = -1;
    virtual void RefreshListView(const std::vector<std::string>& paths, int modelType) {
        lastPaths = paths;
        lastModelType = modelType;
    }
};
