/*
 * Turns a choice in the import menu or a tap in the download list into a call on the viewer. The
 * menu's buttons open the viewer's picker or the web panel and then hide the menu. The list is
 * rebuilt from the download folder each time it is enabled, and a tapped entry asks for
 * confirmation before its file ending selects the PMX, VRM or zip route. A PMX lying loose in the
 * download folder is first moved into a setting of its own by copying, because the viewer takes a
 * model's whole folder.
 */
#include "character/ModelImportPanels.h"

#include <filesystem>

#include "character/GlobalNPCScript.h"
#include "character/ViewerUI.h"
#include "engine/Debug.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "shell/KivoFileUtil.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace ModelImport {

bool EndsWith(const std::string& path, const std::string& tail) {
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

void RebuildEntries(GameObject* itemPrefab, GameObject* layoutGroup, const std::vector<std::string>& paths,
                    const std::function<void(const std::string&)>& onClick) {
    if (!itemPrefab || !layoutGroup) return;
    itemPrefab->SetActive(true);
    // Counting down keeps the remaining indices valid while children are detached, whereas
    // counting up would skip the sibling that slides into the freed place.
    for (int i = layoutGroup->transform()->childCount() - 1; i >= 0; --i) {
        GameObject* child = layoutGroup->transform()->GetChild(i)->gameObject();
        if (child == itemPrefab) continue;
        // Detaching before Destroy takes the old entry out of the layout at once, even if the
        // object itself is removed later.
        child->transform()->SetParent(nullptr);
        engine::Object::Destroy(child);
    }
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        GameObject* entry = engine::Object::Instantiate(itemPrefab, layoutGroup->transform());
        if (engine::Transform* text = entry->transform()->Find("Text"))
            if (auto* label = text->gameObject()->GetComponent<engine::Text>())
                label->text = KivoFileUtil::GetFileNameFromPath(path).value_or("");
        // The listener keeps its own copies of onClick and path, since it runs long after this
        // call and its arguments are gone.
        if (auto* button = entry->GetComponent<engine::Button>())
            button->onClick.AddListener([onClick, path] { onClick(path); });
    }
    // The template is on only while copies are made from it. It stays in the layout, so it has to
    // be switched off to avoid showing as an entry.
    itemPrefab->SetActive(false);
}

std::string OwnFolderForDownloadedPmx(const std::string& path) {
    std::error_code ec;
    // Both sides are made canonical so that links or ".." in either path do not hide a match. With
    // download folder D, "D/cat.pmx" matches and is copied, while "D/cat/cat.pmx" has another
    // parent and is returned unchanged.
    const fs::path downloadDir = fs::weakly_canonical(GlobalNPCScript::GetDownloadDir(), ec);
    const fs::path parent = fs::weakly_canonical(fs::path(path).parent_path(), ec);
    if (ec || parent != downloadDir) return path;
    try {
        return KivoFileUtil::CopyToWrapperFolder(downloadDir.string(), path);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("downloaded pmx not copied into its own folder: ") + e.what());
        return "";
    }
}

}  // namespace ModelImport

// ---- import menu ----

void LoadModel::Start() {
    // The menu hides itself after a choice whether or not a viewer or web panel is attached. The
    // kind is read from _modelType at the click, so a later change of that field takes effect.
    engine::Ref<LoadModel> self(this);
    if (loadModelStorageButton)
        loadModelStorageButton->onClick.AddListener([self] {
            if (!self) return;
            if (self->_viewerUI) self->_viewerUI->OnOpenClicked("", self->_modelType);
            self->gameObject()->SetActive(false);
        });
    if (loadModelDownloadButton)
        loadModelDownloadButton->onClick.AddListener([self] {
            if (!self) return;
            if (self->_viewerUI) self->_viewerUI->OnOpenClicked(GlobalNPCScript::GetDownloadDir(), self->_modelType);
            self->gameObject()->SetActive(false);
        });
    if (loadModelSiteButton)
        loadModelSiteButton->onClick.AddListener([self] {
            if (!self) return;
            if (self->webViewPanel) self->webViewPanel->SetActive(true);
            self->gameObject()->SetActive(false);
        });
}

// ---- download-folder list ----

void DownloadedModelList::OnEnable() { Refresh(); }

void DownloadedModelList::Refresh() {
    RefreshListView(FilePickerStorage::GetEntriesInDirectory(GlobalNPCScript::GetDownloadDir()));
}

void DownloadedModelList::RefreshListView(const std::vector<FileSystemEntry>& entries) {
    // The object is activated before anything is built. Should that trigger OnEnable and a nested
    // refresh, the nested call finds the object active and does not activate it again, and the
    // entries it made are replaced below.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    // An emptied folder empties the list too: its old entries would name files that are gone.
    std::vector<std::string> files;
    for (const auto& entry : entries)
        if (!entry.isDirectory) files.push_back(entry.path);
    engine::Ref<DownloadedModelList> self(this);
    ModelImport::RebuildEntries(itemPrefab.get(), layoutGroup.get(), files, [self](const std::string& path) {
        if (self) self->OnEntryClicked(path);
    });
}

void DownloadedModelList::OnEntryClicked(const std::string& path) {
    if (!_selectDialog) return;
    // The toggle is read at the tap and its value captured, so the kind loaded is the one named in
    // the dialog even if the toggle changes while the dialog is open. Without a scene toggle the
    // file counts as a character.
    const bool scene = _sceneToggle && _sceneToggle->isOn();
    const int kind = scene ? 1 : 0;
    const std::string label = scene ? "【场景】" : "【角色】";
    engine::Ref<DownloadedModelList> self(this);
    _selectDialog->Show(
        "是否尝试载入该文件为" + label + "？",
        [self, path, kind] {
            if (!self) return;
            if (self->_selectDialog) self->_selectDialog->Hide();
            // The endings are matched with letter case, so "cat.PMX" falls through to the
            // unsupported toast. The kind is passed on for PMX and zip files; the VRM call takes
            // only the path.
            if (ModelImport::EndsWith(path, ".pmx")) {
                if (!self->_viewerUI) return;
                const std::string own = ModelImport::OwnFolderForDownloadedPmx(path);
                // An empty result means the copy failed, so loading stops here and the user is
                // pointed to storage permission or space.
                if (own.empty()) {
                    engine::Toast::Show("加载PMX模型文件失败，请检查应用存储权限或存储已满");
                    return;
                }
                self->_viewerUI->CopyLoadLocalPMXALL(own, kind, true);
            } else if (ModelImport::EndsWith(path, ".vrm")) {
                if (self->_viewerUI) self->_viewerUI->CopyLoadLocalVRM(path);
            } else if (ModelImport::EndsWith(path, ".zip")) {
                if (self->_viewerUI) self->_viewerUI->CopyLoadLocalZip(path, kind);
            } else {
                engine::Toast::Show(ModelImport::kUnsupported);
            }
        },
        nullptr);
}
