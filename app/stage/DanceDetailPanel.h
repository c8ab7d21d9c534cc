#pragma once
// One server dance: its texts edited and saved, its zipped motion and music resolved to files in
// the motion folder (downloaded and unpacked when missing) and loaded into the viewer, and the
// viewer's picked motion and music uploaded as two zips.
#include <functional>
#include <optional>
#include <string>

#include "character/DanceLinks.h"
#include "character/GlobalNPCScript.h"
#include "character/ViewerUI.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "shell/SelectDialog.h"
#include "stage/DanceRecords.h"

class DanceListPanelScriptV2;

class DanceDetailPanel : public DanceDetailPanelBase {
public:
    using PathCallback = std::function<void(const std::optional<std::string>&)>;

    std::optional<UserDance> _userDance;
    engine::Ref<engine::GameObject> CloseButton, SaveButton;
    engine::Ref<engine::GameObject> _nameInputField, _triggleWordsInputField, _detailInputField;
    engine::Ref<engine::Button> uploadModelButton;
    std::string danceModelPath;
    std::string danceMusicPath;
    engine::Ref<engine::Text> danceModelPathText, danceMusicPathText;
    engine::Ref<DanceListPanelScriptV2> _danceListPanelScript;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<GlobalNPCScript> _globalNPCScript;
    engine::Ref<ViewerUI> _viewerUI;

    void Start() override;
    void OnEnable() override;

    void SetDanceData(const UserDance& data);
    void refreshPanel();
    void updateNpcDanceModelPath(const std::string& path) override;
    void updateDanceMusicPath(const std::string& path) override;
    void ProcessModelPath(const std::string& url, PathCallback callback);
    void DownloadUrl(const std::string& url, PathCallback callback);
    void ShowSaveDialog();
    void HideSaveDialog();
    void PostDataUpdate();
    void UploadModelClick();
    void confirmUpload();
    void HideNPCDetailPanel();

    // Whether a resolution of the dance's files is under way.
    bool refreshing() const { return refreshing_; }

    // The cached file a download address stands for: motion/<name without its extension>/<inner
    // name>, URL-decoded, each a single path segment; nullopt when the address has no such shape.
    static std::optional<std::string> CachedPathOf(const std::string& url);

private:
    engine::Routine RefreshRoutine(DanceModelPath paths, unsigned serial);
    engine::Task<std::optional<std::string>> Resolve(std::string url);
    engine::Task<std::optional<std::string>> Download(std::string url);
    engine::Routine ResolveRoutine(std::string url, PathCallback callback, bool download);
    engine::Routine UpdateRoutine(UserDance body);
    engine::Routine UploadRoutine(UserDance dance, std::string modelPath, std::string musicPath);
    engine::Task<bool> UploadOne(int danceId, std::string mark, std::string path);
    std::string FieldText(const engine::Ref<engine::GameObject>& field) const;
    void SetFieldText(const engine::Ref<engine::GameObject>& field, const std::string& text);
    void ShowLoading(const std::string& text);
    void HideLoading();
    bool refreshing_ = false;
    // The resolution under way: its dance and its routine.
    unsigned refreshSerial_ = 0;
    int refreshingId_ = 0;
    std::string refreshingModelPath_;
    engine::Coroutine refreshRoutine_;
};
