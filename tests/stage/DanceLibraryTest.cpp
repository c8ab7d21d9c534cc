// The server dance library: pages of cards, a dance opened in the detail panel with its zipped
// files resolved into the motion folder, saves, uploads, shares and covers.
#include <filesystem>
#include <functional>

#include "AudioWriter.h"
#include "DanceLibraryRig.h"
#include "VmdWriter.h"
#include "ZipWriter.h"
#include "character/FilePicker.h"
#include "engine/Application.h"
#include "engine/File.h"
#include "engine/ImageConversion.h"
#include "engine/Texture2D.h"
#include "shell/MD5Util.h"

namespace fs = std::filesystem;
using namespace dance_library_test;
using engine::json::Value;

namespace {

// Puts the payload in message and leaves data empty. A reply that carries an object or an array
// passes it as dumped text, so it becomes JSON inside a JSON string.
std::string Envelope(int code, const std::string& message) { return engine::json::Dump(Value{{"code", code}, {"message", message}, {"data", ""}}); }

// Id 7 gives the trigger word "w7". The modelPath argument is itself JSON text naming the motion
// and music addresses, or empty for a dance without files.
Value DanceJson(int id, const std::string& name, const std::string& modelPath = "") {
    return Value{{"id", id}, {"triggerWord", "w" + std::to_string(id)}, {"name", name}, {"detail", "d"}, {"copyright", "c"},
                 {"imagePath", ""}, {"modelPath", modelPath}, {"category", 3}, {"modify", 1}};
}

// Here the payload is a real object under data, unlike in Envelope. limit and total are constants
// whatever the number of dances; the paging tests work with page and totalPage.
std::string Page(int page, int totalPage, const std::vector<Value>& dances) {
    Value list = Value::array();
    for (const auto& d : dances) list.push_back(d);
    return engine::json::Dump(Value{{"code", 200}, {"message", ""},
                                    {"data", {{"page", page}, {"limit", 20}, {"totalPage", totalPage}, {"total", 2}, {"list", list}}}});
}

std::string ZipBytes(const std::vector<testsupport::ZipEntry>& entries) {
    const std::string path = engine::Application::persistentDataPath() + "/made.zip";
    testsupport::WriteZip(path, entries);
    auto bytes = engine::File::ReadAllBytes(path);
    // The archive is needed on disk just long enough to read it back, so no stray zip stays in the
    // data folder that the tests inspect.
    fs::remove(path);
    return std::string(bytes.begin(), bytes.end());
}

// Two keys for the left elbow, at frames 0 and 300. The second rotation (0, 0, 0.5, 0.866) is 60
// degrees about z, as sin 30° is 0.5 and cos 30° is 0.866. At VMD's 30 frames a second the motion
// lasts ten seconds, long enough to be seen playing.
std::string Motion() {
    VmdWriter w;
    w.bones.push_back(VmdWriter::BoneKey("左ひじ", 0));
    w.bones.push_back(VmdWriter::BoneKey("左ひじ", 300, {}, {0, 0, 0.5f, 0.8660254f}));
    return w.Bytes();
}

}  // namespace

// Pages: the list asks for its page with the token, cards follow the page, paging stops at both
// ends and never reaches page 0.
TEST(DanceLibrary, ListPagesAndPaging) {
    Rig rig;
    rig.server.On("GET", Api("/user/dance/list"), [](const ReceivedRequest& r) {
        // The reply follows the requested page: page 1 holds ids 11 and 12 with the first card
        // "A1", page 2 holds 21 and 22 with "A2". The card's text therefore proves which page was
        // asked for.
        const int page = std::stoi(r.Query("page").value_or("1"));
        return Reply::Json(Page(page, 2, {DanceJson(page * 10 + 1, "A" + std::to_string(page)), DanceJson(page * 10 + 2, "B")}));
    });
    rig.list->gameObject()->SetActive(true);
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.cards().size() == 2; }));
    auto first = rig.server.Last(Api("/user/dance/list"));
    EXPECT_EQ(first.queryString, "page=1&limit=20");
    // The header name is spelled with the hyphen; the value is the token Rig stored in the
    // preferences.
    EXPECT_EQ(first.Header("Authori-zation"), "tok");
    EXPECT_EQ(Part<engine::Text>(rig.cards()[0], "AvatarNameBg/Name")->text, "A1");
    EXPECT_EQ(rig.list->_pageInfoText->text, "1/2");
    EXPECT_FALSE(rig.loadingShown());
    // The share toggles stay hidden until sharing mode is on.
    EXPECT_FALSE(Part<engine::Toggle>(rig.cards()[0], "ShareToggle")->gameObject()->activeSelf());

    rig.list->_pageDownButton->Click();
    // Both pages have two cards, so the card count can't tell when the second page has arrived;
    // the page text can.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.list->_pageInfoText->text == "2/2"; }));
    EXPECT_EQ(Part<engine::Text>(rig.cards()[0], "AvatarNameBg/Name")->text, "A2");
    rig.list->_pageDownButton->Click();
    // No frame runs between the click and this check: the limit is tested in the click itself,
    // before any request.
    EXPECT_TRUE(rig.Toasted("已到最后页"));
    EXPECT_EQ(rig.list->_pageNumber, 2);
    // Set by hand, without a reload, to put the panel at the first page. The two refused clicks
    // send nothing, so the count below stays at the first load plus one page down.
    rig.list->_pageNumber = 1;
    rig.list->_pageUpButton->Click();
    EXPECT_TRUE(rig.Toasted("已到最前页"));
    EXPECT_EQ(rig.server.Count(Api("/user/dance/list")), 2);

    // No pages at all: page down keeps page 1.
    rig.list->_pageTotal = 0;
    rig.list->PageDown();
    EXPECT_EQ(rig.list->_pageNumber, 1);
}

// Every failure of the list shows its toast, hides the loading view and keeps the cards.
TEST(DanceLibrary, ListFailures) {
    // An empty toast means that the reason isn't compared, just the fixed beginning of the
    // message.
    struct Case {
        Reply reply;
        std::string toast;
    };
    std::vector<Case> cases;
    cases.push_back({Reply::Drop(), ""});
    cases.push_back({Reply::Status(500), "连接服务器失败。原因：HTTP/1.1 500 Internal Server Error"});
    cases.push_back({Reply::Json("{broken"), "获取动作列表失败"});
    cases.push_back({Reply::Json(Envelope(500, "no")), "获取动作列表失败"});
    // Code 200 isn't enough: without a data member the reply counts as a failed list.
    cases.push_back({Reply::Json(R"({"code":200,"message":""})"), "获取动作列表失败"});
    cases.push_back({Reply::Text(""), "获取动作列表失败"});
    for (auto& c : cases) {
        // A new Rig for each reply, so that toasts and cards from one failure can't satisfy the
        // checks of the next.
        Rig rig;
        rig.server.On("GET", Api("/user/dance/list"), c.reply);
        rig.list->gameObject()->SetActive(true);
        // The loading view is also hidden before the request goes out, so the request count is
        // needed to tell "finished" from "not started".
        ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(Api("/user/dance/list")) == 1 && !rig.loadingShown(); }));
        ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.toasts().empty(); })) << c.toast;
        if (!c.toast.empty()) EXPECT_EQ(rig.toasts().back(), c.toast);
        else EXPECT_TRUE(rig.toasts().back().starts_with("连接服务器失败。原因："));
        EXPECT_TRUE(rig.cards().empty());
        // A failed reply must not be stored as the current page.
        EXPECT_FALSE(rig.list->danceListPage.has_value());
    }
}

// Selecting a card fetches the dance and opens it: both zips (one named by its header, one not)
// are downloaded once, unpacked and loaded into the viewer; a second opening finds the named one
// in the motion folder. Clicking the selected card again sends nothing.
TEST(DanceLibrary, SelectDownloadsUnpacksAndLoads) {
    Rig rig;
    rig.AddCharacter();
    const std::string base = rig.server.BaseUrl();
    // Two addresses packed as JSON text, the form in which a dance's modelPath holds its files.
    const std::string paths = engine::json::Dump(Value{{"npc_dance", base + "/files/abc-walk.vmd.zip"}, {"dance_music", base + "/files/m.zip"}});
    rig.server.On("GET", Api("/user/dance/list"), Reply::Json(Page(1, 1, {DanceJson(7, "Walk", paths)})));
    // The dance comes back as text in message, so this modelPath is JSON within JSON within JSON.
    rig.server.On("POST", Api("/user/dance/getinfo"), Reply::Json(Envelope(200, engine::json::Dump(DanceJson(7, "Walk", paths)))));
    const auto tone = EncodeToneWav(1.0);
    rig.server.On("GET", "/files/abc-walk.vmd.zip",
                  Reply::Bytes(ZipBytes({{"walk.vmd", Motion()}})).Header("Content-Disposition", "attachment; filename=\"abc-walk.vmd.zip\""));
    // Sent without a Content-Disposition header, which makes the download take the default name
    // and unpack into "output", although the address ends in "m.zip".
    rig.server.On("GET", "/files/m.zip", Reply::Bytes(ZipBytes({{"song.wav", std::string(tone.begin(), tone.end())}})));
    rig.list->gameObject()->SetActive(true);
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.cards().size() == 1; }));
    Part<engine::Button>(rig.cards()[0], "AvatarBg")->Click();
    // The wait is on the music path; the checks below then expect the motion to have been resolved
    // as well.
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.viewer->musicPath.empty(); }, 10));
    EXPECT_EQ(rig.server.Last(Api("/user/dance/getinfo")).body, R"({"id":7})");
    const std::string motionDir = GlobalNPCScript::GetMotionDir();
    // The folder is the header's file name without ".zip", and the file inside keeps its name from
    // the archive: "abc-walk.vmd.zip" holding "walk.vmd" gives "abc-walk.vmd/walk.vmd".
    EXPECT_EQ(rig.viewer->motionPath, motionDir + "/abc-walk.vmd/walk.vmd");
    EXPECT_EQ(rig.viewer->musicPath, motionDir + "/output/song.wav");
    EXPECT_EQ(rig.detail->danceModelPathText->text, "walk.vmd");
    EXPECT_EQ(rig.server.Count("/files/abc-walk.vmd.zip"), 1);
    EXPECT_EQ(rig.server.Count("/files/m.zip"), 1);
    // The token belongs to the API calls; a file address taken from a dance's data must not
    // receive it.
    EXPECT_FALSE(rig.server.Last("/files/m.zip").Header("Authori-zation").has_value());
    EXPECT_TRUE(rig.detail->gameObject()->activeSelf());
    EXPECT_FALSE(rig.loadingShown());
    EXPECT_TRUE(rig.Toasted("同步云端模型成功"));
    EXPECT_EQ(Part<engine::InputField>(rig.detail->gameObject(), "Name")->text(), "Walk");
    EXPECT_TRUE(rig.cards()[0]->GetComponent<CardOutline>()->enabled());

    Part<engine::Button>(rig.cards()[0], "AvatarNameBg")->Click();
    // Gives an unwanted second request time to reach the server, since a count taken at once would
    // pass regardless.
    rig.app.RunFor(0.3);
    EXPECT_EQ(rig.server.Count(Api("/user/dance/getinfo")), 1);

    // Opened again: the named zip is in the motion folder, the unnamed one is fetched again.
    rig.detail->gameObject()->SetActive(false);
    rig.detail->gameObject()->SetActive(true);
    // The count reaches 2 when the request arrives, before its files are unpacked, so the end of
    // the refresh is awaited too.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count("/files/m.zip") == 2 && !rig.detail->refreshing(); }, 10));
    EXPECT_EQ(rig.server.Count("/files/abc-walk.vmd.zip"), 1);

    // The loaded dance plays.
    rig.viewer->MotionPlayOrStopAsync();
    EXPECT_TRUE(rig.app.RunUntil([&] { return rig.viewer->isMotionPlaying && rig.viewer->vmdPlayer->IsPlaying; }, 10));
}

// Downloads that must not land: a hostile archive writes nothing outside its folder, a name that
// is no file name or no zip is refused, and a failed transfer says so; each ends with the loading
// view hidden and the viewer given no file.
TEST(DanceLibrary, HostileAndBrokenDownloads) {
    struct Case {
        std::string disposition;
        std::vector<testsupport::ZipEntry> entries;
        bool drop;
        std::string toast;
    };
    // The two unnamed archives leave no usable file in their folder and end in the missing-file
    // toast. The name with "../../../" is cut to its last part, so that download succeeds. ".zip"
    // and ".." leave no name to save under, "a.txt" is no zip, and the dropped transfer is checked
    // by the beginning of its toast. The content "x" is no real motion; that is enough because the
    // viewer's path is checked, not playback.
    const std::vector<Case> cases = {
        {"", {{"../evil.vmd", "x"}}, false, "同步云端模型失败：目标文件不存在"},
        {"", {{"link.vmd", "/etc/passwd", false, true}}, false, "同步云端模型失败：目标文件不存在"},
        {"attachment; filename=\"../../../x-a.vmd.zip\"", {{"a.vmd", "x"}}, false, "同步云端模型成功"},
        {"attachment; filename=.zip", {{"a.vmd", "x"}}, false, "同步云端模型失败。原因：无法保存模型到本地"},
        {"attachment; filename=\"..\"", {{"a.vmd", "x"}}, false, "同步云端模型失败。原因：无法保存模型到本地"},
        {"attachment; filename=a.txt", {{"a.vmd", "x"}}, false, "同步云端模型格式异常"},
        {"", {}, true, ""},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.AddCharacter();
        Reply reply = c.drop ? Reply::Drop() : Reply::Bytes(ZipBytes(c.entries));
        if (!c.disposition.empty()) reply.Header("Content-Disposition", c.disposition);
        rig.server.On("GET", "/f/q-a.vmd.zip", reply);
        const std::string paths = engine::json::Dump(Value{{"npc_dance", rig.server.BaseUrl() + "/f/q-a.vmd.zip"}, {"dance_music", ""}});
        // Handed straight to the panel, so neither the list nor getinfo takes part and the
        // download is the one thing that can fail.
        UserDance dance;
        dance.id = 1;
        dance.modelPath = paths;
        rig.detail->gameObject()->SetActive(true);
        rig.detail->SetDanceData(dance);
        // refreshing() ends on success and on failure alike, which makes it the common point to
        // wait for.
        ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.detail->refreshing(); }, 10)) << c.toast;
        EXPECT_FALSE(rig.loadingShown());
        if (c.toast.empty()) EXPECT_TRUE(rig.toasts().back().starts_with("同步云端模型失败。原因：")) << rig.toasts().back();
        else EXPECT_TRUE(rig.Toasted(c.toast)) << c.toast;
        const std::string root = engine::Application::persistentDataPath();
        // Both names are looked for directly in the data folder, where a name followed upwards out
        // of its target folder could land.
        EXPECT_FALSE(fs::exists(root + "/evil.vmd"));
        EXPECT_FALSE(fs::exists(root + "/x-a.vmd.zip"));
        // Compares two conditions: the viewer's path must be empty exactly when the expected toast
        // isn't the success one. For the "../../../x-a.vmd.zip" row both sides are false, for the
        // others both are true.
        EXPECT_EQ(rig.viewer->motionPath.empty(), c.toast != "同步云端模型成功") << c.toast;
    }
}

// Two downloads without a name both become "output.zip"; the second one's folder holds only its
// own files.
TEST(DanceLibrary, UnnamedDownloadsDoNotMix) {
    Rig rig;
    rig.server.On("GET", "/f/one.zip", Reply::Bytes(ZipBytes({{"a.vmd", "1"}})));
    rig.server.On("GET", "/f/two.zip", Reply::Bytes(ZipBytes({{"b.vmd", "2"}})));
    // The callbacks append here, so the size tells how many resolutions have ended. An entry
    // without a value means no file was obtained.
    std::vector<std::optional<std::string>> got;
    rig.detail->gameObject()->SetActive(true);
    rig.detail->ProcessModelPath(rig.server.BaseUrl() + "/f/one.zip", [&](const std::optional<std::string>& p) { got.push_back(p); });
    ASSERT_TRUE(rig.app.RunUntil([&] { return got.size() == 1; }));
    // Calls the download step directly; its callback delivers the path of the unpacked file in the
    // same form.
    rig.detail->DownloadUrl(rig.server.BaseUrl() + "/f/two.zip", [&](const std::optional<std::string>& p) { got.push_back(p); });
    ASSERT_TRUE(rig.app.RunUntil([&] { return got.size() == 2; }));
    ASSERT_TRUE(got[1].has_value());
    EXPECT_TRUE(got[1]->ends_with("/output/b.vmd"));
    // Both archives use the same "output" folder, so the first one's "a.vmd" must be cleared
    // before the second is unpacked, or an old file could be taken for the new dance's.
    EXPECT_FALSE(fs::exists(fs::path(*got[1]).parent_path() / "a.vmd"));
    // Not an address: no request, no file.
    rig.detail->ProcessModelPath("ftp://x/a-b.zip", [&](const std::optional<std::string>& p) { got.push_back(p); });
    ASSERT_TRUE(rig.app.RunUntil([&] { return got.size() == 3; }));
    EXPECT_FALSE(got[2].has_value());
}

// A dance without a readable modelPath clears both paths and gives the viewer nothing; a "0" path
// from the viewer clears too.
TEST(DanceLibrary, NoModelPathClears) {
    Rig rig;
    // Both paths start with a value, so that clearing them can be seen.
    rig.detail->updateNpcDanceModelPath("/x/m.vmd");
    rig.viewer->motionPath = "old.vmd";
    for (const char* modelPath : {"", "not json", "{broken"}) {
        UserDance dance;
        dance.modelPath = modelPath;
        rig.detail->SetDanceData(dance);
        // No frame runs after SetDanceData: unreadable input is settled within the call, and the
        // viewer is cleared along with the panel.
        EXPECT_EQ(rig.detail->danceModelPath, "");
        EXPECT_EQ(rig.detail->danceModelPathText->text, "");
        EXPECT_EQ(rig.viewer->motionPath, "");
        EXPECT_EQ(rig.viewer->musicPath, "");
    }
    rig.detail->updateDanceMusicPath("/a/b.mp3");
    // The label shows the file name alone, while the path field keeps the full path.
    EXPECT_EQ(rig.detail->danceMusicPathText->text, "b.mp3");
    rig.detail->updateDanceMusicPath("0");
    EXPECT_EQ(rig.detail->danceMusicPath, "");
}

// Saving sends the edited texts with the other members as held and reloads the list; without a
// current character nothing is sent and the dialog stays.
TEST(DanceLibrary, SaveSendsTheEditedDance) {
    Rig rig;
    rig.server.On("POST", Api("/user/dance/update"), Reply::Json(R"({"code":200,"message":"修改成功","data":""})"));
    rig.server.On("GET", Api("/user/dance/list"), Reply::Json(Page(1, 1, {})));
    rig.list->gameObject()->SetActive(true);
    // The page is empty, so there is no card to wait for; the request count and the hidden loading
    // view show that the first load is over.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(Api("/user/dance/list")) == 1 && !rig.loadingShown(); }));
    rig.detail->gameObject()->SetActive(true);
    auto held = engine::json::Read<UserDance>(engine::json::Dump(DanceJson(5, "Old")));
    rig.detail->SetDanceData(*held);
    rig.app.Step(1.0 / 60);
    Part<engine::InputField>(rig.detail->gameObject(), "Name")->Type("新名字");
    Part<engine::InputField>(rig.detail->gameObject(), "Word")->Type("跳");
    rig.detail->SaveButton->GetComponent<engine::Button>()->Click();
    ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->messageText->text, "确认是否修改信息？");
    rig.Confirm();
    // Nothing is expected to happen, so the test lets time pass in which a request could have
    // arrived.
    rig.app.RunFor(0.2);
    EXPECT_EQ(rig.server.Count(Api("/user/dance/update")), 0);
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());

    // The dialog is still open, so the second confirmation repeats the same save, now with a
    // character.
    rig.AddCharacter();
    rig.Confirm();
    ASSERT_TRUE(rig.WaitToast("修改成功"));
    auto body = rig.server.Last(Api("/user/dance/update")).Json();
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["id"], 5);
    EXPECT_EQ((*body)["name"], "新名字");
    EXPECT_EQ((*body)["triggerWord"], "跳");
    EXPECT_EQ((*body)["copyright"], "c");
    EXPECT_EQ((*body)["category"], 3);
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    // The second list request is the reload after the save; the first came from opening the panel.
    EXPECT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(Api("/user/dance/list")) == 2; }));
}

// The upload zips the picked motion's and music's folders and posts each with its hash and mark;
// a path outside the motion folder is refused.
TEST(DanceLibrary, UploadPostsTwoZips) {
    Rig rig;
    rig.AddCharacter();
    rig.server.On("POST", Api("/user/dance/model/upload"), Reply::Json(Envelope(200, "ok")));
    // This folder lies outside the motion folder. The upload refuses such a path at the end of the
    // test, while the same file picked through the viewer is accepted.
    const std::string in = engine::Application::persistentDataPath() + "/in";
    fs::create_directories(in);
    engine::File::WriteAllBytes(in + "/m.vmd", std::vector<std::uint8_t>{1, 2, 3});
    engine::File::WriteAllBytes(in + "/s.wav", EncodeToneWav(0.2));
    // The picker takes its answer from a queue, so the choice has to be queued before the click
    // that opens it.
    FilePicker::Enqueue(std::vector<std::string>{in + "/m.vmd"});
    rig.viewer->OnOpenMotionClicked();
    FilePicker::Enqueue(std::vector<std::string>{in + "/s.wav"});
    rig.app.Step(1.0 / 60);
    rig.viewer->OnOpenMotionMusicClicked();
    // The viewer passes the picked paths on to the detail panel; both must have arrived before the
    // upload starts.
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.detail->danceMusicPath.empty() && !rig.detail->danceModelPath.empty(); }));
    UserDance dance;
    dance.id = 9;
    rig.detail->gameObject()->SetActive(true);
    // Assigned directly, because SetDanceData with an empty modelPath would clear the two paths
    // just picked.
    rig.detail->_userDance = dance;
    rig.detail->UploadModelClick();
    EXPECT_EQ(rig.dialog->messageText->text, "是否上传该动作?");
    rig.Confirm();
    // Two requests may have arrived while the last reply is still open, so the hidden loading view
    // is awaited as well.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(Api("/user/dance/model/upload")) == 2 && !rig.loadingShown(); }));
    auto requests = rig.server.Requests(Api("/user/dance/model/upload"));
    // The order is fixed: the motion goes first, the music second.
    EXPECT_EQ(requests[0].Query("mark"), "npc_dance");
    EXPECT_EQ(requests[1].Query("mark"), "dance_music");
    for (const auto& r : requests) {
        EXPECT_EQ(r.Query("id"), "9");
        const auto* file = r.Part("file");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->contentType, "application/octet-stream");
        // The hash is computed again from the bytes the server received, so it has to describe the
        // zip as sent and not the picked file.
        EXPECT_EQ(r.Query("hash"), MD5Util::GetByteArrayMD5(std::span(reinterpret_cast<const std::uint8_t*>(file->data.data()), file->data.size())));
        EXPECT_TRUE(file->filename.ends_with(".zip"));
    }
    // The archive is named after the folder that holds the motion: ".../x/m.vmd" is sent as
    // "x.zip".
    EXPECT_EQ(requests[0].Part("file")->filename, fs::path(rig.detail->danceModelPath).parent_path().filename().string() + ".zip");
    EXPECT_TRUE(rig.Toasted("上传成功"));
    // The zip is written beside that folder for the upload and has to be gone afterwards.
    EXPECT_FALSE(fs::exists(fs::path(rig.detail->danceModelPath).parent_path().string() + ".zip"));

    // A path outside the motion folder, or none: nothing is posted.
    rig.detail->updateNpcDanceModelPath(in + "/m.vmd");
    rig.detail->updateDanceMusicPath("");
    rig.detail->confirmUpload();
    rig.app.RunFor(0.5);
    EXPECT_EQ(rig.server.Count(Api("/user/dance/model/upload")), 2);
    EXPECT_TRUE(rig.Toasted("上传失败: 文件不在动作目录中"));
    EXPECT_FALSE(rig.loadingShown());
    // The path is refused before packing, so no archive appears beside the outside folder either.
    EXPECT_FALSE(fs::exists(in + ".zip"));
    rig.detail->_userDance.reset();
    rig.detail->confirmUpload();
    EXPECT_TRUE(rig.Toasted("上传失败，当前动作信息不存在"));
}

// A new dance: the dialog, the empty body, the reply's message whatever its code, page 1 reloaded.
TEST(DanceLibrary, AddAnEmptyDance) {
    Rig rig;
    // The reply names page 2 of 3, so the later check for page=1 shows that the reload doesn't
    // follow the page last reported.
    rig.server.On("GET", Api("/user/dance/list"), Reply::Json(Page(2, 3, {DanceJson(1, "A")})));
    rig.server.On("POST", Api("/user/dance/add"), Reply::Json(Envelope(200, "添加成功")));
    rig.list->gameObject()->SetActive(true);
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.cards().size() == 1; }));
    rig.list->_addButton->Click();
    EXPECT_EQ(rig.dialog->messageText->text, "确认添加新的动作吗？");
    rig.Confirm();
    ASSERT_TRUE(rig.WaitToast("添加成功"));
    // The body is compared as text, so the order of the members counts as well as their empty
    // values.
    EXPECT_EQ(rig.server.Last(Api("/user/dance/add")).body, R"({"name":"","triggerWord":"","detail":""})");
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(Api("/user/dance/list")) == 2; }));
    EXPECT_EQ(rig.server.Last(Api("/user/dance/list")).Query("page"), "1");
}

// A share from marked cards: the count in the dialog, none marked keeps the dialog, the body,
// the code dialog; a claim by code is escaped and reloads the library.
TEST(DanceLibrary, ShareAndClaim) {
    Rig rig;
    rig.server.On("GET", Api("/user/dance/list"), Reply::Json(Page(1, 1, {DanceJson(1, "A"), DanceJson(2, "B"), DanceJson(3, "C")})));
    rig.server.On("POST", Api("/user/share/create"), Reply::Json(Envelope(200, "CODE42")));
    rig.server.On("GET", Api("/user/share/get"), Reply::Json(Envelope(200, "")));
    rig.list->gameObject()->SetActive(true);
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.cards().size() == 3; }));
    // One click turns on sharing mode and opens the dialog; the cards are marked while it stays
    // open.
    rig.list->_shareButton->Click();
    EXPECT_TRUE(rig.list->isNpcSharingMode);
    // Confirming with nothing marked must leave the dialog and the mode as they are, since the
    // marks made next belong to the same share.
    rig.Confirm();
    EXPECT_TRUE(rig.Toasted("无法分享，分享数量异常"));
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    // Marks the first and third card, ids 1 and 3, which are the ids expected in the body below.
    // The dialog's count follows the toggles.
    Part<engine::Toggle>(rig.cards()[0], "ShareToggle")->Click();
    Part<engine::Toggle>(rig.cards()[2], "ShareToggle")->Click();
    EXPECT_EQ(rig.dialog->messageText->text, "选中需要分享的选项后点击确认\n已选中 2 个");
    // The dialog's code field serves here as the input for the share's name.
    rig.dialog->codeInputField->GetComponent<engine::InputField>()->Type("我的舞");
    rig.Confirm();
    ASSERT_TRUE(rig.WaitToast("分享成功"));
    EXPECT_EQ(rig.server.Last(Api("/user/share/create")).body, R"({"name":"我的舞","type":0,"ids":[1,3]})");
    EXPECT_FALSE(rig.list->isNpcSharingMode);
    // The same dialog is reused for the result, with the code taken from the reply's message.
    // Confirm now copies the code, and Cancel closes the dialog.
    EXPECT_EQ(rig.dialog->messageText->text, "分享码：CODE42\n（按确定复制到粘贴板，按取消关闭面板）");
    rig.Confirm();
    EXPECT_TRUE(rig.Toasted("分享码复制到粘贴板"));
    rig.Cancel();

    rig.list->_shareGetButton->Click();
    rig.dialog->codeInputField->GetComponent<engine::InputField>()->Type("码 1");
    rig.Confirm();
    ASSERT_TRUE(rig.WaitToast("领取成功"));
    // The code is escaped as UTF-8 bytes: "码" becomes %E7%A0%81, the space becomes %20 and not
    // "+", and "1" stays as it is.
    EXPECT_EQ(rig.server.Last(Api("/user/share/get")).queryString, "code=%E7%A0%81%201");
    EXPECT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(Api("/user/dance/list")) == 2; }));
}

// Own shares: rows from the bare array, the public switch with its dialog (cancel puts it back,
// confirm sends the share's name), and failures.
TEST(DanceLibrary, OwnSharesAndTheirSwitch) {
    Rig rig;
    // visible 10 stands for a public share and 1 for one that isn't, so the first row's switch
    // must start on and the second's off.
    const std::string shares = engine::json::Dump(Value::array({Value{{"id", 4}, {"name", "甲"}, {"shareCode", "C4"}, {"visible", 10}},
                                                                Value{{"id", 5}, {"name", "乙"}, {"shareCode", "C5"}, {"visible", 1}}}));
    rig.server.On("GET", Api("/user/share/my/list"), Reply::Json(Envelope(200, shares)));
    rig.server.On("POST", Api("/user/share/my/update"),
                  Reply::Json(Envelope(200, engine::json::Dump(Value{{"id", 5}, {"name", "乙"}, {"visible", 10}}))));
    rig.mine->gameObject()->SetActive(true);
    // Three children are the hidden template and two rows, so child 1 is the first share and child
    // 2 the second.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.mine->layoutGroup->transform()->childCount() == 3; }));
    EXPECT_EQ(rig.server.Last(Api("/user/share/my/list")).queryString, "type=0");
    auto* row2 = rig.mine->layoutGroup->transform()->GetChild(2)->gameObject();
    EXPECT_EQ(Part<engine::Text>(row2, "Index")->text, "2");
    EXPECT_EQ(Part<engine::Text>(row2, "ShareCode")->text, "C5");
    EXPECT_TRUE(Part<engine::Toggle>(rig.mine->layoutGroup->transform()->GetChild(1)->gameObject(), "PublicToggle")->isOn());
    auto* toggle = Part<engine::Toggle>(row2, "PublicToggle");
    EXPECT_FALSE(toggle->isOn());
    toggle->Click();
    // The click has already flipped the switch, and the question names the new state. That is why
    // Cancel has to flip it back.
    EXPECT_EQ(rig.dialog->messageText->text, "是否将该分享的公开状态设置为：打开");
    rig.Cancel();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(rig.server.Count(Api("/user/share/my/update")), 0);
    toggle->Click();
    rig.Confirm();
    ASSERT_TRUE(rig.WaitToast("更新成功"));
    // 10 is the value for "on". The name is sent with it although the switch alone has changed.
    EXPECT_EQ(rig.server.Last(Api("/user/share/my/update")).body, R"({"id":5,"name":"乙","visible":10})");
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    EXPECT_FALSE(rig.loadingShown());

    // A list reply that is no array: the failure toast, the rows stay.
    rig.server.On("GET", Api("/user/share/my/list"), Reply::Json(Envelope(200, "not an array")));
    rig.mine->gameObject()->SetActive(false);
    rig.mine->gameObject()->SetActive(true);
    ASSERT_TRUE(rig.WaitToast("获取列表失败"));
    // Old rows may be removed only once the new list has been read, so the template and both rows
    // are still there.
    EXPECT_EQ(rig.mine->layoutGroup->transform()->childCount(), 3);
}

// Public shares: a page of rows whose claim button claims through the library and reloads it.
TEST(DanceLibrary, PublicSharesClaim) {
    Rig rig;
    // The reply below pairs this one share with a totalPage of 0, so the row must appear although
    // the page text reads "1/0", and page down must stay on page 1.
    Value list = Value::array({Value{{"id", 8}, {"name", "公开"}, {"shareCode", "P8"}, {"visible", 10}}});
    rig.server.On("GET", Api("/user/share/pub/list"),
                  Reply::Json(engine::json::Dump(Value{{"code", 200}, {"message", ""},
                                                       {"data", {{"page", 1}, {"limit", 10}, {"totalPage", 0}, {"total", 1}, {"list", list}}}})));
    rig.server.On("GET", Api("/user/share/get"), Reply::Json(Envelope(200, "")));
    rig.server.On("GET", Api("/user/dance/list"), Reply::Json(Page(1, 1, {})));
    rig.list->gameObject()->SetActive(true);
    rig.pub->gameObject()->SetActive(true);
    // The hidden template and one row.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.pub->layoutGroup->transform()->childCount() == 2; }));
    EXPECT_EQ(rig.server.Last(Api("/user/share/pub/list")).queryString, "page=1&limit=10&type=0");
    EXPECT_EQ(rig.pub->_pageInfoText->text, "1/0");
    rig.pub->PageDown();
    EXPECT_EQ(rig.pub->_pageNumber, 1);
    auto* row = rig.pub->layoutGroup->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(Part<engine::Text>(row, "Name")->text, "公开");
    Part<engine::Button>(row, "GetButton")->Click();
    EXPECT_EQ(rig.dialog->messageText->text, "是否一键领取：\nP8");
    // Taken just before confirming, so the reload is measured as one more than the requests that
    // came before.
    const int lists = rig.server.Count(Api("/user/dance/list"));
    rig.Confirm();
    ASSERT_TRUE(rig.WaitToast("领取成功"));
    EXPECT_EQ(rig.server.Last(Api("/user/share/get")).Query("code"), "P8");
    EXPECT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(Api("/user/dance/list")) == lists + 1; }));
}

// Covers: the selected card's dance, a picked picture (an upper-case ".JPEG" too) uploaded as
// "<md5>.jpg" of type "image/jpg"; without a pick nothing happens, without a dance "数据异常".
TEST(DanceLibrary, CoverPickAndUpload) {
    Rig rig;
    rig.server.On("GET", Api("/user/dance/list"), Reply::Json(Page(1, 1, {DanceJson(6, "A")})));
    rig.server.On("POST", Api("/user/dance/getinfo"), Reply::Json(Envelope(200, engine::json::Dump(DanceJson(6, "A")))));
    rig.server.On("POST", Api("/user/dance/image/upload"), Reply::Json(Envelope(200, "")));
    rig.cover->gameObject()->SetActive(true);
    // No card has been selected yet, so there is no dance to attach a picture to and the click
    // fails at once.
    rig.cover->OnUploadClick();
    EXPECT_TRUE(rig.Toasted("数据异常"));
    // The panel takes over the selected dance when it is switched on, so it must be off while the
    // card is chosen.
    rig.cover->gameObject()->SetActive(false);

    rig.list->gameObject()->SetActive(true);
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.cards().size() == 1; }));
    Part<engine::Button>(rig.cards()[0], "AvatarBg")->Click();
    rig.cover->gameObject()->SetActive(true);
    // No frame runs between the click on the card and this check, so the dance must be known
    // without waiting for the getinfo reply.
    ASSERT_TRUE(rig.cover->_userDance.has_value());
    rig.cover->OnUploadClick();
    // A dance but no picture: time passes so that a wrongly sent upload would be counted.
    rig.app.RunFor(0.2);
    EXPECT_EQ(rig.server.Count(Api("/user/dance/image/upload")), 0);

    engine::Texture2D picture(4, 4);
    // The upper-case ending checks that the extension is compared without regard to case.
    const std::string file = engine::Application::persistentDataPath() + "/cover.JPEG";
    engine::File::WriteAllBytes(file, engine::ImageConversion::EncodeToJPG(picture));
    FilePicker::Enqueue(std::vector<std::string>{file});
    rig.cover->OnChangeClick();
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.cover->selectedTexture != nullptr; }));
    EXPECT_NE(rig.cover->avatarImage->sprite, nullptr);
    rig.cover->OnUploadClick();
    ASSERT_TRUE(rig.WaitToast("上传图片成功"));
    auto r = rig.server.Last(Api("/user/dance/image/upload"));
    EXPECT_EQ(r.Query("id"), "6");
    const auto* part = r.Part("file");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->contentType, "image/jpg");
    // The name is derived from the bytes received, so "cover.JPEG" doesn't survive into the
    // upload: the file is called by its MD5 with a lower-case ".jpg".
    EXPECT_EQ(part->filename, MD5Util::GetByteArrayMD5(std::span(reinterpret_cast<const std::uint8_t*>(part->data.data()), part->data.size())) + ".jpg");

    FilePicker::Enqueue(std::vector<std::string>{engine::Application::persistentDataPath() + "/x.gif"});
    // The file does exist, so the refusal comes from its extension and not from a failed read.
    engine::File::WriteAllText(engine::Application::persistentDataPath() + "/x.gif", "g");
    rig.cover->PickImage();
    EXPECT_TRUE(rig.WaitToast("只支持加载后缀为png,jpg,jpeg的文件"));
}

// Every request of the library, its detail, shares and cover: down, 500, broken JSON, another code
// or an empty body each end in their toast with the loading view hidden, and the panel works on.
TEST(DanceLibrary, EveryRequestFailsWithItsToast) {
    // One request and how to trigger it. The five bad replies used below fall into three groups,
    // and each group has its own expected toast.
    struct Action {
        const char* name;
        const char* method;
        std::string path;
        std::function<void(Rig&)> start;
        std::string unreadable;  // the toast of a broken or empty reply
        std::string otherCode;   // the toast of code 500 with message "no"
        std::string down;        // the toast's beginning when the server is down
    };
    // Waits for the one card of the prepared list page, which the info and share actions need to
    // click on.
    auto openDance = [](Rig& rig) {
        rig.list->gameObject()->SetActive(true);
        rig.app.RunUntil([&] { return rig.cards().size() == 1; });
    };
    // Meets the conditions that would stop a save or an upload before it is sent: a current
    // character, a dance, and existing files inside the motion folder. One small file serves as
    // both motion and music.
    auto detailWith = [](Rig& rig) {
        rig.AddCharacter();
        rig.detail->gameObject()->SetActive(true);
        UserDance d;
        d.id = 3;
        rig.detail->_userDance = d;
        const std::string dir = GlobalNPCScript::GetMotionDir() + "/abc-m.vmd";
        fs::create_directories(dir);
        engine::File::WriteAllText(dir + "/m.vmd", "x");
        rig.detail->updateNpcDanceModelPath(dir + "/m.vmd");
        rig.detail->updateDanceMusicPath(dir + "/m.vmd");
    };
    const std::string down = "连接服务器失败。原因：";
    std::vector<Action> actions = {
        {"info", "POST", Api("/user/dance/getinfo"),
         [&](Rig& rig) {
             openDance(rig);
             Part<engine::Button>(rig.cards()[0], "AvatarBg")->Click();
         },
         "获取信息失败", "获取信息失败", down},
        {"add", "POST", Api("/user/dance/add"), [&](Rig& rig) {
             openDance(rig);
             // Called without its dialog. A broken reply reuses the server-down prefix here, while
             // another code shows the reply's message alone.
             rig.list->RequestUserDanceAdd();
         }, down + "Unreadable reply", "no", down},
        {"share", "POST", Api("/user/share/create"),
         [&](Rig& rig) {
             openDance(rig);
             rig.list->ShareBtnOnClick();
             // Without a marked card the share would be refused for its count and no request would
             // go out.
             Part<engine::Toggle>(rig.cards()[0], "ShareToggle")->Click();
             rig.list->ShareBtnOnClickConfirm();
         },
         "分享失败", "分享失败", down},
        {"claim", "GET", Api("/user/share/get"), [&](Rig& rig) {
             openDance(rig);
             rig.list->RequestUserShareGet("c");
         }, "领取失败", "领取失败", down},
        {"mine", "GET", Api("/user/share/my/list"), [](Rig& rig) { rig.mine->gameObject()->SetActive(true); }, "获取列表失败",
         "获取列表失败", down},
        {"visible", "POST", Api("/user/share/my/update"),
         [](Rig& rig) {
             rig.mine->gameObject()->SetActive(true);
             auto* p = rig.mine->gameObject()->AddComponent<UserShareProperty>();
             // The last argument is null, so the failure has to be handled without the object
             // usually passed there.
             rig.mine->RequestUserShareUpdate(p, 10, nullptr);
         },
         "更新失败", "更新失败", down},
        {"public", "GET", Api("/user/share/pub/list"), [](Rig& rig) { rig.pub->gameObject()->SetActive(true); }, "获取列表失败",
         "获取列表失败", down},
        {"save", "POST", Api("/user/dance/update"),
         [&](Rig& rig) {
             detailWith(rig);
             rig.detail->PostDataUpdate();
         },
         "错误：Unreadable reply", "no", "错误："},
        {"upload", "POST", Api("/user/dance/model/upload"),
         [&](Rig& rig) {
             detailWith(rig);
             // Skips the question dialog and starts the upload directly.
             rig.detail->confirmUpload();
         },
         "上传失败。原因：Unreadable reply", "上传失败。原因：no", "上传失败: "},
        {"cover", "POST", Api("/user/dance/image/upload"),
         [](Rig& rig) {
             rig.cover->gameObject()->SetActive(true);
             UserDance d;
             d.id = 2;
             rig.cover->_userDance = d;
             // Dance and texture are set by hand, so the upload can run without a selected card or
             // a picked file.
             rig.cover->selectedTexture = std::make_shared<engine::Texture2D>(2, 2);
             rig.cover->OnUploadClick();
         },
         "上传图片失败。原因【Unreadable reply】", "上传图片失败。原因【no】", down},
    };
    for (const auto& a : actions) {
        for (int kind = 0; kind < 5; ++kind) {
            // Each pairing of action and reply gets its own Rig, so a toast from an earlier round
            // can't count for this one.
            Rig rig;
            // The list itself answers properly; the actions fail on other paths, so opening the
            // panel isn't what goes wrong.
            rig.server.On("GET", Api("/user/dance/list"), Reply::Json(Page(1, 1, {DanceJson(1, "A")})));
            Reply replies[] = {Reply::Drop(), Reply::Status(500), Reply::Json("{broken"), Reply::Json(Envelope(500, "no")), Reply::Text("")};
            rig.server.On(a.method, a.path, replies[kind]);
            a.start(rig);
            // Kinds 0 and 1 are a dropped connection and status 500, 2 and 4 an unreadable and an
            // empty body, 3 the code 500 in a proper envelope. For "save", kind 1 expects a toast
            // beginning with "错误：", kind 3 exactly "no", kind 4 exactly "错误：Unreadable reply".
            const std::string expected = kind < 2 ? a.down : kind == 3 ? a.otherCode : a.unreadable;
            const bool prefix = kind < 2;
            auto seen = [&] {
                for (const auto& t : rig.toasts())
                    if (prefix ? t.starts_with(expected) : t == expected) return true;
                return false;
            };
            // At least one request, not exactly one, because an upload consists of more than one
            // post.
            EXPECT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(a.path) >= 1 && seen(); }, 5)) << a.name << " " << kind;
            // The toast may appear before the loading view is hidden, so a little time passes
            // before that check.
            rig.app.RunFor(0.1);
            EXPECT_FALSE(rig.loadingShown()) << a.name << " " << kind;
        }
    }
}

// Another dance handed over while one resolves replaces that resolution: the viewer ends with the
// new dance's files.
TEST(DanceLibrary, ANewDanceReplacesTheResolutionUnderWay) {
    Rig rig;
    rig.AddCharacter();
    // The reply is held back for a second, so the second dance is handed over while this download
    // is still under way.
    rig.server.On("GET", "/f/a-slow.vmd.zip", Reply::Bytes(ZipBytes({{"slow.vmd", Motion()}})).Delay(1.0));
    rig.server.On("GET", "/f/b-fast.vmd.zip", Reply::Bytes(ZipBytes({{"fast.vmd", Motion()}})));
    auto dance = [&](int id, const std::string& file) {
        UserDance d;
        d.id = id;
        d.modelPath = engine::json::Dump(Value{{"npc_dance", rig.server.BaseUrl() + "/f/" + file}, {"dance_music", ""}});
        return d;
    };
    rig.detail->gameObject()->SetActive(true);
    rig.detail->SetDanceData(dance(1, "a-slow.vmd.zip"));
    rig.detail->refreshPanel();  // the same dance again: still one resolution
    // The first download must really have reached the server; replacing it earlier would test a
    // request that was never sent.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count("/f/a-slow.vmd.zip") == 1; }));
    rig.detail->SetDanceData(dance(2, "b-fast.vmd.zip"));
    ASSERT_TRUE(rig.app.RunUntil([&] { return !rig.detail->refreshing(); }, 10));
    // Longer than the one-second delay, so the first reply has had time to arrive and would
    // overwrite the viewer's path if its resolution were still alive.
    rig.app.RunFor(1.5);
    // The address has a usable name, but the reply has no Content-Disposition header, so the file
    // is unpacked under "output".
    EXPECT_TRUE(rig.viewer->motionPath.ends_with("/output/fast.vmd")) << rig.viewer->motionPath;
    // Still one request: refreshPanel with the same dance joined the running resolution and didn't
    // start another download.
    EXPECT_EQ(rig.server.Count("/f/a-slow.vmd.zip"), 1);
    EXPECT_FALSE(rig.loadingShown());
}
