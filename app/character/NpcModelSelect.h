#pragma once
// The list of models found in an imported archive: one entry per .pmx or .vrm file the viewer's
// zip import unpacked; a tap loads that file. It also keeps the last list it was given.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class ViewerUI;

class NpcModelSelect : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> itemPrefab;   // a button with a child "Text"
    engine::Ref<engine::GameObject> layoutGroup;  // parent of the entries and the template
    engine::Ref<ViewerUI> _viewerUI;

    std::vector<std::string> lastPaths;
    int lastModelType = -1;

    // Shows the list and rebuilds its entries from `paths` (an empty list empties it).
    virtual void RefreshListView(const std::vector<std::string>& paths, int modelType);

    // One entry's tap.
    void LoadModel(const std::string& path, int modelType);
};
