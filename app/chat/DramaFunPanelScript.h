/*
 * Holds the records that the list replies are read into and the two components that work with
 * them. DramaFunPanelScript keeps the current selection, and AddDramaPanelScript reads it through
 * its reference when it submits.
 */
#pragma once
// The drama challenge's list panel (groups and their dramas) and the panel that submits a drama
// of the user's own for review.

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "shell/LoadingViewScript.h"

struct DramaGroup {
    int id = 0;
    std::string name;
    std::string dsc;
    std::string author;
};
// The listed names are the record's JSON members, so renaming a field changes what is read from
// the server.
JSON_RECORD(DramaGroup, id, name, dsc, author)

struct DramaGroupList {
    std::vector<DramaGroup> dramaGroups;
};
JSON_RECORD(DramaGroupList, dramaGroups)

struct Drama {
    int id = 0;
    std::string name;
    std::string dsc;
    std::string author;
    int maxround = 0;
    int maxscore = 0;
    int status = 0;  // 0 not finished, 1 won, 2 lost
    // An entry shows a reward only for DramaChatPanelScript::TYPE_REWARD_INTEGRAL with a
    // rewardvalue above 0.
    int rewardtype = 0;
    int rewardvalue = 0;
    std::string msg;
};
JSON_RECORD(Drama, id, name, dsc, author, maxround, maxscore, status, rewardtype, rewardvalue, msg)

struct DramaList {
    std::vector<Drama> dramas;
};
JSON_RECORD(DramaList, dramas)

class DramaFunPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> addButton;
    engine::Ref<engine::GameObject> addDramaPanel;
    engine::Ref<engine::GameObject> groupScrollView;  // entries under "Viewport/Content"
    // Copied once per group. It may be placed inside the list's content, as clearing spares it.
    engine::Ref<engine::GameObject> groupItemPrefab;
    engine::Ref<engine::GameObject> scrollView;
    engine::Ref<engine::GameObject> itemPrefab;
    engine::Ref<engine::GameObject> dramaChatPanel;  // carries the DramaChatPanelScript
    // True once the dramas of a group are requested. Change it through SetDramaLayer, which keeps
    // the add button in step.
    bool isDramaLayer = false;
    // The entry drawn in black; reset whenever the group list is rebuilt.
    engine::Ref<engine::GameObject> _selectedGroupItem;
    // 0 until the first selection; also the group that a submission goes to.
    int _selectedGid = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void refreshDramaGroupData();
    void SetDramaLayer(bool dramaLayer);
    void OnDramaGroupItemClick(int gid, const std::string& name);
    void refreshDramaData(int gid);
    void OnDramaItemClick(const std::string& groupName, int dramaId, const std::string& dramaName,
                          const std::string& dramaDsc, int maxround, int maxscore);
    // A null content is accepted and does nothing. Children are detached at once, so new entries
    // can be added in the same frame.
    static void clearScrollViewContent(engine::Transform* content, engine::GameObject* itemPrefab);

    // The entry colours and texts of a drama's status.
    static bool StatusLook(int status, engine::Color& colour, std::string& text);

private:
    // The two requests are coroutines and need StartCoroutine; the lists change only after the
    // reply has arrived.
    engine::Routine RequestGroups();
    engine::Routine RequestDramas(int gid);
    void ShowGroups(const std::vector<DramaGroup>& groups);
    void ShowDramas(const std::vector<Drama>& dramas);
    void SelectGroup(engine::GameObject* item, int gid, const std::string& name);
};

class AddDramaPanelScript : public engine::MonoBehaviour {
public:
    // The body of a submission. The constructor takes its strings by value and moves them in, so
    // temporaries are not copied.
    struct DramaAddBody {
        int gid = 0;
        std::string name;
        std::string dsc;
        std::string author;
        DramaAddBody() = default;
        DramaAddBody(int gid_, std::string name_, std::string dsc_, std::string author_)
            : gid(gid_), name(std::move(name_)), dsc(std::move(dsc_)), author(std::move(author_)) {}
        JSON_RECORD_INLINE(DramaAddBody, gid, name, dsc, author)
    };

    // The heading copied into this panel when it is enabled.
    engine::Ref<engine::Text> srcTitleText;
    engine::Ref<LoadingViewScript> loadingViewScript;  // may be absent
    engine::Ref<DramaFunPanelScript> dramaFunPanelScript;  // may be absent

    void Awake() override;
    void OnEnable() override;

private:
    // Reads the input fields when it starts, so edits made while the request runs are not sent.
    engine::Routine Submit();
};
