#pragma once
// The local dance list: trigger words with the paths of a motion and its music, kept under
// "key_dance_list"; a reply that contains a trigger word plays that entry in the viewer.
#include <memory>
#include <string>
#include <vector>

#include "chat/StageServices.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

struct DanceListItem {
    std::string triggleWord;
    std::string danceModelPath;
    std::string danceMusicPath;
};
JSON_RECORD(DanceListItem, triggleWord, danceModelPath, danceMusicPath)

struct DanceList {
    std::vector<DanceListItem> list;
};
JSON_RECORD(DanceList, list)

// What the list needs of the viewer's dance playback.
class DanceViewer {
public:
    virtual ~DanceViewer() = default;
    virtual void StopMotion() = 0;
    virtual void LoadAndPlayMotion(const std::string& motionPath, const std::string& musicPath) = 0;
    virtual std::string motionPath() const = 0;
    virtual std::string musicPath() const = 0;
};

// A viewer component V with StopMotion, LoadAndPlayMotion and the fields motionPath and musicPath;
// inert once V is destroyed.
template <class V>
class DanceViewerRef : public DanceViewer {
public:
    explicit DanceViewerRef(engine::Ref<V> viewer) : viewer_(viewer) {}
    void StopMotion() override {
        if (viewer_) viewer_->StopMotion();
    }
    void LoadAndPlayMotion(const std::string& motion, const std::string& music) override {
        if (viewer_) viewer_->LoadAndPlayMotion(motion, music);
    }
    std::string motionPath() const override { return viewer_ ? viewer_->motionPath : std::string(); }
    std::string musicPath() const override { return viewer_ ? viewer_->musicPath : std::string(); }

private:
    engine::Ref<V> viewer_;
};

class DanceListPanelScript : public DanceTriggleWordList {
public:
    static constexpr const char* KEY_DANCE_LIST = "key_dance_list";

    std::shared_ptr<DanceViewer> viewerUI;  // may be absent
    DanceList danceList;
    engine::Ref<engine::GameObject> itemPrefab;   // the inactive first child of the container
    engine::Ref<engine::GameObject> layoutGroup;  // the list container

    void Start() override;
    void OnEnable() override;

    void CheckTriggleWord(const std::string& sentence) override;
    void AddItem(const DanceListItem& item);
    void RemoveItem(engine::GameObject* row);
    void SaveListData();
    void RefreshListView();
    static void ClearLayoutGroup(engine::GameObject* container, engine::GameObject* keep);

private:
    void LoadListData();
    void AddRow(const DanceListItem* item);
    void Play(const DanceListItem& item);
};

class DanceAddPanelScript : public engine::MonoBehaviour {
public:
    std::shared_ptr<DanceViewer> viewerUI;  // may be absent
    engine::Ref<engine::Button> danceAddButton;
    engine::Ref<DanceListPanelScript> danceListPanelScript;

    void Start() override;
    void OnEnable() override;
    void AddButtonClick();

private:
    void FindParts();
    engine::Ref<engine::InputField> triggleWordInputField;
    engine::Ref<engine::Text> danceModelPathText;
    engine::Ref<engine::Text> danceMusicPathText;
};
