// The story events (trigger bar, offer, event panel with its dialogue and options, completion
// dialog) and the drama challenge (list panel, submission panel, drama panel) of the main scene.
#include <memory>

#include "chat/DramaChatPanelScript.h"
#include "chat/DramaFunPanelScript.h"
#include "chat/StoryEvents.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "scenes/SampleScene.h"
#include "shell/MessageDialog.h"
#include "shell/SelectDialog.h"

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;
using engine::Vector2;

namespace SampleScene {

namespace {

const Color kInk{0.15f, 0.15f, 0.18f, 1};
const Color kMuted{0.55f, 0.55f, 0.6f, 1};
const Color kAccent{0.25f, 0.52f, 0.96f, 1};
const Color kField{0.94f, 0.95f, 0.97f, 1};
const Color kCard{1, 1, 1, 0.97f};
const Color kWhite{1, 1, 1, 1};

// A helper that keeps nothing but the scene reference, so a build function can make one on the
// stack. Its methods create an object, add components and hand back a raw pointer for wiring; the
// Builder deletes nothing it made and must not be used after the scene is gone.
class Builder {
public:
    explicit Builder(engine::Scene& scene) : scene_(scene) {}

    GameObject* Object(const std::string& name, GameObject* parent) {
        return scene_.CreateObject(name, parent ? parent->transform() : nullptr);
    }
    // Anchored at `anchor` of the parent, its pivot there, moved by `pos`, sized `size`.
    GameObject* Placed(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject* go = Object(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        // Anchors and pivot share one point, so `pos` runs from a corner or edge of the parent to
        // the same corner or edge of the object. With anchor {1, 1} and pos {-12, -12} the
        // object's top right corner lies 12 units left of and 12 below the parent's; inward
        // offsets from a right or top edge are therefore negative.
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return go;
    }
    // Stretched over the parent, inset by `inset` on every side.
    GameObject* Filled(const std::string& name, GameObject* parent, Vector2 inset = {0, 0}) {
        GameObject* go = Object(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        rt->SetOffsetMin(inset);
        // The maximum corner takes the negated inset, because its offset counts from the parent's
        // top right corner. An inset of {16, 60} in a parent of 660 by 260 leaves 628 by 140.
        rt->SetOffsetMax({-inset.x, -inset.y});
        return go;
    }
    static engine::Image* Face(GameObject* go, Color c, bool raycast = true) {
        auto* image = go->AddComponent<engine::Image>();
        image->color = c;
        image->raycastTarget = raycast;
        return image;
    }
    static engine::Text* Label(GameObject* go, int size, Color c, TextAnchor align, const std::string& text = "") {
        auto* t = go->AddComponent<engine::Text>();
        t->fontSize = size;
        t->color = c;
        t->alignment = align;
        // Text stays out of hit testing, otherwise a caption lying over its button would catch the
        // press meant for the button's face.
        t->raycastTarget = false;
        t->text = text;
        return t;
    }
    engine::Text* TextAt(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                         int fontSize, Color c = kInk, TextAnchor align = TextAnchor::MiddleLeft) {
        return Label(Placed(name, parent, anchor, pos, size), fontSize, c, align);
    }
    engine::Button* ButtonAt(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                             const std::string& label, Color face = kAccent, Color ink = kWhite) {
        GameObject* go = Placed(name, parent, anchor, pos, size);
        auto* button = go->AddComponent<engine::Button>();
        button->targetGraphic = Face(go, face);
        Label(Filled("Text", go, {6, 0}), 26, ink, TextAnchor::MiddleCenter, label);
        return button;
    }
    engine::InputField* FieldAt(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos,
                                Vector2 size, const std::string& hint) {
        GameObject* go = Placed(name, parent, anchor, pos, size);
        auto* field = go->AddComponent<engine::InputField>();
        field->targetGraphic = Face(go, kField);
        field->textComponent = Label(Filled("Text", go, {16, 0}), 24, kInk, TextAnchor::MiddleLeft);
        field->placeholder = Label(Filled("Placeholder", go, {16, 0}), 24, kMuted, TextAnchor::MiddleLeft, hint);
        return field;
    }
    engine::Slider* SliderAt(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject* go = Placed(name, parent, anchor, pos, size);
        auto* slider = go->AddComponent<engine::Slider>();
        slider->interactable = false;
        Face(go, Color(0.85f, 0.87f, 0.9f, 1), false);
        GameObject* fill = Object("Fill", go);
        auto* rt = fill->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0, 1};
        rt->sizeDelta = {0, 0};
        Face(fill, kAccent, false);
        slider->fillRect = rt;
        return slider;
    }
    // A centred card.
    GameObject* Card(const std::string& name, GameObject* parent, Vector2 size) {
        GameObject* go = Placed(name, parent, {0.5f, 0.5f}, {0, 0}, size);
        Face(go, kCard);
        return go;
    }
    // A vertical list: "Viewport/Content" below `go`, returned.
    GameObject* List(GameObject* go) {
        auto* scroll = go->AddComponent<engine::ScrollRect>();
        GameObject* viewport = Filled("Viewport", go);
        GameObject* content = Object("Content", viewport);
        auto* rt = content->AddComponent<RectTransform>();
        // The content hangs from the viewport's top edge with its pivot there, spans the full
        // width and starts with height 0, so added height extends it downwards and the first entry
        // stays at the top.
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, 0};
        content->AddComponent<engine::VerticalLayoutGroup>();
        scroll->content = rt;
        scroll->viewport = viewport->GetComponent<RectTransform>();
        return content;
    }

private:
    engine::Scene& scene_;
};

// Builds a question box with two buttons and returns it hidden, its message still empty. The
// buttons hang from opposite bottom corners: 40 + 220 on either side take 520 of the 560 units and
// leave 40 between them.
SelectDialog* MakeSelectDialog(Builder& b, const std::string& name, GameObject* parent) {
    GameObject* go = b.Card(name, parent, {560, 380});
    auto* dialog = go->AddComponent<SelectDialog>();
    dialog->messageText = b.TextAt("Message", go, {0.5f, 1}, {0, -30}, {480, 200}, 28, kInk, TextAnchor::MiddleCenter);
    dialog->cancelButton = b.ButtonAt("Cancel", go, {0, 0}, {40, 30}, {220, 80}, "取消", kField, kInk);
    dialog->confirmButton = b.ButtonAt("Confirm", go, {1, 0}, {-40, 30}, {220, 80}, "确定");
    go->SetActive(false);
    return dialog;
}

}  // namespace

// Needs parts.canvas and parts.chatSample to be set; parts.loadingView is just passed along and
// may be null here. The references run both ways: the scripts get the ChatSample while they are
// built, and the ChatSample gets the scripts in the last block.
void BuildStoryEvents(engine::Scene& scene, Parts& parts) {
    Builder b(scene);
    GameObject* canvas = parts.canvas;

    // The trigger bar, under the avatar.
    // Under the user's name, clear of the menus below the avatar.
    GameObject* trigger = b.Placed("EventTriggle", canvas, {0, 1}, {140, -102}, {150, 24});
    auto* eventTriggle = trigger->AddComponent<EventTriggle>();
    eventTriggle->_triggleBar = b.SliderAt("TriggleBar", trigger, {0, 0.5f}, {0, 0}, {150, 16});
    eventTriggle->_chatSample = parts.chatSample;

    // The event panel: its dialogue above, the options below.
    GameObject* panel = b.Card("EventPanel", canvas, {640, 900});
    auto* list = panel->AddComponent<EventChatListPanelScript>();
    list->rootPanel = panel;
    list->_chatSample = parts.chatSample;
    list->_eventTriggle = eventTriggle;
    list->loadingViewScript = parts.loadingView;
    b.TextAt("Title", panel, {0.5f, 1}, {0, -16}, {400, 50}, 30, kInk, TextAnchor::MiddleCenter)->text = "剧情事件";
    list->closeBtn = b.ButtonAt("CloseBtn", panel, {1, 1}, {-12, -12}, {60, 60}, "×", Color(1, 1, 1, 0), kMuted);
    // The dialogue covers 80 to 520 units from the top of the 900 high card; the option panel, 340
    // high and 20 from the bottom, starts at 540. Neither can grow by more than 20 without
    // covering the other.
    GameObject* dialogue = b.Placed("Scroll View", panel, {0.5f, 1}, {0, -80}, {600, 440});
    b.Face(dialogue, Color(0.96f, 0.96f, 0.98f, 1));
    GameObject* content = b.List(dialogue);
    // The component exists only after List has added it to `dialogue`, so this line can't move
    // above that call.
    list->scrollRect = dialogue->GetComponent<engine::ScrollRect>();
    list->layoutGroup = content->transform();
    auto line = [&](const std::string& name, Color face, TextAnchor align) {
        GameObject* item = b.Placed(name, content, {0.5f, 1}, {0, 0}, {580, 90});
        b.Face(item, face, false);
        b.Label(b.Filled("Text", item, {16, 8}), 24, kInk, align);
        // The template is an inactive child of the same content that is handed out as layoutGroup.
        // Deleting that content's children wholesale would therefore destroy the prefabs too.
        item->SetActive(false);
        return item;
    };
    list->assistantPrefab = line("AssistantItem", kWhite, TextAnchor::MiddleLeft);
    list->userPrefab = line("UserItem", Color(0.86f, 0.92f, 1, 1), TextAnchor::MiddleRight);

    GameObject* optionGo = b.Placed("OptionPanel", panel, {0.5f, 0}, {0, 20}, {600, 340});
    auto* options = optionGo->AddComponent<EventOptionPanelScript>();
    options->_chatSample = parts.chatSample;
    options->messageText = b.TextAt("MessageText", optionGo, {0.5f, 1}, {0, 0}, {600, 90}, 24, kInk);
    GameObject* optionList = b.Placed("List", optionGo, {0.5f, 1}, {0, -100}, {600, 240});
    optionList->AddComponent<engine::VerticalLayoutGroup>()->fitHeight = false;
    options->layoutGroup = optionList->transform();
    GameObject* optionItem = b.ButtonAt("OptionItem", optionList, {0.5f, 1}, {0, 0}, {560, 70}, "", kField, kAccent)
                                 ->gameObject();
    optionItem->SetActive(false);
    options->optionPrefab = optionItem;
    // Hidden by itself as well as with its parent: activating the event panel shows the dialogue
    // alone until the option panel is activated too.
    optionGo->SetActive(false);
    panel->SetActive(false);

    // The dialogs after the panel, so they stand above it.
    auto* offer = MakeSelectDialog(b, "EventMsgDialog", canvas);
    // One dialog is shared by the event panel and its options, so they can't both have a question
    // open at the same time. The offer has a dialog of its own, handed to the ChatSample.
    auto* confirm = MakeSelectDialog(b, "EventSelectDialog", canvas);
    list->_selectDialog = confirm;
    options->_selectDialog = confirm;
    GameObject* doneGo = b.Card("EventMessageDialog", canvas, {560, 380});
    auto* done = doneGo->AddComponent<MessageDialog>();
    done->messageText = b.TextAt("Message", doneGo, {0.5f, 1}, {0, -30}, {480, 200}, 28, kInk, TextAnchor::MiddleCenter);
    done->confirmButton = b.ButtonAt("Confirm", doneGo, {0.5f, 0}, {0, 30}, {240, 80}, "确定");
    doneGo->SetActive(false);

    ChatSample* hub = parts.chatSample;
    hub->_eventTriggle = eventTriggle;
    hub->_eventPanel = panel;
    hub->_eventMsgDialog = offer;
    hub->_messageDialog = done;
    hub->_eventChatListPanelScript = list;
    hub->_eventOptionPanelScript = options;
    hub->_LoadingView = parts.loadingView;
}

// Needs parts.canvas and parts.chatSample. The drama panel comes first because the list panel's
// script is given a pointer to it; the list and its submission panel refer to each other and are
// joined near the end.
void BuildDramaChallenge(engine::Scene& scene, Parts& parts) {
    Builder b(scene);
    GameObject* canvas = parts.canvas;

    // The drama panel, over the chat: its title bar with the progress, the score of the last
    // round and the result dialog.
    GameObject* dramaGo = b.Placed("DramaChatPanel", canvas, {0.5f, 1}, {0, -140}, {660, 260});
    b.Face(dramaGo, Color(1, 1, 1, 0.9f));
    GameObject* titleBg = b.Filled("TitleBg", dramaGo, {16, 60});
    // No pointers to these labels are kept: name and place in the tree are the handle on them, so
    // spellings such as "Titie" must stay in step with the code that looks them up. The text rows
    // fill 0 to 112 of TitleBg's 140 units, above the bars in the last 16.
    b.TextAt("GroupTitle", titleBg, {0, 1}, {0, 0}, {300, 36}, 22, kMuted);
    b.TextAt("ID", titleBg, {1, 1}, {0, 0}, {120, 36}, 22, kMuted, TextAnchor::MiddleRight);
    b.TextAt("Titie", titleBg, {0, 1}, {0, -36}, {620, 40}, 28);
    b.TextAt("SubTitie", titleBg, {0, 1}, {0, -76}, {620, 36}, 22, kMuted);
    b.SliderAt("RoundProgressBar", titleBg, {0, 0}, {0, 0}, {300, 16});
    // The label's right edge lies 100 units past the bar's right end and it is 96 wide, so it
    // starts 4 units after the bar. The result of Find is dereferenced at once and relies on the
    // name given in the line before.
    b.TextAt("Round", titleBg->transform()->Find("RoundProgressBar")->gameObject(), {1, 0.5f}, {100, 0}, {96, 32}, 20);
    // Moved 100 units inward to make room for the score label, which then ends flush with
    // TitleBg's right edge.
    b.SliderAt("ScoreProgressBar", titleBg, {1, 0}, {-100, 0}, {200, 16});
    b.TextAt("Score", titleBg->transform()->Find("ScoreProgressBar")->gameObject(), {1, 0.5f}, {100, 0}, {96, 32}, 20);
    GameObject* sceneBg = b.Placed("SceneBg", dramaGo, {0, 0}, {16, 8}, {628, 48});
    b.ButtonAt("Quit", sceneBg, {1, 0.5f}, {0, 0}, {140, 48}, "退出");
    // ScoreWidget shares its origin with SceneBg. It takes 300 units from the left, while the Quit
    // button starts at 628 - 140 = 488, so the two don't overlap.
    GameObject* scoreGo = b.Placed("ScoreWidget", dramaGo, {0, 0}, {16, 8}, {300, 48});
    b.TextAt("ScoreValue", scoreGo, {0, 0.5f}, {0, 0}, {300, 48}, 28);
    scoreGo->SetActive(false);
    // The result overlay is a child of the canvas, not of the drama panel: it dims the whole
    // canvas, and hiding the drama panel doesn't hide it. The card inside stays active, so
    // switching the overlay alone shows or hides both.
    GameObject* resultGo = b.Filled("ResultPanel", canvas);
    b.Face(resultGo, Color(0, 0, 0, 0.5f));
    GameObject* resultCard = b.Card("ResultDialog", resultGo, {560, 420});
    auto* result = resultCard->AddComponent<SelectDialog2>();
    result->titleText = b.TextAt("Title", resultCard, {0.5f, 1}, {0, -24}, {480, 56}, 34, kInk, TextAnchor::MiddleCenter);
    result->messageText = b.TextAt("Message", resultCard, {0.5f, 1}, {0, -96}, {480, 180}, 26, kInk, TextAnchor::MiddleCenter);
    result->cancelButton = b.ButtonAt("Cancel", resultCard, {0, 0}, {40, 30}, {220, 80}, "离开", kField, kInk);
    result->confirmButton = b.ButtonAt("Confirm", resultCard, {1, 0}, {-40, 30}, {220, 80}, "再来一次");
    resultGo->SetActive(false);
    auto* drama = dramaGo->AddComponent<DramaChatPanelScript>();
    drama->chatSample = parts.chatSample;
    drama->scoreWidget = scoreGo;
    drama->resultPanel = resultGo;
    dramaGo->SetActive(false);
    // What the ChatSample shares is a small wrapper around a Ref to the script, not the panel
    // component itself.
    parts.chatSample->SetDramaChatPanelScript(std::make_shared<DramaChatPanelRef>(engine::Ref<DramaChatPanelScript>(drama)));

    // The list panel: groups on the left, the chosen group's dramas on the right.
    GameObject* listGo = b.Card("DramaFunPanel", canvas, {680, 900});
    b.ButtonAt("BackButton", listGo, {0, 1}, {12, -12}, {100, 60}, "返回", kField, kInk);
    b.TextAt("TitleText", listGo, {0.5f, 1}, {0, -16}, {360, 56}, 30, kInk, TextAnchor::MiddleCenter);
    b.ButtonAt("AddButton", listGo, {1, 1}, {-12, -12}, {100, 60}, "投稿");
    // The two columns fit side by side: the groups span 12 to 212, the dramas 680 - 12 - 450 = 218
    // to 668.
    GameObject* groups = b.Placed("GroupScrollView", listGo, {0, 1}, {12, -90}, {200, 790});
    GameObject* groupContent = b.List(groups);
    GameObject* groupItem = b.Placed("GroupItem", groupContent, {0.5f, 1}, {0, 0}, {196, 100});
    groupItem->AddComponent<engine::Button>()->targetGraphic = b.Face(groupItem, kWhite);
    b.TextAt("Title", groupItem, {0, 1}, {8, -8}, {180, 40}, 24);
    b.TextAt("Dsc", groupItem, {0, 1}, {8, -52}, {180, 40}, 20, kMuted);
    groupItem->SetActive(false);
    GameObject* dramas = b.Placed("ScrollView", listGo, {1, 1}, {-12, -90}, {450, 790});
    GameObject* dramaContent = b.List(dramas);
    GameObject* item = b.Placed("Item", dramaContent, {0.5f, 1}, {0, 0}, {446, 170});
    item->AddComponent<engine::Button>()->targetGraphic = b.Face(item, kField);
    b.TextAt("Title", item, {0, 1}, {12, -8}, {300, 40}, 26);
    b.TextAt("Dsc", item, {0, 1}, {12, -50}, {420, 36}, 20, kMuted);
    b.TextAt("Author", item, {0, 1}, {12, -88}, {200, 32}, 20, kMuted);
    b.TextAt("Message", item, {0, 1}, {12, -124}, {420, 32}, 20, kMuted);
    GameObject* status = b.Placed("Status", item, {1, 1}, {-12, -8}, {100, 40});
    b.Face(status, kWhite, false);
    b.Label(b.Filled("Text", status), 20, kWhite, TextAnchor::MiddleCenter);
    // Status and Reward are switched off on their own, so a copy of the entry shows neither until
    // it is activated for that drama. They sit clear of the texts: Status starts at 334, while
    // Title ends at 312.
    status->SetActive(false);
    GameObject* reward = b.Placed("Reward", item, {1, 1}, {-12, -88}, {120, 32});
    b.Label(b.Filled("Text", reward), 20, kAccent, TextAnchor::MiddleRight);
    reward->SetActive(false);
    item->SetActive(false);

    // The submission panel, over the list.
    GameObject* addGo = b.Card("AddDramaPanel", listGo, {600, 640});
    b.TextAt("DramaGroupNameValue", addGo, {0.5f, 1}, {0, -24}, {520, 50}, 28, kInk, TextAnchor::MiddleCenter);
    b.FieldAt("DramaNameInputField", addGo, {0.5f, 1}, {0, -100}, {520, 70}, "场景名称");
    GameObject* prompt = b.Placed("Scroll View", addGo, {0.5f, 1}, {0, -190}, {520, 240});
    GameObject* promptContent = b.Filled("Content", b.Filled("Viewport", prompt));
    b.FieldAt("PromptInputField", promptContent, {0.5f, 1}, {0, 0}, {520, 240}, "场景描述");
    b.FieldAt("AuthorInputField", addGo, {0.5f, 1}, {0, -450}, {520, 70}, "作者");
    b.ButtonAt("SaveButton", addGo, {0.5f, 0}, {0, 24}, {240, 80}, "提交");
    // The script is added now but gets its references below, since one of them is the
    // DramaFunPanelScript, which doesn't exist yet.
    auto* add = addGo->AddComponent<AddDramaPanelScript>();
    addGo->SetActive(false);

    auto* fun = listGo->AddComponent<DramaFunPanelScript>();
    // These lookups repeat the names used above and are dereferenced without a test, so a child
    // that is renamed has to be renamed in both places.
    fun->titleText = listGo->transform()->Find("TitleText")->gameObject()->GetComponent<engine::Text>();
    fun->backButton = listGo->transform()->Find("BackButton")->gameObject()->GetComponent<engine::Button>();
    fun->addButton = listGo->transform()->Find("AddButton")->gameObject()->GetComponent<engine::Button>();
    fun->addDramaPanel = addGo;
    fun->groupScrollView = groups;
    fun->groupItemPrefab = groupItem;
    fun->scrollView = dramas;
    fun->itemPrefab = item;
    fun->dramaChatPanel = dramaGo;
    add->srcTitleText = fun->titleText;
    add->loadingViewScript = parts.loadingView;
    add->dramaFunPanelScript = fun;
    listGo->SetActive(false);

    // The entry on the screen's right edge, below the dance bar.
    b.ButtonAt("DramaButton", canvas, {1, 1}, {-24, -390}, {120, 64}, "哄哄", Color(1, 1, 1, 0.85f), kAccent)
        ->onClick.AddListener([panel = engine::Ref<GameObject>(listGo)] {
            // The listener outlives this function, so it holds a Ref and tests it: a click after
            // the panel is gone does nothing.
            if (panel) panel->SetActive(true);
        });
    // The requests' loading view stays over every panel.
    if (parts.loadingView) parts.loadingView->transform()->SetAsLastSibling();
}

}  // namespace SampleScene
