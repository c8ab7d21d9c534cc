/*
 * Lists an import's models and passes a tapped path to the viewer by its extension; only .pmx
 * files take the model type along.
 */
#include "character/NpcModelSelect.h"

#include "character/ModelImportPanels.h"
#include "character/ViewerUI.h"
#include "engine/Toast.h"

void NpcModelSelect::RefreshListView(const std::vector<std::string>& paths, int modelType) {
    lastPaths = paths;
    lastModelType = modelType;
    gameObject()->SetActive(true);
    engine::Ref<NpcModelSelect> self(this);
    // The callback keeps this call's modelType, not lastModelType, and does nothing once the
    // component is gone.
    ModelImport::RebuildEntries(itemPrefab.get(), layoutGroup.get(), paths, [self, modelType](const std::string& path) {
        if (self) self->LoadModel(path, modelType);
    });
}

void NpcModelSelect::LoadModel(const std::string& path, int modelType) {
    if (ModelImport::EndsWith(path, ".pmx")) {
        if (_viewerUI) _viewerUI->CopyLoadLocalPMXALL(path, modelType, true);
    } else if (ModelImport::EndsWith(path, ".vrm")) {
        if (_viewerUI) _viewerUI->CopyLoadLocalVRM(path);
    } else {
        engine::Toast::Show(ModelImport::kUnsupported);
    }
}
