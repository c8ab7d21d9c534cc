/*
 * Shows the selected character's avatar and lets the user replace it. PickFileRoutine and
 * CaptureScreenshot each leave their picture in selectedTexture and on the image; OnUploadClick
 * encodes that texture and UploadRoutine posts it, then asks for a fresh character list. A set
 * selectedTexture also tells LoadAvatar that a late server answer must not cover the user's
 * picture. File dialogs and requests run as coroutines, so references are tested again after a
 * wait.
 */
#include "character/AvatarPanelScript.h"

#include <algorithm>

#include "character/FilePicker.h"
#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/ImageConversion.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"
#include "engine/Toast.h"
#include "shell/MD5Util.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"


namespace {

// The texture must not be null. Its size is read here, so it has to be loaded before the call; the
// pivot is the centre.
std::shared_ptr<engine::Sprite> WholeSprite(const std::shared_ptr<engine::Texture2D>& texture) {
    return engine::Sprite::Create(texture,
                                  engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
                                  {0.5f, 0.5f});
}

void SetShown(const engine::Ref<engine::Button>& button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

}  // namespace

// Takes the widest 3:4 area that fits, in whole pixels. 1920 x 1080 gives width min(1920, 810) =
// 810, height 1080, x = 555, y = 0. 600 x 1000 gives width 600, height 800, x = 0, y = 100. As the
// width is at most 3/4 of the height, the derived height cannot exceed the picture.
AvatarPanelScript::Crop AvatarPanelScript::PortraitCrop(int width, int height) {
    Crop crop;
    crop.width = std::min(width, 3 * height / 4);
    crop.height = 4 * crop.width / 3;
    crop.x = (width - crop.width) / 2;
    crop.y = (height - crop.height) / 2;
    return crop;
}

void AvatarPanelScript::Start() {
    // Each handler tests this reference before it acts, so a click that finds it empty does
    // nothing.
    engine::Ref<AvatarPanelScript> self(this);
    auto bind = [self](const engine::Ref<engine::Button>& button, void (AvatarPanelScript::*action)()) {
        if (button) button->onClick.AddListener([self, action] {
            if (self) (self.get()->*action)();
        });
    };
    bind(changeButton, &AvatarPanelScript::PickFile);
    bind(uploadButton, &AvatarPanelScript::OnUploadClick);
    if (closeButton) closeButton->onClick.AddListener([self] {
        if (self) self->gameObject()->SetActive(false);
    });
    bind(captureModeButton, &AvatarPanelScript::switchMode);
    bind(captureButton, &AvatarPanelScript::CaptureScreenshot);
}

// Null when there is no list, no selected entry, or no property component on the entry; callers
// must test it.
NPCProperty* AvatarPanelScript::SelectedProperty() const {
    engine::GameObject* item = npcListPanelScript ? npcListPanelScript->selectedNpcItem() : nullptr;
    return item ? item->GetComponent<NPCProperty>() : nullptr;
}

void AvatarPanelScript::OnEnable() {
    NPCProperty* property = SelectedProperty();
    if (!property) return;
    // A picture made for another character is not this one's.
    if (shownNpcId_ && *shownNpcId_ != property->npcId) {
        selectedTexture.reset();
        if (avatarImage) avatarImage->sprite.reset();
    }
    // Recorded even if no avatar is requested, so the next OnEnable can tell a change of
    // character. Reopening the panel for the same character keeps a picture not yet uploaded.
    shownNpcId_ = property->npcId;
    if (property->imagepath.starts_with("/") && property->npcId > 0) StartCoroutine(LoadAvatar(property->npcId));
}

engine::Routine AvatarPanelScript::LoadAvatar(int npcId) {
    if (!avatarImage) co_return;
    // A local reference, tested again after the request because the image may be gone by then.
    engine::Ref<engine::Image> image = avatarImage;
    // Alpha 0 hides the old picture during the request; only an answer that decodes makes the
    // image opaque again.
    image->color = engine::Color(1, 1, 1, 0);
    auto request = ServerRequest::PostForm(ParloraSettings::USER_NPC_AVATAR_GET_URL, {{"npcId", std::to_string(npcId)}});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request) || !image) co_return;
    // A picture picked meanwhile stays on show.
    if (selectedTexture) co_return;
    if (auto sprite = GlobalNPCScript::SpriteFromBytes(request.data())) {
        image->sprite = sprite;
        image->color = engine::Color(1, 1, 1, 1);
    }
}

void AvatarPanelScript::switchMode() {
    if (!avatarImage) return;
    if (!isCaptureMode) {
        avatarImage->gameObject()->SetActive(false);
        SetShown(uploadButton, false);
        SetShown(changeButton, false);
        SetShown(captureButton, true);
        engine::Toast::Show("切换到拍照模式");
    } else {
        avatarImage->gameObject()->SetActive(true);
        SetShown(uploadButton, true);
        SetShown(changeButton, true);
        SetShown(captureButton, false);
        engine::Toast::Show("切换到普通模式");
    }
    // Flipped last, since the branches above test the mode being left.
    isCaptureMode = !isCaptureMode;
}

void AvatarPanelScript::ShowTexture(const std::shared_ptr<engine::Texture2D>& texture) {
    if (!avatarImage) return;
    avatarImage->sprite = WholeSprite(texture);
    avatarImage->color = engine::Color(1, 1, 1, 1);
}

void AvatarPanelScript::PickFile() { StartCoroutine(PickFileRoutine()); }

engine::Routine AvatarPanelScript::PickFileRoutine() {
    FilePickerDialog dialog{"", "Load Files and Folders", "Load", true};
    auto answer = co_await FilePicker::WaitForLoadDialog(std::move(dialog));
    const std::string path = FilePicker::PicturePath(answer);
    if (path.empty()) co_return;
    // The starting size does not matter: WholeSprite reads the size once the file has been
    // decoded.
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    bool loaded = false;
    // A read that throws leaves loaded false, so it ends in the same toast as a file that does not
    // decode.
    try {
        loaded = engine::ImageConversion::LoadImage(*texture, engine::File::ReadAllBytes(path));
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("avatar picture not read: ") + e.what());
    }
    if (!loaded) {
        engine::Toast::Show("只支持加载后缀为png,jpg,jpeg的文件");
        co_return;
    }
    // Set only after a successful load; a failed pick keeps the earlier picture ready for upload.
    selectedTexture = texture;
    ShowTexture(texture);
}

void AvatarPanelScript::CaptureScreenshot() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Debug::LogWarning("CaptureScreenshot: no main camera");
        return;
    }
    const int width = engine::Screen::width, height = engine::Screen::height;
    auto target = std::make_shared<engine::RenderTexture>(width, height, 24);
    // Kept so that the camera can go back to its former target at the end; a return added in
    // between would have to restore it too.
    auto previous = camera->targetTexture;
    camera->targetTexture = target;
    camera->Render();
    // ReadPixels copies from the active render texture, so the target must be made active after
    // rendering and before the read.
    engine::RenderTexture::SetActive(target.get());
    engine::Texture2D full(width, height, engine::TextureFormat::RGB24, false);
    full.ReadPixels(engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
    full.Apply();
    const Crop crop = PortraitCrop(width, height);
    const auto pixels = full.GetPixels32();
    std::vector<engine::Color32> cropped(static_cast<std::size_t>(crop.width) * crop.height);
    // Copies the crop row by row from the full-width picture into a tightly packed one. For 1920 x
    // 1080, row 10 starts at source index 10 * 1920 + 555 = 19755 and lands at 10 * 810 = 8100.
    for (int y = 0; y < crop.height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(crop.y + y) * width + crop.x, crop.width,
                    cropped.begin() + static_cast<std::ptrdiff_t>(y) * crop.width);
    auto texture = std::make_shared<engine::Texture2D>(crop.width, crop.height, engine::TextureFormat::RGB24, false);
    texture->SetPixels32(cropped);
    texture->Apply();
    selectedTexture = texture;
    if (avatarImage) avatarImage->gameObject()->SetActive(true);
    SetShown(uploadButton, true);
    ShowTexture(texture);
    // Without this the camera would go on drawing into the capture target.
    camera->targetTexture = previous;
    engine::RenderTexture::SetActive(nullptr);
}

void AvatarPanelScript::OnUploadClick() {
    if (!selectedTexture) return;
    NPCProperty* property = SelectedProperty();
    if (!property) {
        engine::Toast::Show("请先选择角色");
        return;
    }
    // Encoded at once, and the id taken now: a later pick or another selection does not change
    // what is being sent.
    StartCoroutine(UploadRoutine(property->npcId, engine::ImageConversion::EncodeToJPG(*selectedTexture, 75)));
}

engine::Routine AvatarPanelScript::UploadRoutine(int npcId, std::vector<std::uint8_t> jpeg) {
    // The name follows from the content, so the same bytes get the same file name.
    const std::string fileName = MD5Util::GetByteArrayMD5(jpeg) + ".jpg";
    const std::string url = ServerRequest::Url(ParloraSettings::USER_NPC_AVATAR_UPDATE_URL, {{"npcId", std::to_string(npcId)}});
    auto request = ServerRequest::PostMultipart(
        url, {engine::MultipartFormSection::File("file", std::string(jpeg.begin(), jpeg.end()), fileName, "image/jpg")});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    // A completed transfer can still carry a refusal. Only code 200 counts as success; a reply
    // that cannot be read gets its own wording, as it has no message to show.
    auto reply = engine::json::Read<Response>(request.text());
    if (reply && reply->code == 200) {
        engine::Toast::Show("上传图片成功");
        if (npcListPanelScript && npcListPanelScript->isShown()) npcListPanelScript->RequestUserNpcList();
    } else {
        engine::Toast::Show("上传图片失败。原因【" + (reply ? reply->message : std::string("响应格式异常")) + "】");
    }
}
