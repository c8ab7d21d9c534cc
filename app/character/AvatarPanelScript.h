#pragma once
// The avatar editor for the character selected in the character list: shows its avatar, takes a
// PNG or JPEG file or a 3:4 portrait snapshot of the main camera's view, and uploads it as JPEG.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "character/NpcListLink.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Texture2D.h"

class NPCProperty;

class AvatarPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> changeButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> uploadButton;
    engine::Ref<engine::Button> captureModeButton;
    engine::Ref<engine::Button> captureButton;
    engine::Ref<engine::Image> avatarImage;
    std::shared_ptr<engine::Texture2D> selectedTexture;
    bool isCaptureMode = false;
    // The character list; its selected entry names the character being edited.
    std::shared_ptr<NpcListLink> npcListPanelScript;

    void Start() override;
    void OnEnable() override;
    void switchMode();
    void CaptureScreenshot();
    void OnUploadClick();
    void PickFile();

    // The centred 3:4 crop of a W x H picture, its lower-left corner at (x, y).
    struct Crop {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Crop&) const = default;
    };
    static Crop PortraitCrop(int width, int height);

private:
    NPCProperty* SelectedProperty() const;
    void ShowTexture(const std::shared_ptr<engine::Texture2D>& texture);
    engine::Routine LoadAvatar(int npcId);
    engine::Routine PickFileRoutine();
    engine::Routine UploadRoutine(int npcId, std::vector<std::uint8_t> jpeg);
    std::optional<int> shownNpcId_;  // the character the picture was made for
};
