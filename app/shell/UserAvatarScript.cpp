/*
 * Shows the account's avatar and nickname according to whether a user token is stored on the
 * device, and lets a click open or close the user centre. The look is settled at each enable from
 * the stored preferences, without asking the server. Start also fetches the app information, which
 * is kept in ParloraSettings for other panels such as the song panel.
 */
#include "shell/UserAvatarScript.h"

#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"
#include "shell/StringUtil.h"

namespace {

std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path) {
    auto texture = engine::Resources::Load<engine::Texture2D>(path);
    if (!texture) {
        engine::Debug::LogWarning("UserAvatar picture not found: " + path);
        return nullptr;
    }
    // The rectangle covers the whole texture and the pivot is its centre.
    return engine::Sprite::Create(texture, engine::Rect(0, 0, static_cast<float>(texture->width()),
                                                        static_cast<float>(texture->height())),
                                  {0.5f, 0.5f});
}

}  // namespace

// Called from both OnEnable and Start, so sprites already set are kept. A picture that failed to
// load stays null and is tried again at the next call.
void UserAvatarScript::LoadPictures() {
    if (!avatarLoginSprite) avatarLoginSprite = LoadSprite(loginAvatarPath);
    if (!avatarLogoutSprite) avatarLogoutSprite = LoadSprite(kLogoutAvatarPath);
}

void UserAvatarScript::Start() {
    LoadPictures();
    // The casts give the three widgets one pointer type for the list. They must sit on different
    // objects: two on the same one would add the listener twice, and a click would open and close
    // the panel at once.
    for (engine::Component* widget : {static_cast<engine::Component*>(nameText.get()),
                                      static_cast<engine::Component*>(avatarImage.get()),
                                      static_cast<engine::Component*>(frameImage.get())}) {
        if (!widget) continue;
        if (auto* button = widget->gameObject()->GetComponent<engine::Button>())
            button->onClick.AddListener([this] { OnClick(); });
    }
    StartCoroutine(RequestAppInfo());
}

void UserAvatarScript::OnEnable() {
    // Every time, so that a nickname changed in the user centre shows at once.
    LoadPictures();
    // Only the presence of the token counts here; whether the server still accepts it shows up in
    // the user centre's request.
    const bool signedIn = engine::PlayerPrefs::HasKey(GlobalConstants::KEY_USER_TOKEN);
    if (nameText)
        nameText->text = signedIn ? StringUtil::protectPhoneNumber(
                                        engine::PlayerPrefs::GetString(GlobalConstants::KEY_USER_NICKNAME))
                                  : "点击登录";
    if (avatarImage) avatarImage->sprite = signedIn ? avatarLoginSprite : avatarLogoutSprite;
    isLogin = signedIn;
}

void UserAvatarScript::OnClick() {
    // The stored token is asked again instead of isLogin, which dates from the last enable and may
    // be older than a logout.
    if (!engine::PlayerPrefs::HasKey(GlobalConstants::KEY_USER_TOKEN) || !userCenterPanel) return;
    userCenterPanel->SetActive(!userCenterPanel->activeSelf());
}

engine::Routine UserAvatarScript::RequestAppInfo() {
    // Sent without the token, so the fetch also works before anyone has signed in.
    auto request =
        ServerRequest::Get(ParloraSettings::APP_INFO_URL, {.withToken = false, .timeoutSeconds = kTimeoutSeconds});
    co_await request.Send();
    engine::Debug::Log("request.downloadHandler.text: " + request.text());
    // A failed or unreadable fetch keeps the information already held.
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::LogError("App info request failed: " + request.error());
        co_return;
    }
    auto info = engine::json::Read<AppInfoResponse>(request.text());
    if (!info) {
        engine::Debug::LogError("App info reply is not a JSON object");
        co_return;
    }
    ParloraSettings::appInfoResponse = *info;
    if (helpInfoText) helpInfoText->text = info->help;
    engine::Debug::Log("Help: " + info->help);
    engine::Debug::Log("Song: " + info->song);
}
