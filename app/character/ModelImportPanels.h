#pragma once
// The import menu and the download-folder list. Both only choose a file and a kind of model
// (0 character, 1 scene) and hand it to the viewer, which copies, builds and swaps it in.
#include <functional>
#include <string>
#include <vector>

#include "character/FilePicker.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Toggle.h"
#include "shell/SelectDialog.h"

class ViewerUI;

namespace ModelImport {

inline const std::string kUnsupported = "不支持的文件格式";

// Ends with `tail`, letter case counting.
bool EndsWith(const std::string& path, const std::string& tail);

// The entry list rebuild shared by the lists: template on, other children gone, one copy per
// non-empty path (its "Text" shows the file name, its button runs onClick(path)), template off.
void RebuildEntries(engine::GameObject* itemPrefab, engine::GameObject* layoutGroup,
                    const std::vector<std::string>& paths, const std::function<void(const std::string&)>& onClick);

// A .pmx lying straight in the download folder is first copied into a folder of its own there
// ("<md5>-<name>/<name>"), so the viewer's copy of "its folder" takes only that model. Other
// paths come back as they are; a failed copy gives "".
std::string OwnFolderForDownloadedPmx(const std::string& path);

}  // namespace ModelImport

// The import menu: from storage, from the download folder, or the download page.
class LoadModel : public engine::MonoBehaviour {
public:
    engine::Ref<ViewerUI> _viewerUI;
    engine::Ref<engine::Button> loadModelStorageButton;
    engine::Ref<engine::Button> loadModelDownloadButton;
    engine::Ref<engine::Button> loadModelSiteButton;
    engine::Ref<engine::GameObject> webViewPanel;
    int _modelType = 0;

    void Start() override;
};

// What the app's download folder holds, loaded on a tap as a character or a scene model.
class DownloadedModelList : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> itemPrefab;
    engine::Ref<engine::GameObject> layoutGroup;
    engine::Ref<ViewerUI> _viewerUI;
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<engine::Toggle> _npcToggle;
    engine::Ref<engine::Toggle> _sceneToggle;

    void OnEnable() override;
    // Lists the download folder and shows it.
    void Refresh();
    // Rebuilds from the files of the listing (directories skipped), an empty one included.
    void RefreshListView(const std::vector<FileSystemEntry>& entries);
    // One entry's tap: the confirmation, then the viewer call by the file's ending.
    void OnEntryClicked(const std::string& path);
};
