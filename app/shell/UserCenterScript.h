#pragma once
// The user centre: the user record's nickname, points and level, the nickname edit and logout.

#include <string>

#include "engine/Button.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "shell/RequestUtil.h"
#include "shell/SelectDialog.h"

struct UserNameEditRequest {
    std::string nickname;
};
JSON_RECORD(UserNameEditRequest, nickname)

class UserCenterScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> nickNameText;
    engine::Ref<engine::Text> nickNameTextOut;
    engine::Ref<engine::Text> integralText;
    engine::Ref<engine::Text> levelValueText;
    engine::Ref<engine::Button> logoutButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> editNameButton;
    engine::Ref<SelectDialog> selectDialog;

    static constexpr int kTimeoutSeconds = 15;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void CloseClick();
    void logoutClick();
    // Forgets the account on this device and closes the panel.
    void logoutUser();
    void EditNameClick();
    void RequestUserNameEdit();
    std::string GetInputFieldString() const;

private:
    void RefreshUserInfo();
    void OnUserInfo(const UserResponse& response);
    void LogoutToLoginScene();
    engine::Routine SendUserNameEdit();
};
