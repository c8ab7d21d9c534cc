/*
 * Sends characters out under a share code and takes characters in by one, with a single
 * SelectDialog serving both flows. Sharing shows the toggles on the list's items, counts ticks
 * while the dialog is open, then posts the ticked ids with the typed name; the code comes back in
 * the reply's message and is offered for copying. Redeeming sends a code, typed here or passed in
 * by a caller, and on success has npcList fetch the page again. The ticks live in the items'
 * toggles, so counts and ids are read from the items when needed.
 */
#include "character/NpcListShares.h"

#include <algorithm>

#include "character/NPCProperty.h"
#include "character/NpcShareRecords.h"
#include "engine/Debug.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "engine/Window.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

using engine::Debug;
using engine::GameObject;

namespace {

const std::string kSharePrompt = "选中需要分享的角色后点击确认";

// Null when the item has no "ShareToggle" child or that child has no Toggle, so callers have to
// test the result.
engine::Toggle* ShareToggleOf(GameObject* item) {
    engine::Transform* t = item->transform()->Find("ShareToggle");
    return t ? t->gameObject()->GetComponent<engine::Toggle>() : nullptr;
}

}  // namespace

void NpcListShares::Start() {
    engine::Ref<NpcListShares> self(this);
    if (npcShareButton) npcShareButton->onClick.AddListener([self] {
        if (self) self->NpcShareBtnOnClick();
    });
    if (npcShareGetButton) npcShareGetButton->onClick.AddListener([self] {
        if (self) self->NpcShareGetBtnOnClick();
    });
}

// Gathers the toggles anew from the layout's children and gives raw pointers meant for use within
// the call; bound_ holds Refs instead, because it outlives the items.
std::vector<engine::Toggle*> NpcListShares::ShareToggles() const {
    std::vector<engine::Toggle*> toggles;
    if (!layoutGroup) return toggles;
    for (int i = 0; i < layoutGroup->transform()->childCount(); ++i) {
        GameObject* item = layoutGroup->transform()->GetChild(i)->gameObject();
        if (!item->activeSelf() || !item->GetComponent<NPCProperty>()) continue;  // the template
        if (engine::Toggle* toggle = ShareToggleOf(item)) toggles.push_back(toggle);
    }
    return toggles;
}

// Works on the items present at the call; an item added later keeps its toggle's state until the
// next call.
void NpcListShares::SetNpcSharingMode(bool sharing) {
    engine::Ref<NpcListShares> self(this);
    // Refs whose toggle is gone are dropped first, so bound_ doesn't grow with every rebuilt page.
    std::erase_if(bound_, [](const engine::Ref<engine::Toggle>& t) { return !t; });
    for (engine::Toggle* toggle : ShareToggles()) {
        toggle->gameObject()->SetActive(sharing);
        // One listener per toggle: without this test, entering sharing mode a second time would
        // add another and a single tick would run UpdateNpcShareInfo twice.
        const bool known = std::any_of(bound_.begin(), bound_.end(), [toggle](const auto& t) { return t.get() == toggle; });
        if (sharing && !known) {
            toggle->onValueChanged.AddListener([self](bool) {
                if (self) self->UpdateNpcShareInfo();
            });
            bound_.emplace_back(toggle);
        }
    }
    isNpcSharingMode = sharing;
}

// Recounts from scratch instead of adjusting a counter: with toggles on, off, on, the line below
// the prompt reads "已选中 2 个".
void NpcListShares::UpdateNpcShareInfo() {
    const auto toggles = ShareToggles();
    const auto ticked = std::count_if(toggles.begin(), toggles.end(), [](engine::Toggle* t) { return t->isOn(); });
    if (selectDialog) selectDialog->SetText(kSharePrompt + "\n已选中 " + std::to_string(ticked) + " 个");
}

std::string NpcListShares::GetNpcTobeShareName() const {
    return selectDialog ? selectDialog->GetInputFiledText() : std::string();
}

std::vector<int> NpcListShares::GetNpcTobeShareList() const {
    std::vector<int> ids;
    if (!layoutGroup) return ids;
    for (int i = 0; i < layoutGroup->transform()->childCount(); ++i) {
        GameObject* item = layoutGroup->transform()->GetChild(i)->gameObject();
        auto* property = item->GetComponent<NPCProperty>();
        engine::Toggle* toggle = ShareToggleOf(item);
        // The same items as in ShareToggles, but walked here together with their NPCProperty, as
        // the toggle alone doesn't tell the id.
        if (!item->activeSelf() || !property || !toggle || !toggle->isOn()) continue;
        Debug::Log("GetNpcTobeShareList npcId=" + std::to_string(property->npcId));
        ids.push_back(property->npcId);
    }
    return ids;
}

void NpcListShares::NpcShareBtnOnClick() {
    SetNpcSharingMode(true);
    if (!selectDialog) return;
    engine::Ref<NpcListShares> self(this);
    selectDialog->Show(kSharePrompt, "请输入分享名称...", [self] {
        if (self) self->NpcShareBtnOnClickConfirm();
    }, [self] {
        if (self) self->NpcShareBtnOnClickCancel();
    }, true);
}

void NpcListShares::NpcShareBtnOnClickCancel() { SetNpcSharingMode(false); }

void NpcListShares::NpcShareBtnOnClickConfirm() {
    const auto toggles = ShareToggles();
    // none_of is also true for an empty list, so a page without items ends here as well. Sharing
    // mode stays on, so the user can still tick something.
    if (std::none_of(toggles.begin(), toggles.end(), [](engine::Toggle* t) { return t->isOn(); })) {
        engine::Toast::Show("无法分享，分享角色数量异常");
        return;
    }
    RequestUserNpcShare();
    SetNpcSharingMode(false);
}

void NpcListShares::RequestUserNpcShare() {
    UserNPCShareRequest body;
    // Name and ids are read before the dialog is hidden, so the body doesn't depend on what Hide
    // does to the input.
    body.name = GetNpcTobeShareName();
    body.npcs = GetNpcTobeShareList();
    if (selectDialog) selectDialog->Hide();
    if (loadingViewScript) loadingViewScript->Show("正在生成分享码");
    const std::string json = engine::json::Write(body);
    Debug::Log("listJson :" + json);
    StartCoroutine(CreateRoutine(json));
}

// Takes the body by value: the caller's string is gone by the time the reply arrives.
engine::Routine NpcListShares::CreateRoutine(std::string body) {
    auto request = ServerRequest::PostJson(ParloraSettings::USER_NPC_SHARE_CREATE_URL, std::move(body));
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
    } else if (auto reply = engine::json::Read<Response>(request.text()); reply && reply->code == 200) {
        engine::Toast::Show("角色分享成功");
        const std::string code = reply->message;
        Debug::Log("share code " + MaskShareCode(code));
        if (selectDialog) {
            engine::Ref<SelectDialog> dialog = selectDialog;
            // The copy callback holds just the code string, so it works without this component.
            selectDialog->Show("分享码：" + code + "\n（按确定复制到粘贴板，按取消关闭面板）", "", [code] {
                engine::Window::SetClipboardText(code);
                engine::Toast::Show("分享码复制到粘贴板");
            }, nullptr, false);
        }
    } else {
        engine::Toast::Show("角色分享失败");
    }
    if (loadingViewScript) loadingViewScript->Hide();
}

void NpcListShares::NpcShareGetBtnOnClick() {
    if (!selectDialog) return;
    engine::Ref<NpcListShares> self(this);
    selectDialog->Show("确认通过分享码领取新角色吗？", "请输入分享码...", [self] {
        if (self) self->RequestUserNpcShareGet();
    }, nullptr, true);
}

// The dialog's one input field serves as share name and as code; here its text is taken as the
// code, before the overload hides the dialog.
void NpcListShares::RequestUserNpcShareGet() { RequestUserNpcShareGet(GetNpcTobeShareName()); }

void NpcListShares::RequestUserNpcShareGet(const std::string& code) {
    if (selectDialog) selectDialog->Hide();
    if (loadingViewScript) loadingViewScript->Show("正在通过分享码领取角色");
    StartCoroutine(RedeemRoutine(code));
}

engine::Routine NpcListShares::RedeemRoutine(std::string code) {
    auto request = ServerRequest::Get(
        ServerRequest::Url(ParloraSettings::USER_NPC_SHARE_GET_URL, {{"code", ServerRequest::EscapeQueryValue(code)}}));
    co_await request.Send();
    // Hidden before the list is fetched again, so a loading view opened by that fetch isn't closed
    // from here.
    if (loadingViewScript) loadingViewScript->Hide();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
    } else if (auto reply = engine::json::Read<Response>(request.text()); reply && reply->code == 200) {
        engine::Toast::Show("角色领取成功");
        if (npcList) npcList->RequestUserNpcList();
    } else {
        engine::Toast::Show("角色领取失败");
    }
}
