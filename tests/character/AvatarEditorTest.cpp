// The avatar editor: the avatar of the selected character, a picked file or a portrait snapshot
// of the main camera, and the JPEG upload with its replies.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeBackend.h"
#include "ModelFixtures.h"
#include "ImportRig.h"
#include "character/AvatarPanelScript.h"
#include "character/FilePicker.h"
#include "engine/File.h"
#include "engine/Graphics.h"
#include "engine/ImageConversion.h"
#include "engine/PlayerPrefs.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "shell/GlobalConstants.h"
#include "shell/MD5Util.h"

namespace fs = std::filesystem;
using engine::GameObject;
using namespace viewer_test;
using import_test::RecordingNpcList;

namespace {

const std::string kUpdate = "/api/front/user/npc/avatar/update";
const std::string kGet = "/api/front/user/npc/avatar/get";

// A PNG of one flat colour, as a string ready to be a reply's body.
std::string Png(int w, int h, engine::Color32 c) {
    engine::Texture2D t(w, h, engine::TextureFormat::RGBA32, false);
    std::vector<engine::Color32> px(static_cast<std::size_t>(w) * h, c);
    t.SetPixels32(px);
    auto bytes = engine::ImageConversion::EncodeToPNG(t);
    return {bytes.begin(), bytes.end()};
}

// The server is declared before the rig because the rig's initialiser takes its address; members
// are built in that order and destroyed in reverse.
struct AvatarEditor : ::testing::Test {
    FakeBackend server;
    ViewerRig rig{server.BaseUrl()};
    AvatarPanelScript* editor = nullptr;
    // Takes the place of the character list, supplying the selected entry and counting the fetches
    // the editor asks for.
    std::shared_ptr<RecordingNpcList> list = std::make_shared<RecordingNpcList>();
    engine::Image* image = nullptr;
    engine::Button *change = nullptr, *upload = nullptr, *close = nullptr, *mode = nullptr, *capture = nullptr;

    void SetUp() override {
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok-a");
        engine::BuildScope scope;
        GameObject* go = GameObject::Create("AvatarPanel");
        // Inactive while it is built, so the editor wakes in Open, after its buttons, image and
        // list are assigned.
        go->SetActive(false);
        change = Widget<engine::Button>(go, "Change");
        upload = Widget<engine::Button>(go, "Upload");
        close = Widget<engine::Button>(go, "Close");
        mode = Widget<engine::Button>(go, "Mode");
        capture = Widget<engine::Button>(go, "Capture");
        image = Widget<engine::Image>(go, "Avatar");
        editor = go->AddComponent<AvatarPanelScript>();
        editor->changeButton = change;
        editor->uploadButton = upload;
        editor->closeButton = close;
        editor->captureModeButton = mode;
        editor->captureButton = capture;
        editor->avatarImage = image;
        editor->npcListPanelScript = list;
    }

    // An entry of the list whose record names the character, selected.
    GameObject* Select(int npcId, const std::string& imagepath = "") {
        // Nothing tells the editor about the new selection; the tests call this before Open, or
        // close and reopen the panel.
        GameObject* item = GameObject::Create("Item" + std::to_string(npcId));
        auto* property = item->AddComponent<NPCProperty>();
        property->npcId = npcId;
        property->imagepath = imagepath;
        list->selected = item;
        return item;
    }

    // The step lets the activated panel run one frame. To open it again a test must first set it
    // inactive.
    void Open() {
        editor->gameObject()->SetActive(true);
        rig.app.Step(0.02);
    }

    // Uploads and waits for the toast the reply gives.
    std::string UploadAndWait() {
        // Counted before the click, so a toast raised during the click itself is noticed too. An
        // empty string means no toast came in time, which fails a comparison with an expected
        // text.
        const std::size_t before = rig.toasts().size();
        upload->Click();
        if (!rig.app.RunUntil([&] { return rig.toasts().size() > before; })) return "";
        return rig.toasts().back();
    }
};

}  // namespace

// The largest 3:4 portrait that fits, centred. 1080x2340 is limited by its width: 1080 * 4 / 3 =
// 1440 high, starting at (2340 - 1440) / 2 = 450. 2340x1080 is limited by its height: 1080 * 3 / 4
// = 810 wide, starting at 765. A 3x4 picture is kept whole.
TEST(AvatarCrop, IsTheCentredThreeByFourPortrait) {
    struct Case {
        int w, h;
        AvatarPanelScript::Crop crop;
    } cases[] = {{1080, 2340, {0, 450, 1080, 1440}}, {2340, 1080, {765, 0, 810, 1080}}, {1000, 1000, {125, 0, 750, 1000}},
                 {3, 4, {0, 0, 3, 4}}};
    for (const auto& c : cases) EXPECT_EQ(AvatarPanelScript::PortraitCrop(c.w, c.h), c.crop) << c.w << "x" << c.h;
}

TEST_F(AvatarEditor, ASnapshotOfARealRenderIsItsCropAndGoesAsItsJpegNamedByItsDigest) {
    PARLORA_REQUIRE_FIXTURE(fixture, "models/school-uniform/School Uniform Miku.pmx");
    if (!engine::Graphics::IsAvailable()) GTEST_SKIP() << engine::Graphics::unavailableReason();
    rig.viewer->CopyLoadLocalPMX(fixture);
    ASSERT_TRUE(rig.WaitForNewCurrent(nullptr, 60));
    // Model at the origin, camera three units away at height 1 and turned half round to face it,
    // so the picture does not depend on where loading left either.
    GlobalNPCScript::chattingNPC->transform()->SetPositionAndRotation({0, 0, 0}, engine::Quaternion::identity);
    rig.camera->transform()->SetPositionAndRotation({0, 1.0f, 3.0f}, engine::Quaternion::Euler(0, 180, 0));
    server.On("POST", kUpdate, Reply::Json(R"({"code":200,"message":"ok"})"));
    Select(12);
    Open();

    mode->Click();
    EXPECT_TRUE(editor->isCaptureMode);
    // Capture mode swaps the picture and its upload button for the capture button; taking the
    // snapshot swaps the first two back.
    EXPECT_FALSE(image->gameObject()->activeSelf());
    EXPECT_FALSE(upload->gameObject()->activeSelf());
    EXPECT_TRUE(capture->gameObject()->activeSelf());
    EXPECT_EQ(rig.toasts().back(), "切换到拍照模式");

    // The first size of the crop test, so the expected snapshot is 1080x1440 from row 450.
    engine::Screen::width = 1080;
    engine::Screen::height = 2340;
    capture->Click();
    ASSERT_NE(editor->selectedTexture, nullptr);
    EXPECT_EQ(editor->selectedTexture->width(), 1080);
    EXPECT_EQ(editor->selectedTexture->height(), 1440);
    EXPECT_TRUE(image->gameObject()->activeSelf());
    EXPECT_TRUE(upload->gameObject()->activeSelf());
    ASSERT_NE(image->sprite, nullptr);
    // The snapshot must give the camera back without a target, or it would go on rendering into a
    // texture.
    EXPECT_EQ(rig.camera->GetComponent<engine::Camera>()->targetTexture, nullptr);

    // The same render, read whole: the snapshot is its rows 450..1889.
    auto* camera = rig.camera->GetComponent<engine::Camera>();
    auto target = std::make_shared<engine::RenderTexture>(1080, 2340, 24);
    camera->targetTexture = target;
    camera->Render();
    engine::Texture2D full(1080, 2340, engine::TextureFormat::RGBA32, false);
    // ReadPixels reads from the active render texture, so the target is active just for the read.
    engine::RenderTexture::SetActive(target.get());
    full.ReadPixels(engine::Rect(0, 0, 1080, 2340), 0, 0);
    engine::RenderTexture::SetActive(nullptr);
    camera->targetTexture = nullptr;
    const auto whole = full.GetPixels32();
    const auto shot = editor->selectedTexture->GetPixels32();
    int differing = 0, covered = 0;
    for (int y = 0; y < 1440; ++y)
        for (int x = 0; x < 1080; ++x) {
            // The crop is as wide as the screen, so only the row shifts: snapshot row 0 is row 450
            // of the whole and row 1439 is row 1889. Alpha is left out of the comparison.
            const auto a = whole[static_cast<std::size_t>(450 + y) * 1080 + x], b = shot[static_cast<std::size_t>(y) * 1080 + x];
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
            // The corner pixel serves as the background colour. Without this count two empty
            // pictures would match and the test would pass with no model in view.
            if (a != whole[0]) ++covered;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(covered, 1000);  // the model is in the picture

    list->shown = true;  // a shown list fetches its page again
    const std::string toast = UploadAndWait();
    EXPECT_EQ(toast, "上传图片成功");
    EXPECT_EQ(list->fetches, 1);
    ASSERT_EQ(server.Count(kUpdate), 1);
    const ReceivedRequest sent = server.Last(kUpdate);
    // The character goes in the query string; the body holds the file part alone.
    EXPECT_EQ(sent.queryString, "npcId=12");
    EXPECT_EQ(sent.Header("Authori-zation"), "tok-a");
    ASSERT_EQ(sent.parts.size(), 1u);
    const auto& part = sent.parts[0];
    const std::vector<std::uint8_t> jpeg(part.data.begin(), part.data.end());
    EXPECT_EQ(part.name, "file");
    // The name is the digest of the very bytes sent, so it is computed here from the received
    // part.
    EXPECT_EQ(part.filename, MD5Util::GetByteArrayMD5(jpeg) + ".jpg");
    EXPECT_EQ(part.contentType, "image/jpg");
    // Encoding the same texture again at quality 75 must give identical bytes, which the equal
    // names of the second upload depend on as well.
    EXPECT_EQ(jpeg, engine::ImageConversion::EncodeToJPG(*editor->selectedTexture, 75));
    // The starting size does not matter: loading gives the texture the size of the picture.
    engine::Texture2D decoded(2, 2);
    ASSERT_TRUE(engine::ImageConversion::LoadImage(decoded, jpeg));
    EXPECT_EQ(decoded.width(), 1080);
    EXPECT_EQ(decoded.height(), 1440);

    // The same picture again: the same name.
    list->shown = false;
    EXPECT_EQ(UploadAndWait(), "上传图片成功");
    EXPECT_EQ(server.Last(kUpdate).parts[0].filename, part.filename);
    // Still 1, because a hidden list is not fetched again after an upload.
    EXPECT_EQ(list->fetches, 1);
}

TEST_F(AvatarEditor, APickedFileIsCheckedAndEachReplyGivesItsToast) {
    const std::string dir = rig.app.dataPath() + "/pics";
    fs::create_directories(dir);
    engine::File::WriteAllText(dir + "/face.JPG", "");
    {
        // A real 8x8 picture under an upper-case extension, so the extension check must ignore
        // case and the file must decode.
        engine::Texture2D t(8, 8, engine::TextureFormat::RGB24, false);
        auto jpg = engine::ImageConversion::EncodeToJPG(t, 90);
        engine::File::WriteAllBytes(dir + "/face.JPG", jpg);
    }
    // The file exists, so its refusal comes from the extension and not from a missing file.
    engine::File::WriteAllText(dir + "/anim.gif", "GIF89a");
    Select(3);
    Open();
    upload->Click();  // nothing picked yet: nothing sent
    rig.app.RunFor(0.1);
    EXPECT_EQ(server.Count(kUpdate), 0);

    // The failing answers come first and the good one last, so selectedTexture is still null after
    // each failure. The last answer holds two files: the first is taken and the GIF behind it
    // raises no complaint.
    struct Pick {
        FilePicker::Answer answer;
        std::string toast;
        bool picked;
    } picks[] = {
        {std::nullopt, "选择文件失败", false},
        {std::vector<std::string>{}, "选择文件失败", false},
        {std::vector<std::string>{""}, "文件路径为空", false},
        {std::vector<std::string>{dir + "/gone.png"}, "文件不存在", false},
        {std::vector<std::string>{dir + "/anim.gif"}, "只支持加载后缀为png,jpg,jpeg的文件", false},
        {std::vector<std::string>{dir + "/face.JPG", dir + "/anim.gif"}, "", true},
    };
    for (auto& p : picks) {
        const std::size_t toasts = rig.toasts().size();
        const std::size_t dialogs = FilePicker::Shown().size();
        // Queued before the click, so the dialog finds its answer waiting.
        FilePicker::Enqueue(p.answer);
        change->Click();
        // Two steps give the answer time to come back to the panel before the checks.
        rig.app.Step(0.02);
        rig.app.Step(0.02);
        ASSERT_EQ(FilePicker::Shown().size(), dialogs + 1);
        EXPECT_EQ(FilePicker::Shown().back().title, "Load Files and Folders");
        EXPECT_EQ(FilePicker::Shown().back().loadButtonText, "Load");
        // An empty text stands for no toast at all, so the count is compared instead of the last
        // message.
        if (p.toast.empty()) EXPECT_EQ(rig.toasts().size(), toasts);
        else EXPECT_EQ(rig.toasts().back(), p.toast);
        EXPECT_EQ(editor->selectedTexture != nullptr, p.picked);
    }
    EXPECT_EQ(editor->selectedTexture->width(), 8);

    // Run in order against the picture picked above, which must stay selected after each failure
    // or the next click would send nothing. The first case is a normal HTTP reply whose body
    // carries the refusal; the next two cannot be read as a reply. Stopping the server has to come
    // last.
    struct Case {
        std::function<void()> serve;
        std::string toast;
    } cases[] = {
        {[&] { server.On("POST", kUpdate, Reply::Json(R"({"code":403,"message":"图片违规"})")); }, "上传图片失败。原因【图片违规】"},
        {[&] { server.On("POST", kUpdate, Reply::Json(R"({"code":)")); }, "上传图片失败。原因【响应格式异常】"},
        {[&] { server.On("POST", kUpdate, Reply::Text("")); }, "上传图片失败。原因【响应格式异常】"},
        {[&] { server.On("POST", kUpdate, Reply::Status(500)); }, "连接服务器失败。原因：HTTP/1.1 500 Internal Server Error"},
        {[&] { server.Stop(); }, "连接服务器失败。原因：Cannot connect to destination host"},
    };
    for (auto& c : cases) {
        c.serve();
        EXPECT_EQ(UploadAndWait(), c.toast);
    }
}

TEST_F(AvatarEditor, OpeningLoadsTheServersAvatarAndAnotherCharacterDropsThePicture) {
    // The colour and the 4x6 size are not checked; it only has to decode so that the image gets a
    // sprite.
    server.On("POST", kGet, Reply::Bytes(Png(4, 6, {200, 10, 10, 255}), "image/png"));
    Select(5, "/npc/5/a.png");
    Open();
    ASSERT_TRUE(rig.app.RunUntil([&] { return image->sprite != nullptr; }));
    EXPECT_EQ(image->color.a, 1.0f);
    const ReceivedRequest get = server.Last(kGet);
    // Fetching names the character in a form body, unlike the upload, which uses the query string.
    EXPECT_EQ(get.Form().find("npcId")->second, "5");
    EXPECT_EQ(get.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(get.Header("Authori-zation"), "tok-a");

    // Set directly, as though the user had picked a picture and not yet uploaded it.
    editor->selectedTexture = std::make_shared<engine::Texture2D>(2, 2);
    // Reopened for the same character, the picture stays; for another it goes.
    editor->gameObject()->SetActive(false);
    Open();
    EXPECT_NE(editor->selectedTexture, nullptr);
    // The count shows that the request arrived; the short run after it lets the reply be handled,
    // so the next check also covers what the reply does to the picked picture.
    ASSERT_TRUE(rig.app.RunUntil([&] { return server.Count(kGet) == 2; }));
    rig.app.RunFor(0.1);
    EXPECT_NE(editor->selectedTexture, nullptr);
    editor->gameObject()->SetActive(false);
    Select(6, "http://elsewhere/b.png");  // not a server path: nothing is fetched
    Open();
    rig.app.RunFor(0.2);
    EXPECT_EQ(editor->selectedTexture, nullptr);
    // Unchanged from the reopening: the absolute address led to no request.
    EXPECT_EQ(server.Count(kGet), 2);

    // No avatar on the server: the image stays transparent.
    server.On("POST", kGet, Reply::Status(404));
    editor->gameObject()->SetActive(false);
    Select(7, "/npc/7/a.png");
    Open();
    ASSERT_TRUE(rig.app.RunUntil([&] { return server.Count(kGet) == 3; }));
    // The server has counted the request before the editor has handled the 404, hence the extra
    // time.
    rig.app.RunFor(0.2);
    EXPECT_EQ(image->color.a, 0.0f);

    // Without a selected entry an upload says so and sends nothing.
    editor->selectedTexture = std::make_shared<engine::Texture2D>(2, 2);
    // A picture is set just above, so the missing selection is the one thing that stops this
    // upload.
    list->selected = nullptr;
    upload->Click();
    EXPECT_EQ(rig.toasts().back(), "请先选择角色");
    // Time for a wrongly sent request to arrive, so that the zero below means something.
    rig.app.RunFor(0.2);
    EXPECT_EQ(server.Count(kUpdate), 0);
}
