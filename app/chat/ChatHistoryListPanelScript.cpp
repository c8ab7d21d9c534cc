/*
 * Fills a panel with chat bubbles and carries out what the user does to them: hold to edit,
 * recall, replay, clear, and pull for older pages. GetMemMode picks the source: mode 0 copies the
 * list held by ChatSample, modes 1 and 2 fetch pages from the server through FetchPage. Both paths
 * create bubbles, size them with ChatBox::SetText and then stack them in Arrange, which relies on
 * the heights being set. Server changes run as coroutines and rebuild the list through
 * RefreshChatHistory instead of patching single bubbles. isFetching admits one page request at a
 * time, and the front of chatMemHistory marks where the next older page starts.
 */
#include "chat/ChatHistoryListPanelScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "character/GlobalNPCScript.h"
#include "chat/ChatNpcServices.h"
#include "chat/ChatSample.h"
#include "engine/Debug.h"
#include "engine/EventTrigger.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Services.h"
#include "engine/Time.h"
#include "engine/Toast.h"
#include "engine/Window.h"
#include "shell/GlobalConstants.h"
#include "shell/LoadingViewScript.h"
#include "shell/ParloraSettings.h"
#include "shell/PullRefreshScrollView.h"
#include "shell/Response.h"
#include "shell/SelectDialog.h"
#include "shell/ServerRequest.h"

using engine::Debug;

namespace {

// UTF-16 length of UTF-8 text.
int Utf16Length(const std::string& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. Four-byte sequences lie outside the BMP and
        // take a surrogate pair in UTF-16, so they add 2. A text of one ASCII letter, one Chinese
        // character and one emoji gives 1 + 1 + 2 = 4.
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// ---- ChatBox ----

void ChatBox::SetText(const std::string& message) {
    // The text is set before any measuring, so it still appears when the font check below returns
    // early; the bubble then keeps its previous size.
    if (chatText) chatText->text = message;
    const float W = scrollViewContent ? scrollViewContent->rect().width : 0.0f;
    float maxWidth = W - horizonPadding - 70.0f;
    engine::CharacterInfo glyph;
    const auto font = chatText ? chatText->font : nullptr;
    // A glyph without an advance cannot measure anything.
    if (!font || !font->GetCharacterInfo(U'W', glyph, fontSize, engine::FontStyle::Normal) || glyph.advance <= 0) {
        Debug::LogWarning("ChatBox: no glyph information for the font");
        return;
    }
    const int a = glyph.advance;
    // Five glyph advances are held back as a margin, and the width does not drop below 100. With W
    // = 800, no horizonPadding and an advance of 30: 800 - 70 = 730, then 730 - 150 = 580, which
    // gives floor(580 / 30) = 19 characters per line.
    maxWidth = std::max(maxWidth - 5.0f * a, 100.0f);
    const int perLine = std::max(1, static_cast<int>(std::floor(maxWidth / a)));
    const int L = Utf16Length(message);
    // Rounds up to whole lines and adds one for each newline. With 19 per line, 40 characters
    // without a newline give (40 + 18) / 19 = 3 lines. The estimate treats each character as being
    // as wide as a 'W'.
    const int lines = (L + perLine - 1) / perLine + static_cast<int>(std::count(message.begin(), message.end(), '\n'));
    // Three lines at the default size give 1.2 * 32 * 3 + 40 = 155.2. A single line would give
    // 78.4 and is raised to the minimum of 100.
    const float height = std::max(lineSpacing * fontSize * lines + 2.0f * padding, 100.0f);
    float width;
    if (useMaxWidth) width = W;
    else if (lines == 1) width = static_cast<float>(a * (std::min(perLine, L) + 2));
    else width = maxWidth;
    if (lines > 1)
        Debug::Log("ChatBox numberOfLines > 1, maxWidth = " + std::to_string(width) +
                   ",backgroundHeight=" + std::to_string(height));
    if (chatBackground) chatBackground->sizeDelta = {width, height};
    // Arrange reads the row height from sizeDelta.y, so a change of text has to be followed by
    // Arrange before the rows below move.
    if (npcChatItem) npcChatItem->sizeDelta.y = height;
}

// ---- LongPressHandler ----

void LongPressHandler::Awake() {
    auto* trigger = gameObject()->GetComponent<engine::EventTrigger>();
    // An EventTrigger already on the object is reused, so its other entries stay in place.
    if (!trigger) trigger = gameObject()->AddComponent<engine::EventTrigger>();
    engine::Ref<LongPressHandler> self = this;
    auto add = [&](engine::EventTriggerType type, void (LongPressHandler::*fn)()) {
        engine::EventTrigger::Entry entry;
        entry.eventID = type;
        // The listener holds a Ref and tests it before calling the member function, as the other
        // callbacks here do, instead of relying on a raw this.
        entry.callback.AddListener([self, fn] {
            if (self) (self.get()->*fn)();
        });
        trigger->triggers.push_back(std::move(entry));
    };
    add(engine::EventTriggerType::PointerDown, &LongPressHandler::OnPointerDown);
    add(engine::EventTriggerType::PointerUp, &LongPressHandler::OnPointerUp);
    add(engine::EventTriggerType::PointerExit, &LongPressHandler::OnPointerExit);
}

// Starts the count afresh. Clearing longPressTriggered is what allows the next press to open the
// panel again.
void LongPressHandler::OnPointerDown() {
    pointerDownTimer = 0.0f;
    isPointerDown = true;
    longPressTriggered = false;
}

// Also reached through OnPointerExit, so sliding off the bubble before the threshold cancels the
// hold.
void LongPressHandler::OnPointerUp() {
    isPointerDown = false;
    pointerDownTimer = 0.0f;
    longPressTriggered = false;
}

void LongPressHandler::Update() {
    if (!isPointerDown || longPressTriggered) return;
    pointerDownTimer += engine::Time::deltaTime();
    if (pointerDownTimer < longPressThreshold) return;
    // Set before the lookups, so a press whose panel or components are missing is not tried again
    // on each following frame.
    longPressTriggered = true;
    if (!targetPanel) return;
    auto* box = gameObject()->GetComponent<ChatBox>();
    auto* operate = targetPanel->GetComponent<HistoryOperate>();
    if (box && operate) operate->Show(box->_chatItem);
}

// ---- HistoryOperate ----

void HistoryOperate::Start() {
    engine::Ref<HistoryOperate> self = this;
    if (_copyButton) _copyButton->onClick.AddListener([self] { if (self) self->OnCopy(); });
    if (_saveButton) _saveButton->onClick.AddListener([self] { if (self) self->OnSave(); });
}

// Stores the item even when it is null, so OnCopy and OnSave then answer with their own toast; the
// panel is opened only for a real item.
void HistoryOperate::Show(const std::shared_ptr<ChatHistoryItem>& item) {
    _chatItem = item;
    if (!item) return;
    if (_textInputField) _textInputField->SetText(item->content);
    gameObject()->SetActive(true);
}

// Copies the content of the remembered item, not the text currently typed into the input field.
void HistoryOperate::OnCopy() {
    if (!_chatItem || _chatItem->content.empty()) {
        engine::Toast::Show("复制内容不能为空");
        return;
    }
    engine::Window::SetClipboardText(_chatItem->content);
    engine::Toast::Show("已复制到粘贴板");
}

void HistoryOperate::OnSave() {
    if (!_chatItem) {
        engine::Toast::Show("状态异常，无法保存");
        return;
    }
    // Entries made on the device have no uuid, and the server needs one to find the message to
    // change.
    if (_chatItem->uuid.empty()) {
        engine::Toast::Show("闪存记忆不支持记忆修改");
        return;
    }
    if (_chatItem->flag != 0) {
        engine::Toast::Show("记忆信息过久，无法修改");
        return;
    }
    if (!_selectDialog) return;
    engine::Ref<HistoryOperate> self = this;
    // The callback keeps its own pointer to the item, so showing another message while the dialog
    // is open does not change which message is edited. The new text, in contrast, is read from the
    // input field only on confirmation.
    auto item = _chatItem;
    _selectDialog->Show(
        "是否修改记忆？",
        [self, item] {
            if (!self) return;
            if (self->_selectDialog) self->_selectDialog->Hide();
            if (!self->_textInputField) {
                engine::Toast::Show("记忆输入异常");
                return;
            }
            if (self->_chatHistoryListPanelScript)
                self->_chatHistoryListPanelScript->RequestHistoryEdit(self->_textInputField->text(), item);
        },
        nullptr);
}

// ---- ChatHistoryListPanelScript ----

void ChatHistoryListPanelScript::Start() {
    engine::Ref<ChatHistoryListPanelScript> self = this;
    if (clearHistoryBtn) clearHistoryBtn->onClick.AddListener([self] { if (self) self->OpenClearDialog(); });
    if (scrollRect) {
        scrollRect->onRefreshStateChanged = [self](bool state, int type) {
            Debug::Log("onRefreshStateChanged state=" + std::string(state ? "true" : "false") +
                       ",type=" + std::to_string(type));
            // Only a state change to true with type 1 loads older messages. Passing false keeps
            // the view where the user is reading instead of jumping to the bottom.
            if (self && state && type == 1) self->PullMoreChatData(false);
        };
        scrollRect->onRefreshTriggered = [](int type) { Debug::Log("onRefreshTriggered type=" + std::to_string(type)); };
    }
}

void ChatHistoryListPanelScript::OnEnable() { RefreshChatHistory(); }

// Hides the dialog along with the panel, so no question about a bubble stays open without its
// list.
void ChatHistoryListPanelScript::OnDisable() {
    if (selectDialog) selectDialog->Hide();
}

int ChatHistoryListPanelScript::GetMemMode() const {
    // A running drama overrides the stored setting: its history is treated as mode 0, so nothing
    // is paged from, recalled on or cleared on the server.
    if (chatSample && chatSample->dramaId() > 0) return 0;
    return GlobalConstants::GetChatMemMode();
}

// Writes npcId only when it returns true; on false the caller's value is left untouched.
bool ChatHistoryListPanelScript::CurrentNpcId(int& npcId) const {
    auto& npcs = engine::Services::Get<ChatNpcServices>();
    engine::GameObject* npc = npcs.chattingNPC();
    if (!npc) return false;
    auto info = npcs.GetNpcProperty(npc);
    if (!info) return false;
    npcId = info->npcId;
    return true;
}

void ChatHistoryListPanelScript::RefreshChatHistory() {
    RefreshListView();
    if (globalNPCScript && globalNPCScript->chatPanelNpcName) {
        if (engine::Transform* title = transform()->Find("TitlePanel/Text"))
            if (auto* text = title->gameObject()->GetComponent<engine::Text>())
                text->text = globalNPCScript->chatPanelNpcName->text;
    }
}

// ChatMemSelect calls this after storing the new mode, so the refresh already follows that mode.
// ClearNpcMemory calls it in mode 0, where the refresh redraws the emptied local list.
void ChatHistoryListPanelScript::clearFlashMem() {
    if (chatSample) chatSample->clearChatHistoryAndMem();
    RefreshChatHistory();
}

void ChatHistoryListPanelScript::RefreshListView() {
    if (layoutGroup) {
        // Runs backwards because detaching a child shifts the indices after it. The two templates
        // may sit in the same container and must survive, since later bubbles are copied from
        // them.
        for (int i = layoutGroup->childCount() - 1; i >= 0; --i) {
            engine::GameObject* child = layoutGroup->GetChild(i)->gameObject();
            if (child == assistantPrefab.get() || child == userPrefab.get()) continue;
            // Detached first, so childCount and Arrange stop seeing the old bubble no matter when
            // Destroy takes effect.
            child->transform()->SetParent(nullptr, false);
            engine::Object::Destroy(child);
        }
    }
    // Has to come before PullMoreChatData: an empty history yields an empty anchor, which requests
    // the first page instead of one older than the messages just removed.
    chatMemHistory.clear();
    const int mode = GetMemMode();
    Debug::Log("RefreshListView memMode=" + std::to_string(mode));
    if (mode == 1 || mode == 2) {
        PullMoreChatData(true);
    } else if (mode == 0) {
        // The templates are on while copies are made and off again before Arrange, which skips
        // inactive children, so they take up no room in the list.
        if (assistantPrefab) assistantPrefab->SetActive(true);
        if (userPrefab) userPrefab->SetActive(true);
        if (chatSample)
            for (const auto& item : chatSample->GetChatHistoryList())
                if (item) AddLocalBubble(item);
        if (assistantPrefab) assistantPrefab->SetActive(false);
        if (userPrefab) userPrefab->SetActive(false);
        Arrange();
        ScrollToBottom();
    }
}

void ChatHistoryListPanelScript::PullMoreChatData(bool toBottom) {
    Debug::Log(std::string("PullMoreChatData isFetching=") + (isFetching ? "true" : "false"));
    const int mode = GetMemMode();
    if (isFetching || (mode != 1 && mode != 2)) return;
    // FetchPage puts older messages at the front, so the front entry is the oldest one held and
    // serves as the anchor for the next page.
    std::string anchor = chatMemHistory.empty() ? "" : chatMemHistory.front().uuid;
    Debug::Log("PullMoreChatData messageId=" + anchor);
    int npcId = 0;
    // Returning here happens before isFetching is set, so a later pull can still go ahead.
    if (!CurrentNpcId(npcId) || !gameObject()->activeInHierarchy()) {
        Debug::LogWarning("PullMoreChatData: no current character or the panel is hidden");
        return;
    }
    StartCoroutine(FetchPage(npcId, std::move(anchor), toBottom));
}

// The anchor is taken by value because the coroutine outlives the call that started it.
engine::Routine ChatHistoryListPanelScript::FetchPage(int npcId, std::string anchor, bool toBottom) {
    if (loadingViewScript) loadingViewScript->Show("加载历史记录中...");
    isFetching = true;
    // The destructor runs on each co_return and at the normal end, so no exit leaves the loading
    // view up or isFetching stuck at true, which would block further pulls.
    struct Done {
        engine::Ref<ChatHistoryListPanelScript> panel;
        ~Done() {
            if (!panel) return;
            if (panel->loadingViewScript) panel->loadingViewScript->Hide();
            panel->isFetching = false;
        }
    } done{this};
    ServerRequest::Query query{{"npcId", std::to_string(npcId)}, {"before", "1"}};
    // The first page is requested without messageId. Later ids are escaped because they become
    // part of the URL.
    if (!anchor.empty()) query.emplace_back("messageId", ServerRequest::EscapeQueryValue(anchor));
    auto request = ServerRequest::Get(ServerRequest::Url(ParloraSettings::AI_MEM_CHAT_HISTORY_URL, query));
    co_await request.Send();
    std::optional<Response> reply;
    if (ServerRequest::TransferSucceeded(request)) reply = engine::json::Read<Response>(request.text());
    if (!reply || reply->code != 200) {
        engine::Toast::Show("数据加载失败");
        co_return;
    }
    // The message field carries the page as JSON array text. Wrapping turns [a, b] into
    // {"items":[a, b]}, the shape ChatHistoryList reads.
    auto list = engine::json::Read<ChatHistoryList>("{\"items\":" + reply->message + "}");
    if (!list) {
        engine::Toast::Show("数据加载失败");
        co_return;
    }
    // An empty page is not an error: there is nothing to add, so it ends without a toast and
    // without moving the view.
    if (list->items.empty()) co_return;
    // Each entry goes to the front of both the vector and the bubble list, which keeps the two in
    // the same order. A page listed as C, B, A ahead of an existing D ends as A, B, C, D.
    for (const auto& item : list->items) {
        chatMemHistory.insert(chatMemHistory.begin(), item);
        AddServerBubble(item);
    }
    Arrange();
    if (toBottom) ScrollToBottom();
}

void ChatHistoryListPanelScript::ShowAvatar(engine::GameObject* bubble, bool groupLogo) {
    if (!globalNPCScript) return;
    auto sprite = globalNPCScript->GetSelectNpcAvatarSprite();
    // Without a character avatar the template's image stays, even for a group reply that would
    // show the group logo.
    if (!sprite) return;
    engine::Transform* t = bubble->transform()->Find("NPCAvatar/AvatarBg/Avatar");
    auto* image = t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (image) image->sprite = groupLogo ? _groupChatLogoSprite : sprite;
}

void ChatHistoryListPanelScript::BindButtons(engine::GameObject* bubble, const std::shared_ptr<ChatHistoryItem>& item,
                                             bool recall, bool replay, bool useFlag) {
    engine::Ref<ChatHistoryListPanelScript> self = this;
    if (recall)
        if (engine::Transform* t = bubble->transform()->Find("RecallButton")) {
            bool bind = true;
            if (useFlag) {
                // With useFlag, flag 0 shows the recall button and flag 1 hides it and leaves it
                // without a listener. Other values keep the button's visibility as it is but still
                // bind it.
                if (item->flag == 0) t->gameObject()->SetActive(true);
                else if (item->flag == 1) {
                    t->gameObject()->SetActive(false);
                    bind = false;
                }
            }
            if (auto* b = t->gameObject()->GetComponent<engine::Button>(); b && bind)
                b->onClick.AddListener([self, item] { if (self) self->AskRecall(item); });
        }
    if (replay)
        if (engine::Transform* t = bubble->transform()->Find("ReplayButton"))
            if (auto* b = t->gameObject()->GetComponent<engine::Button>())
                b->onClick.AddListener([self, item] { if (self) self->AskReplay(item); });
}

void ChatHistoryListPanelScript::AddServerBubble(const ChatHistoryItem& value) {
    // The bubble, its buttons and the edit panel share this one copy; chatMemHistory keeps a
    // separate one.
    auto item = std::make_shared<ChatHistoryItem>(value);
    engine::Ref<engine::GameObject> prefab = item->isAssistant() ? assistantPrefab : userPrefab;
    if (!prefab || !layoutGroup) return;
    // Switched on and off here for each bubble, whereas local bubbles rely on RefreshListView to
    // do it once around the whole loop.
    prefab->SetActive(true);
    engine::GameObject* bubble = engine::Object::Instantiate(prefab.get(), layoutGroup.get());
    bubble->transform()->SetAsFirstSibling();
    if (auto* box = bubble->GetComponent<ChatBox>()) {
        box->SetChatItem(item);
        box->SetText(item->content);
    }
    if (item->isAssistant()) ShowAvatar(bubble, item->isGroup == 1);
    BindButtons(bubble, item, true, true, true);
    if (prefab) prefab->SetActive(false);
}

void ChatHistoryListPanelScript::AddLocalBubble(const std::shared_ptr<ChatHistoryItem>& item) {
    engine::Ref<engine::GameObject> prefab = item->isAssistant() ? assistantPrefab : userPrefab;
    if (!prefab || !layoutGroup) return;
    engine::GameObject* bubble = engine::Object::Instantiate(prefab.get(), layoutGroup.get());
    // The local list is walked from its start, so each bubble is appended; server pages are
    // prepended instead.
    bubble->transform()->SetAsLastSibling();
    if (auto* box = bubble->GetComponent<ChatBox>()) {
        box->SetChatItem(item);
        // Must precede SetText, which subtracts the padding from the available width. User bubbles
        // lose 80 and assistant bubbles 10.
        box->setHorizonPadding(item->isAssistant() ? 10.0f : 80.0f);
        box->SetText(item->content);
    }
    if (item->isAssistant()) ShowAvatar(bubble, false);
    // Locally, recall is offered on user messages and replay on assistant messages, and the flag
    // is not consulted.
    BindButtons(bubble, item, !item->isAssistant(), item->isAssistant(), false);
}

// Stacks the bubbles from the top and sizes the list to them.
void ChatHistoryListPanelScript::Arrange() {
    if (!layoutGroup) return;
    float y = 0.0f;
    for (int i = 0; i < layoutGroup->childCount(); ++i) {
        engine::GameObject* child = layoutGroup->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<engine::RectTransform>();
        if (!rt) continue;
        // Anchors and pivot sit at the top edge, so offsets run downwards as negative y. Rows of
        // 100 and 155 are placed at 0 and -100, and the list becomes 255 high.
        rt->anchorMin = {0.0f, 1.0f};
        rt->anchorMax = {1.0f, 1.0f};
        rt->pivot = {0.5f, 1.0f};
        rt->anchoredPosition = {0.0f, -y};
        y += rt->sizeDelta.y;
    }
    if (auto* rt = layoutGroup->gameObject()->GetComponent<engine::RectTransform>()) rt->sizeDelta.y = y;
}

void ChatHistoryListPanelScript::ScrollToBottom() {
    if (scrollRect && scrollRect->verticalNormalizedPosition() > 0.01f) scrollRect->SetVerticalNormalizedPosition(0.0f);
}

void ChatHistoryListPanelScript::RemoveItem(engine::GameObject* child) {
    if (!child) return;
    Debug::Log("RemoveItem index = " + std::to_string(child->transform()->GetSiblingIndex() - 1));
    // Detached before Arrange so the remaining bubbles close the gap.
    child->transform()->SetParent(nullptr, false);
    engine::Object::Destroy(child);
    Arrange();
}

void ChatHistoryListPanelScript::AskRecall(std::shared_ptr<ChatHistoryItem> item) {
    if (!selectDialog) return;
    engine::Ref<ChatHistoryListPanelScript> self = this;
    selectDialog->Show(
        "是否回溯该次对话？(该次对话及之后对话将丢弃)",
        [self, item] {
            if (!self) return;
            if (self->selectDialog) self->selectDialog->Hide();
            self->RecallHistory(item);
        },
        nullptr);
}

void ChatHistoryListPanelScript::AskReplay(std::shared_ptr<ChatHistoryItem> item) {
    if (!selectDialog) return;
    engine::Ref<ChatHistoryListPanelScript> self = this;
    selectDialog->Show(
        "是否重新生成语音？",
        [self, item] {
            if (!self) return;
            if (self->selectDialog) self->selectDialog->Hide();
            if (self->chatSample && item) self->chatSample->SpeakTextManual(item->content);
        },
        nullptr);
}

void ChatHistoryListPanelScript::RecallHistory(const std::shared_ptr<ChatHistoryItem>& item) {
    const int mode = GetMemMode();
    if (mode == 0) {
        // In mode 0 the bubble holds the same object as ChatSample's list, so the pointer passed
        // here is the one that came from that list.
        if (chatSample) chatSample->RecallChatHistory(item.get());
        RefreshChatHistory();
        return;
    }
    if (mode != 1 && mode != 2) return;
    int npcId = 0;
    // The server finds the message by uuid, so an entry without one cannot be recalled and the
    // call ends silently.
    if (!item || item->uuid.empty() || !CurrentNpcId(npcId)) return;
    const std::string url = ServerRequest::Url(ParloraSettings::AI_MEM_CHAT_HISTORY_RECALL_URL,
                                               {{"npcId", std::to_string(npcId)},
                                                {"messageId", ServerRequest::EscapeQueryValue(item->uuid)}});
    Debug::Log("RecallHistoryAsync requestUrl=" + url);
    StartCoroutine(MemoryChangeAsync(url, "RecallHistoryAsync", "记录回溯失败"));
}

// A recall or clear of the server's memory: its message as a toast; answered 200, what the model
// remembers goes with it.
engine::Routine ChatHistoryListPanelScript::MemoryChangeAsync(std::string url, std::string logTag,
                                                              std::string failToast) {
    auto request = ServerRequest::Get(url);
    co_await request.Send();
    Debug::Log(logTag + " reply=" + request.text());
    std::optional<Response> reply;
    if (ServerRequest::TransferSucceeded(request)) reply = engine::json::Read<Response>(request.text());
    // A readable reply shows the server's own message whatever its code, but only code 200 clears
    // the short memory. A failed transfer or an unreadable body shows failToast.
    if (reply) {
        engine::Toast::Show(reply->message);
        if (reply->code == 200 && chatSample) chatSample->clearShortMem();
    } else {
        engine::Toast::Show(failToast);
    }
    // Refreshes after failures too, so the list is built again from its source and not from what
    // the request was meant to do.
    RefreshChatHistory();
}

void ChatHistoryListPanelScript::OpenClearDialog() {
    if (!selectDialog) return;
    engine::Ref<ChatHistoryListPanelScript> self = this;
    selectDialog->Show(
        "是否清空当前角色记忆？\n（角色记忆删除后将无法找回）\n确认前请下方填写 <color=#FF0000>delete</color> ",
        [self] {
            if (!self || !self->selectDialog) return;
            self->selectDialog->Hide();
            // Case is ignored, so Delete and DELETE pass, but extra characters such as a trailing
            // space do not. The dialog is already hidden here, so a wrong entry means opening it
            // again.
            if (Lower(self->selectDialog->GetInputFiledText()) == "delete") self->ClearNpcMemory();
            else engine::Toast::Show("输入内容填写错误，请填写 delete");
        },
        nullptr, true);
}

void ChatHistoryListPanelScript::ClearNpcMemory() {
    const int mode = GetMemMode();
    // Mode 0 has nothing to clear on the server, so the local history and memory go without a
    // request.
    if (mode == 0) {
        clearFlashMem();
        return;
    }
    if (mode != 1 && mode != 2) return;
    int npcId = 0;
    if (!CurrentNpcId(npcId)) return;
    const std::string url =
        ServerRequest::Url(ParloraSettings::AI_MEM_CHAT_HISTORY_CLEAR_URL, {{"npcId", std::to_string(npcId)}});
    Debug::Log("RecallHistoryAsync requestUrl=" + url);
    StartCoroutine(MemoryChangeAsync(url, "ClearNpcMemory", "角色记忆清空失败"));
}

void ChatHistoryListPanelScript::RequestHistoryEdit(const std::string& newText,
                                                    const std::shared_ptr<ChatHistoryItem>& item) {
    // An edit to empty text is dropped without a toast and sends nothing.
    if (!item || newText.empty()) return;
    int npcId = 0;
    if (!CurrentNpcId(npcId)) npcId = 0;
    StartCoroutine(EditAsync(EditHistoryRequest{npcId, item->uuid, newText}));
}

// The body is taken by value so the coroutine owns it while the request is under way.
engine::Routine ChatHistoryListPanelScript::EditAsync(EditHistoryRequest body) {
    auto request = ServerRequest::PostRecord(ParloraSettings::AI_MEM_CHAT_HISTORY_EDIT_URL, body, {.timeoutSeconds = 15});
    co_await request.Send();
    if (ServerRequest::NoConnectionError(request) && request.responseCode() == 200) {
        auto reply = engine::json::Read<ResponseData>(request.text());
        // Two checks must pass: the HTTP status and the code inside the reply. HTTP 200 with
        // another inner code shows the server's reason, which is empty if the reply could not be
        // read, and leaves the list as it was.
        if (reply && reply->code == 200) {
            engine::Toast::Show("记忆修改成功");
            RefreshChatHistory();
        } else {
            engine::Toast::Show("记忆修改失败。原因：" + (reply ? reply->message : std::string()));
        }
        co_return;
    }
    engine::Toast::Show("记忆修改失败");
}
