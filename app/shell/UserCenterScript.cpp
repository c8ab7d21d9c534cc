/*
 * Fills the user centre from the server at each opening and handles nickname edits and logout.
 * Both actions go through the shared dialog first and act only from its confirm callback. A
 * user-info reply with code 401 takes the same way out as a confirmed logout: stored account keys
 * are removed, then the login scene is loaded. After a successful edit the record is requested
 * again, so the labels show the server's values.
 */
#include "shell/UserCenterScript.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"
#include "shell/StringUtil.h"

void UserCenterScript::Start() {
    if (closeButton) closeButton->onClick.AddListener([this] { CloseClick(); });
    if (logoutButton) logoutButton->onClick.AddListener([this] { logoutClick(); });
    if (editNameButton) editNameButton->onClick.AddListener([this] { EditNameClick(); });
}

void UserCenterScript::OnEnable() {
    engine::Debug::Log("UserCenter Panel is active");
    RefreshUserInfo();
}

void UserCenterScript::OnDisable() { engine::Debug::Log("UserCenter Panel is inactive"); }

void UserCenterScript::RefreshUserInfo() {
    // The reply may arrive after this component is destroyed; the Ref then tests false and the
    // reply is dropped. The error callback uses no member and needs no such check.
    engine::Ref<UserCenterScript> self(this);
    RequestUtil::RequestUserInfo(
        this, [self](const UserResponse& r) { if (self) self->OnUserInfo(r); },
        [](const std::string& error) {
            engine::Debug::Log(error);
            engine::Toast::Show(error);
        });
}

void UserCenterScript::OnUserInfo(const UserResponse& response) {
    engine::Debug::Log(response.message);
    if (response.code != 200) {
        engine::Debug::Log("UserCenter user info code " + std::to_string(response.code));
        // The token is no longer valid: back to the login scene, as the logout does.
        if (response.code == 401) LogoutToLoginScene();
        // Also reached after a 401, so the server's message is shown on the way to the login
        // scene.
        engine::Toast::Show(response.message);
        return;
    }
    // Masked only when it has the form of a phone number; other nicknames appear as they are.
    const std::string nickname = StringUtil::protectPhoneNumber(response.data.nickname);
    if (nickNameText) nickNameText->text = nickname;
    if (nickNameTextOut) nickNameTextOut->text = nickname;
    if (integralText) integralText->text = std::to_string(response.data.integral);
    if (levelValueText) levelValueText->text = std::to_string(response.data.level);
}

// The button can be clicked only while the panel is active, so the toggle closes it.
void UserCenterScript::CloseClick() { gameObject()->SetActive(!gameObject()->activeSelf()); }

void UserCenterScript::logoutClick() {
    if (!selectDialog) return;
    engine::Ref<UserCenterScript> self(this);
    selectDialog->Show("是否登出账号？", [self] {
        if (!self) return;
        self->LogoutToLoginScene();
        engine::Toast::Show(GlobalConstants::MSG_LOGOUT_SUCCESS);
    }, nullptr);
}

void UserCenterScript::LogoutToLoginScene() {
    // The keys go first, so the login scene does not start with the old token still stored.
    logoutUser();
    engine::SceneManager::UnloadSceneAsync("Scenes/SampleScene");
    engine::SceneManager::LoadScene("Scenes/LoginScene");
}

void UserCenterScript::logoutUser() {
    // Pointers to the key constants spare copying the strings. Any new key that belongs to the
    // account has to be added here, or it passes to the next user of the device.
    for (const std::string* key : {&GlobalConstants::KEY_USER_TOKEN, &GlobalConstants::KEY_USER_NICKNAME,
                                   &GlobalConstants::KEY_LAST_NPC_ID, &GlobalConstants::KEY_USER_NPC_LIST_PAGE_NUM,
                                   &GlobalConstants::KEY_EX_NPC_LEFT, &GlobalConstants::KEY_EX_NPC_RIGHT})
        engine::PlayerPrefs::DeleteKey(*key);
    engine::PlayerPrefs::Save();
    gameObject()->SetActive(false);
}

void UserCenterScript::EditNameClick() {
    if (!selectDialog) return;
    engine::Ref<UserCenterScript> self(this);
    // The text typed into this dialog is read later by GetInputFieldString, when the edit is sent.
    selectDialog->Show("确认是否修改昵称？", [self] { if (self) self->RequestUserNameEdit(); }, nullptr, true);
}

void UserCenterScript::RequestUserNameEdit() {
    if (selectDialog) selectDialog->Hide();
    StartCoroutine(SendUserNameEdit());
}

std::string UserCenterScript::GetInputFieldString() const {
    return selectDialog ? selectDialog->GetInputFiledText() : std::string();
}

engine::Routine UserCenterScript::SendUserNameEdit() {
    // Kept in a local across the wait, so the name stored after success is exactly the one that
    // was sent, whatever the dialog holds by then.
    const std::string nickname = GetInputFieldString();
    const std::string body = engine::json::Write(UserNameEditRequest{nickname});
    engine::Debug::Log("UserNameEdit listJson :" + body);
    auto request = ServerRequest::PostJson(ParloraSettings::USER_EDIT_URL, body, {.timeoutSeconds = kTimeoutSeconds});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    // An unreadable reply and a code other than 200 both count as failure, and the stored nickname
    // stays as it was.
    if (reply && reply->code == 200) {
        // Stored unmasked; UserAvatarScript masks it when it next reads this key on enable.
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_NICKNAME, nickname);
        RefreshUserInfo();
        engine::Toast::Show("信息修改成功");
    } else {
        engine::Toast::Show("信息修改失败");
    }
}
