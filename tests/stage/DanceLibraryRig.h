/*
 * Builds the dance library's object tree by hand and wires its panels to each other, so a test
 * adds server replies and switches on the panel it wants. Rig starts the fake server, points the
 * app at the server's address, then creates the panels and leaves them inactive. Make creates
 * objects by path and Part reads components back by path, so a path changed in the constructor
 * must change in the tests too. GlobalNPCScript's statics and the toast log live outside Rig: the
 * statics are reset at construction and destruction, and toasts count from a base taken at
 * construction.
 */
#pragma once
// The server dance library on a stage of its own: the library panel with its card template, the
// detail panel, the cover panel, both share panels, the viewer with a current character, the
// shared dialog and loading view, all talking to a fake back-end over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../motion/PlayerTestSupport.h"
#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/ViewerUI.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"
#include "stage/DanceDetailPanel.h"
#include "stage/DanceListPanelScriptV2.h"
#include "stage/DanceSharePanels.h"

namespace dance_library_test {

// Overriding Start replaces the base class's start-up with nothing but the saving of the default
// transform.
struct QuietManager : GlobalNPCScript {
    void Start() override { saveDefaultObjectTransform(); }
};

// Walks the path one name at a time, reusing a child that exists and creating one that doesn't.
// For "AvatarNameBg/Name" the slash is at 12, so the first name is characters 0 to 11, the next
// search starts at 13, finds no slash and returns "Name".
inline engine::GameObject* Make(const std::string& path, engine::GameObject* root) {
    engine::GameObject* at = root;
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = path.find('/', from);
        const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        engine::Transform* found = at->transform()->Find(name);
        at = found ? found->gameObject() : engine::GameObject::Create(name, at->transform());
        if (slash == std::string::npos) return at;
        from = slash + 1;
    }
}

// Gives null both when the path leads nowhere and when the object there lacks the component. The
// tests mostly dereference the result at once, so a wrong path shows up as a crash and not as a
// failed expectation.
template <class T>
T* Part(engine::GameObject* root, const std::string& path) {
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

inline std::string Api(const std::string& p) { return "/api/front" + p; }

struct Rig {
    // Member order matters: the server must exist before the app is given its address, and app can
    // bind only once owned holds the TestApp. Destruction runs backwards, so the app goes before
    // the server it talks to.
    FakeBackend server;
    std::unique_ptr<TestApp> owned;
    TestApp& app;
    // Filled by AddCharacter; it stays a member because the static chattingNPC is set from its
    // root.
    player_test::HandBuiltModel npc;
    // The raw pointers below refer to components created in the scene; Rig doesn't delete them.
    QuietManager* manager = nullptr;
    ViewerUI* viewer = nullptr;
    LoadingViewScript* loading = nullptr;
    SelectDialog* dialog = nullptr;
    DanceListPanelScriptV2* list = nullptr;
    DanceDetailPanel* detail = nullptr;
    DanceImagePanelScript* cover = nullptr;
    MySharePanelScript* mine = nullptr;
    PubSharePanelScript* pub = nullptr;
    std::size_t toastBase = 0;

    Rig() : owned(std::make_unique<TestApp>(server.BaseUrl())), app(*owned) {
        GlobalNPCScript::ResetStatics();
        // This token is the value the list test expects back in the request header.
        engine::PlayerPrefs::SetString("key_user_token", "tok");
        toastBase = engine::Toast::Shown().size();
        // Held until the constructor returns, so the objects below are created and wired within
        // one scope.
        engine::BuildScope scope;
        auto* canvas = engine::GameObject::Create("Canvas");
        auto* loadingGo = Make("LoadingView", canvas);
        loading = loadingGo->AddComponent<LoadingViewScript>();
        loading->textView = Make("LoadingView/Text", canvas)->AddComponent<engine::Text>();
        // loadingShown() reads this object's active flag, so it has to start out inactive.
        loadingGo->SetActive(false);
        auto* dialogGo = Make("SelectDialog", canvas);
        dialog = dialogGo->AddComponent<SelectDialog>();
        dialog->confirmButton = Make("Confirm", dialogGo)->AddComponent<engine::Button>();
        dialog->cancelButton = Make("Cancel", dialogGo)->AddComponent<engine::Button>();
        dialog->messageText = Make("Message", dialogGo)->AddComponent<engine::Text>();
        auto* input = Make("CodeInput", dialogGo);
        input->AddComponent<engine::InputField>()->placeholder = Make("Placeholder", input)->AddComponent<engine::Text>();
        dialog->codeInputField = input;
        dialogGo->SetActive(false);

        manager = engine::GameObject::Create("GlobalNPCScript")->AddComponent<QuietManager>();
        manager->loadingViewScript = loading;
        viewer = engine::GameObject::Create("ViewerUI")->AddComponent<ViewerUI>();
        viewer->globalNPCScript = manager;
        viewer->motionAudioSource = viewer->gameObject()->AddComponent<engine::AudioSource>();

        // Library panel with its card template.
        auto* listGo = Make("DanceListPanel", canvas);
        auto* grid = Make("Grid", listGo);
        auto* card = Make("Card", grid);
        // Starts disabled, so an enabled outline later shows that the card was selected.
        card->AddComponent<CardOutline>()->SetEnabled(false);
        Make("AvatarBg", card)->AddComponent<engine::Button>();
        // Make finds the AvatarBg created just above, so the button and the image end up on one
        // object.
        Make("AvatarBg", card)->AddComponent<engine::Image>();
        Make("AvatarNameBg", card)->AddComponent<engine::Button>();
        Make("AvatarNameBg", card)->AddComponent<engine::Image>();
        Make("AvatarNameBg/Name", card)->AddComponent<engine::Text>();
        Make("ShareToggle", card)->AddComponent<engine::Toggle>();
        // The template is inactive and stays a child of the grid it is copied into.
        card->SetActive(false);
        list = listGo->AddComponent<DanceListPanelScriptV2>();
        list->itemPrefab = card;
        list->layoutGroup = grid;
        list->loadingViewScript = loading;
        list->globalNPCScript = manager;
        list->selectDialog = dialog;
        list->_pageInfoText = Make("PageInfo", listGo)->AddComponent<engine::Text>();
        const char* buttons[] = {"Add", "Delete", "Share", "ShareGet", "PageUp", "PageDown"};
        // Names and slots are paired by index: "Add" goes to _addButton, "PageDown" to
        // _pageDownButton. Both arrays and the loop bound of 6 have to change together.
        engine::Ref<engine::Button>* slots[] = {&list->_addButton, &list->_deleteButton, &list->_shareButton,
                                                &list->_shareGetButton, &list->_pageUpButton, &list->_pageDownButton};
        for (int i = 0; i < 6; ++i) *slots[i] = Make(buttons[i], listGo)->AddComponent<engine::Button>();
        listGo->SetActive(false);

        // Detail panel.
        auto* detailGo = Make("DanceDetailPanel", canvas);
        detail = detailGo->AddComponent<DanceDetailPanel>();
        // These fields hold the game object and not its InputField. The pairs are copied, but each
        // carries a pointer to the panel's field, so the assignment still reaches the panel.
        for (auto [slot, name] : {std::pair{&detail->_nameInputField, "Name"}, std::pair{&detail->_triggleWordsInputField, "Word"},
                                  std::pair{&detail->_detailInputField, "Detail"}}) {
            auto* go = Make(name, detailGo);
            go->AddComponent<engine::InputField>();
            *slot = go;
        }
        detail->SaveButton = Make("Save", detailGo);
        detail->SaveButton->AddComponent<engine::Button>();
        detail->CloseButton = Make("Close", detailGo);
        detail->CloseButton->AddComponent<engine::Button>();
        detail->uploadModelButton = Make("Upload", detailGo)->AddComponent<engine::Button>();
        detail->danceModelPathText = Make("ModelPath", detailGo)->AddComponent<engine::Text>();
        detail->danceMusicPathText = Make("MusicPath", detailGo)->AddComponent<engine::Text>();
        detail->_danceListPanelScript = list;
        detail->selectDialog = dialog;
        detail->_globalNPCScript = manager;
        detail->_viewerUI = viewer;
        // Viewer and detail panel refer to each other, as do list and detail panel, so both
        // directions can be set only after both exist.
        viewer->_danceDetailPanel = detail;
        list->_danceDetailPanel = detail;
        detailGo->SetActive(false);

        auto* coverGo = Make("DanceImagePanel", canvas);
        cover = coverGo->AddComponent<DanceImagePanelScript>();
        cover->avatarImage = Make("Avatar", coverGo)->AddComponent<engine::Image>();
        cover->_danceListPanelScriptV2 = list;
        coverGo->SetActive(false);

        auto* mineGo = Make("MySharePanel", canvas);
        auto* mineRows = Make("List", mineGo);
        auto* mineRow = Make("Row", mineRows);
        for (const char* p : {"Index", "Name", "ShareCode"}) Make(p, mineRow)->AddComponent<engine::Text>();
        Make("PublicToggle", mineRow)->AddComponent<engine::Toggle>();
        // The hidden template remains child 0 of the list, so shares start at child 1 and two
        // shares make three children.
        mineRow->SetActive(false);
        mine = mineGo->AddComponent<MySharePanelScript>();
        mine->itemPrefab = mineRow;
        mine->layoutGroup = mineRows;
        mine->loadingViewScript = loading;
        mine->selectDialog = dialog;
        mineGo->SetActive(false);

        auto* pubGo = Make("PubSharePanel", canvas);
        auto* pubRows = Make("List", pubGo);
        auto* pubRow = Make("Row", pubRows);
        for (const char* p : {"Index", "Name"}) Make(p, pubRow)->AddComponent<engine::Text>();
        Make("GetButton", pubRow)->AddComponent<engine::Button>();
        Make("NPCAvatarBg", pubRow)->AddComponent<engine::Image>();
        pubRow->SetActive(false);
        pub = pubGo->AddComponent<PubSharePanelScript>();
        pub->itemPrefab = pubRow;
        pub->layoutGroup = pubRows;
        pub->loadingViewScript = loading;
        pub->selectDialog = dialog;
        // Claiming a public share runs through the library panel, which is why this panel needs
        // it.
        pub->_danceListPanelScript = list;
        pub->_pageInfoText = Make("PageInfo", pubGo)->AddComponent<engine::Text>();
        pubGo->SetActive(false);
    }

    // Kept out of the constructor so that a test can also run without a current character.
    void AddCharacter() {
        npc = player_test::MakeHumanoid();
        GlobalNPCScript::chattingNPC = npc.root;
    }

    // The body runs before the members are destroyed, so the statics are reset while the app and
    // the character still exist.
    ~Rig() { GlobalNPCScript::ResetStatics(); }

    // Returns the toasts added since construction. With a base of 3 and 5 toasts logged it gives
    // the last 2; min keeps the start within the log if that has become shorter than the base.
    std::vector<std::string> toasts() const {
        auto all = engine::Toast::Shown();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(toastBase, all.size())), all.end()};
    }
    // Compares the whole text; a toast that merely contains it doesn't count.
    bool Toasted(const std::string& text) const {
        auto t = toasts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // Runs the app until the toast appears or the time is up, and returns false in the second
    // case.
    bool WaitToast(const std::string& text, double seconds = 5) {
        return app.RunUntil([&] { return Toasted(text); }, seconds);
    }
    // The dialog binds its buttons once it has started, a frame after it was first shown.
    void Confirm() {
        app.Step(1.0 / 60);
        dialog->confirmButton->Click();
    }
    void Cancel() {
        app.Step(1.0 / 60);
        dialog->cancelButton->Click();
    }
    bool loadingShown() const { return loading->gameObject()->activeSelf(); }
    // Skips empty entries, so the size and the indices the tests use count existing cards.
    std::vector<engine::GameObject*> cards() const {
        std::vector<engine::GameObject*> out;
        for (auto& c : list->npcObjectList)
            if (c) out.push_back(c.get());
        return out;
    }
};

}  // namespace dance_library_test
