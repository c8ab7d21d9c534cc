#pragma once
// The avatar button of the main scene: shows the masked nickname, opens the user centre and
// starts the app-information fetch.

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"

class UserAvatarScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> userCenterPanel;
    engine::Ref<engine::Text> nameText;      // each of the three also carries a Button
    engine::Ref<engine::Image> avatarImage;
    engine::Ref<engine::Image> frameImage;
    std::shared_ptr<engine::Sprite> avatarLoginSprite;
    std::shared_ptr<engine::Sprite> avatarLogoutSprite;
    std::string loginAvatarPath = "Images/my_avatar";
    bool isLogin = false;
    engine::Ref<engine::Text> helpInfoText;

    static inline const std::string kLogoutAvatarPath = "Images/Sprites/AvatarLogout";
    static constexpr int kTimeoutSeconds = 15;

    void Start() override;
    void OnEnable() override;

    // Toggles the user centre while signed in.
    void OnClick();
    engine::Routine RequestAppInfo();

private:
    void LoadPictures();
};
