// The model upload and reset panel: the upload button's state, the archive of a cached PMX model
// and its request, a VRM upload, the reset of the character that was current, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "FakeBackend.h"
#include "ModelFixtures.h"
#include "ViewerRig.h"
#include "character/LoadVRMPanelScript.h"
#include "engine/File.h"
#include "engine/PlayerPrefs.h"
#include "shell/FileOperaUtil.h"
#include "shell/GlobalConstants.h"
#include "shell/KivoFileUtil.h"

namespace fs = std::filesystem;
using engine::GameObject;
using namespace viewer_test;

namespace {

const std::string kUpdate = "/api/front/user/npc/model/update";
const std::string kReset = "/api/front/user/npc/model/reset";

// Views the string's bytes in place as unsigned bytes. The span is valid only while the string
// lives, which covers this call.
std::string Md5(const std::string& bytes) {
    return FileOperaUtil::CalculateMd5(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Gives paths relative to dir with forward slashes on each platform, so they can be compared with
// archive entry names. A missing folder throws.
std::set<std::string> FilesBelow(const std::string& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.insert(fs::relative(e.path(), dir).generic_string());
    return files;
}

// Looks at the top level only, since upload archives are made beside the model folders. An empty
// set after an upload means that none was left behind.
std::set<std::string> Zips(const std::string& dir) {
    std::set<std::string> zips;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".zip") zips.insert(e.path().filename().string());
    return zips;
}

// The order of the first two members matters: the rig's initializer reads the server's address, so
// the server must be constructed first.
struct Upload : ::testing::Test {
    FakeBackend server;
    ViewerRig rig{server.BaseUrl()};
    LoadVRMPanelScript* panel = nullptr;
    engine::Button *upload = nullptr, *clear = nullptr, *thirdpart = nullptr;

    void SetUp() override {
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok-9");
        engine::BuildScope scope;
        GameObject* go = GameObject::Create("LoadVRMPanel");
        upload = Widget<engine::Button>(go, "Upload");
        clear = Widget<engine::Button>(go, "Clear");
        thirdpart = Widget<engine::Button>(go, "Thirdpart");
        // The component is added before its fields are set, so nothing may rely on them until the
        // wiring below is done. The buttons are bound in a later step, which is why tests step the
        // app before clicking.
        panel = go->AddComponent<LoadVRMPanelScript>();
        panel->uploadButton = upload;
        panel->clearButton = clear;
        panel->thirdpartButton = thirdpart;
        panel->selectDialog = rig.dialog;
        panel->globalNPCScript = rig.npcs;
        // The link goes both ways: the panel works on the current character through the script,
        // and the script knows the panel.
        rig.npcs->loadVRMPanelScript = panel;
    }

    // A character object with a record, made current with `tempModelPath`.
    GameObject* Current(int npcId, const std::string& modelpath, const std::string& tempModelPath,
                        const std::string& name = "甲") {
        GameObject* npc = GameObject::Create(name);
        // The record is filled before the object is made current, so the replacement already sees
        // its id and server path.
        auto* property = npc->AddComponent<NPCProperty>();
        property->npcId = npcId;
        property->name = name;
        property->modelpath = modelpath;
        rig.npcs->replaceChattingNPC(npc, tempModelPath);
        return npc;
    }

    // Looks the record up on each call, so it follows a change of the current character. It must
    // not be called while there is none.
    NPCProperty* CurrentProperty() const { return GlobalNPCScript::chattingNPC->GetComponent<NPCProperty>(); }

    // Confirms the upload and waits for its end.
    void ConfirmUpload() {
        rig.app.Step(0.02);  // the panel and the dialog bind their buttons
        upload->Click();
        // Being an ASSERT in a helper, a failure here ends the helper and not the test that called
        // it.
        ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
        EXPECT_EQ(rig.dialog->GetText(), "确认该角色替换为该模型吗?");
        // The dialog has only just become active, so it gets a step of its own before its button
        // is clicked.
        rig.app.Step(0.02);
        rig.dialog->confirmButton->Click();
        EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
        // The view must be up right after the click. Otherwise the wait below would be over at
        // once, before the upload had run. The wait itself ends for success and failure alike, so
        // callers check the outcome.
        EXPECT_TRUE(rig.loadingShown());
        EXPECT_EQ(rig.loading->textView->text, "正在上传自定义模型");
        ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }, 30));
    }

    // The cached copy of a model folder picked from storage, loaded by the viewer; an unrelated
    // file lies beside the picked model.
    std::string LoadCachedPmx(const std::string& fixture) {
        const fs::path picked = fs::path(rig.app.dataPath()) / "picked";
        fs::create_directories(picked);
        // Copies the files directly beside the model and leaves out subfolders. An existing target
        // makes the copy throw, so this helper serves one call per test.
        for (const auto& e : fs::directory_iterator(fs::path(fixture).parent_path()))
            if (e.is_regular_file()) fs::copy_file(e.path(), picked / e.path().filename());
        engine::File::WriteAllText((picked / "unrelated notes.txt").string(), "not part of the model");
        rig.viewer->CopyLoadLocalPMX((picked / fs::path(fixture).filename()).string());
        // Nothing is current beforehand, so any character counts as the new one. An empty return
        // tells the caller that the load did not finish in time.
        if (!rig.WaitForNewCurrent(nullptr, 60)) return "";
        return CurrentProperty()->tempModelPath;
    }
};

}  // namespace

// With the check on, the button needs a loaded file whose name differs from the server's, ignoring
// case: ABC.vrm against abc.vrm disables it. Server paths "0" and "" count as no custom model. An
// archive name such as pmx-a-b.zip never equals a.pmx, so that row stays enabled.
TEST_F(Upload, TheButtonIsEnabledForALoadedModelThatIsNotTheUploadedOne) {
    struct Case {
        const char* label;
        bool current;
        std::string modelpath, temp;
        bool check, enabled;
    } cases[] = {
        {"no current character", false, "", "", true, false},
        {"never replaced in this run", true, "0", "", true, false},
        {"initial model, loaded file", true, "0", "/d/model/pmx-a/a.pmx", true, true},
        {"no server path, loaded file", true, "", "/d/model/pmx-a/a.pmx", true, true},
        {"custom, same name in another case", true, "/npc/3/ABC.vrm", "/d/model/abc.vrm", true, false},
        {"custom, another name", true, "/npc/3/abd.vrm", "/d/model/abc.vrm", true, true},
        {"custom archive of the loaded pmx", true, "/npc/3/pmx-a-b.zip", "/d/model/pmx-a/a.pmx", true, true},
        {"check off", false, "", "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The current character is static and would otherwise carry over from the row before,
        // which matters for the rows that want none.
        GlobalNPCScript::chattingNPC = nullptr;
        if (c.current) Current(3, c.modelpath, c.temp);
        panel->openUploadCheck = c.check;
        panel->checkUploadButtonState();
        EXPECT_EQ(upload->interactable, c.enabled);
    }
}

TEST_F(Upload, ACachedPmxGoesAsItsArchiveOfTheModelAndItsTexturesAndLoadsBackThroughTheDownload) {
    PARLORA_REQUIRE_FIXTURE(fixture, "models/school-uniform/School Uniform Miku.pmx");
    // Answers with a path built from the file name that was sent, so the test can later follow
    // that name into the record. Without a file part it still replies, and the check on the parts
    // reports the fault.
    server.On("POST", kUpdate, [](const ReceivedRequest& r) {
        const ReceivedPart* part = r.Part("file");
        return Reply::Json(R"({"code":200,"message":"/npc/42/)" + (part ? part->filename : "") + R"("})");
    });
    const std::string cached = LoadCachedPmx(fixture);
    ASSERT_FALSE(cached.empty());
    const std::string a = fs::path(cached).stem().string();
    // A model picked from storage gets its id here, so that the query can be checked for a known
    // value.
    CurrentProperty()->npcId = 42;
    rig.app.Step(0.02);
    EXPECT_TRUE(upload->interactable);

    ConfirmUpload();
    ASSERT_EQ(server.Count(kUpdate), 1);
    const ReceivedRequest request = server.Last(kUpdate);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Authori-zation"), "tok-9");
    ASSERT_EQ(request.parts.size(), 1u);
    const ReceivedPart& part = request.parts[0];
    // The hash is taken over the archive as received, not over the model. The same value must
    // appear in the query and as the last part of the file name, while the first part is the name
    // of the cached model.
    const std::string b = Md5(part.data);
    EXPECT_EQ(request.queryString, "npcId=42&hash=" + b);
    EXPECT_EQ(part.name, "file");
    EXPECT_EQ(part.filename, "pmx-" + a + "-" + b + ".zip");
    EXPECT_EQ(part.contentType, "application/octet-stream");
    EXPECT_EQ(rig.ToastCount("上传模型成功"), 1);
    EXPECT_EQ(CurrentProperty()->modelpath, "/npc/42/" + part.filename);
    EXPECT_TRUE(Zips(ModelDir()).empty());  // both archive names are gone

    // The archive holds the model and the textures its materials name, nothing else.
    const std::string unpacked = rig.app.dataPath() + "/unpacked";
    const std::string zip = rig.app.dataPath() + "/sent.zip";
    engine::File::WriteAllText(zip, part.data);
    // Unpacks the bytes that went over the wire, not a file the upload left on disk, since that
    // one is already deleted.
    KivoFileUtil::UncompressFromZip(zip, "", unpacked, "UTF-8");
    const std::set<std::string> entries = FilesBelow(unpacked);
    EXPECT_TRUE(entries.count(a + ".pmx"));
    EXPECT_TRUE(entries.count("body00.png"));
    EXPECT_TRUE(entries.count("body02_MikuAp.tga"));
    EXPECT_FALSE(entries.count("unrelated notes.txt"));
    // Entries keep their place relative to the model, so the texture paths inside the model still
    // resolve after unpacking.
    for (const auto& entry : entries) EXPECT_TRUE(fs::exists(fs::path(cached).parent_path() / entry)) << entry;

    // The model download of another device finds the uploaded archive as it expects it.
    server.On("POST", "/api/front/user/npc/model/getUrl",
              Reply::Json(R"({"code":200,"message":")" + server.BaseUrl() + R"(/files/model"})"));
    // No file name is sent along, so the download must take it from the model path stored by the
    // upload.
    server.On("GET", "/files/model", Reply::Bytes(part.data));
    // Removes the cached folder first. Otherwise the load could be served from the cache and would
    // prove nothing about the archive.
    fs::remove_all(fs::path(cached).parent_path());
    GameObject* result = nullptr;
    bool called = false;
    rig.npcs->LoadServerModel(42, CurrentProperty()->modelpath, GlobalNPCScript::chattingNPC.get(), false,
                              [&](GameObject* obj) {
                                  called = true;
                                  result = obj;
                              });
    ASSERT_TRUE(rig.app.RunUntil([&] { return called; }, 60));
    ASSERT_NE(result, nullptr);
    // The same path exists again: the name pmx-<a>-<b>.zip leads back to the folder pmx-<a> and
    // the model <a>.pmx.
    EXPECT_TRUE(fs::exists(cached));
}

TEST_F(Upload, ACachedVrmGoesAsItsFileWithItsOwnNameAsTheHash) {
    const std::string vrm = ModelDir() + "/0123abcd.vrm";
    // The content is no real model. The upload sends it as it is, so nothing may parse it on the
    // way.
    engine::File::WriteAllText(vrm, "glTF vrm bytes");
    server.On("POST", kUpdate, Reply::Json(R"({"code":200,"message":"/npc/5/0123abcd.vrm"})"));
    Current(5, "0", vrm);
    ConfirmUpload();
    const ReceivedRequest request = server.Last(kUpdate);
    // The hash is the file's name without its ending, not one computed from the content.
    EXPECT_EQ(request.queryString, "npcId=5&hash=0123abcd");
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].filename, "0123abcd.vrm");
    EXPECT_EQ(request.parts[0].data, "glTF vrm bytes");
    EXPECT_TRUE(fs::exists(vrm));  // the cached model itself stays
    EXPECT_EQ(CurrentProperty()->modelpath, "/npc/5/0123abcd.vrm");
    // The record now ends in 0123abcd.vrm, the same name as the loaded file, which is the disabled
    // case of the button rule.
    EXPECT_FALSE(upload->interactable);  // the loaded model is the uploaded one now
}

TEST_F(Upload, EachFailedUploadToastsHidesTheLoadingViewAndLeavesNoArchive) {
    PARLORA_REQUIRE_FIXTURE(pmx, "models/small/bone_flag_test.pmx");
    const std::string dir = ModelDir() + "/pmx-abc";
    fs::create_directories(dir);
    // A real model, so the archive step succeeds and each failure below comes from the request or
    // its reply.
    engine::File::Copy(pmx, dir + "/abc.pmx");
    Current(8, "0", dir + "/abc.pmx");
    // Two forms of toast are told apart: a failed request shows the error text after a colon, a
    // reply with unusable or refusing content shows a reason. An empty toast marks the row whose
    // error text is left open, where only the beginning is compared.
    struct Case {
        const char* label;
        std::function<void()> serve;
        std::string toast;
    } cases[] = {
        {"500", [&] { server.On("POST", kUpdate, Reply::Status(500)); }, "上传模型失败: HTTP/1.1 500 Internal Server Error"},
        {"refused", [&] { server.On("POST", kUpdate, Reply::Json(R"({"code":400,"message":"模型过大"})")); },
         "上传模型失败。原因：模型过大"},
        {"broken JSON", [&] { server.On("POST", kUpdate, Reply::Json(R"({"code":200,"mess)")); },
         "上传模型失败。原因：响应格式异常"},
        {"empty reply", [&] { server.On("POST", kUpdate, Reply::Text("")); }, "上传模型失败。原因：响应格式异常"},
        {"dropped", [&] { server.On("POST", kUpdate, Reply::Drop()); }, ""},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.serve();
        ConfirmUpload();
        // Raises the expected count by one per row, so a silent retry or an upload that was never
        // sent would show.
        EXPECT_EQ(server.Count(kUpdate), ++sent);
        if (!c.toast.empty()) EXPECT_EQ(rig.toasts().back(), c.toast);
        else EXPECT_TRUE(rig.toasts().back().starts_with("上传模型失败: ")) << rig.toasts().back();
        // The record keeps its old server path after a failure. This also leaves the button
        // enabled, which the next row's click depends on.
        EXPECT_EQ(CurrentProperty()->modelpath, "0");
        EXPECT_TRUE(Zips(ModelDir()).empty());
        // The clean-up removes the archive but must spare the cached model it was made from.
        EXPECT_TRUE(fs::exists(dir + "/abc.pmx"));
    }
    server.Stop();
    ConfirmUpload();
    EXPECT_EQ(rig.toasts().back(), "上传模型失败: Cannot connect to destination host");
    EXPECT_TRUE(Zips(ModelDir()).empty());
}

TEST_F(Upload, AModelThatCannotBeArchivedOrNoCharacterSendsNothing) {
    const std::string dir = ModelDir() + "/pmx-bad";
    fs::create_directories(dir);
    engine::File::WriteAllText(dir + "/bad.pmx", "not a model");
    Current(8, "0", dir + "/bad.pmx");
    // The helper expects the loading view right after the click, so the archive may fail only
    // after the view was shown, and the view must be hidden again on that path too.
    ConfirmUpload();
    EXPECT_EQ(rig.toasts().back(), "上传模型失败: 模型压缩失败");
    EXPECT_TRUE(Zips(ModelDir()).empty());

    GlobalNPCScript::chattingNPC = nullptr;
    // Turns the button rule off, which would otherwise disable the button without a character. The
    // missing character must then be caught by the upload itself.
    panel->openUploadCheck = false;
    panel->checkUploadButtonState();
    panel->confirmUpload();  // shown and hidden again at once
    EXPECT_FALSE(rig.loadingShown());
    EXPECT_EQ(rig.toasts().back(), "当前目标角色模型异常，无法更新");
    // Covers both halves of the test: neither the unusable model nor the missing character led to
    // a request.
    EXPECT_EQ(server.Count(kUpdate), 0);

    thirdpart->Click();
    EXPECT_EQ(rig.toasts().back(), "功能即将开放，敬请期待...");
}

TEST_F(Upload, ResetShowsTheTemplateAtOnceWithTheRecordAndResetsTheCharacterThatWasCurrent) {
    // The template is used again for each reset, so its record must be overwritten with that of
    // the replaced character.
    rig.templateNpc->GetComponent<NPCProperty>()->npcId = 99;  // a stale id from an earlier use
    server.On("GET", kReset, Reply::Json(R"({"code":200,"message":"0"})"));
    Current(42, "/npc/42/pmx-a-b.zip", "/d/model/pmx-c/c.pmx", "乙");
    rig.app.Step(0.02);
    clear->Click();
    EXPECT_EQ(rig.dialog->GetText(), "你想要清除云端自定义模型\n 使用初始模型吗？");
    rig.app.Step(0.02);
    rig.dialog->confirmButton->Click();
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    // Checked without a step in between: the template is put in place before the server has
    // answered.
    ASSERT_EQ(GlobalNPCScript::chattingNPC.get(), rig.templateNpc);
    // Read after the swap, so this is the template's record, now carrying the id and name of the
    // character it replaced.
    NPCProperty* shown = CurrentProperty();
    EXPECT_EQ(shown->npcId, 42);
    EXPECT_EQ(shown->name, "乙");
    EXPECT_EQ(shown->modelpath, "0");
    EXPECT_TRUE(shown->tempModelPath.empty());
    // The template has no loaded file, so there is nothing to upload.
    EXPECT_FALSE(upload->interactable);
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.ToastCount("重置模型成功") == 1; }));
    // The id is 42 and not the stale 99, so the request is made for the character that was current
    // at the click.
    EXPECT_EQ(server.Last(kReset).queryString, "npcId=42");
    EXPECT_EQ(server.Last(kReset).Header("Authori-zation"), "tok-9");

    struct Case {
        Reply reply;
        std::string toast;
    } cases[] = {
        {Reply::Status(500), "重置模型失败: HTTP/1.1 500 Internal Server Error"},
        {Reply::Json(R"({"code":500,"message":"无此角色"})"), "重置模型失败。原因：无此角色"},
        {Reply::Json("{"), "重置模型失败。原因：响应格式异常"},
    };
    for (auto& c : cases) {
        server.On("GET", kReset, c.reply);
        const int before = server.Count(kReset);
        panel->confirmClear();
        // The expected texts all differ from each other and from the success toast, so the wait
        // cannot end on the toast of an earlier round.
        ASSERT_TRUE(rig.app.RunUntil([&] { return rig.toasts().back() == c.toast; })) << c.toast;
        EXPECT_EQ(server.Count(kReset), before + 1);
        // A refused reset is not rolled back: the template stays in place although the server kept
        // its model.
        EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), rig.templateNpc);
    }

    GlobalNPCScript::chattingNPC = nullptr;
    // Without the template as well, the reset has neither a character to reset nor one to show.
    rig.npcs->defaultNpc = nullptr;
    const int before = server.Count(kReset);
    panel->confirmClear();
    EXPECT_EQ(rig.toasts().back(), "当前目标角色模型异常，无法更新");
    // Gives a request that was started late the time to arrive before the count is compared.
    rig.app.RunFor(0.2);
    EXPECT_EQ(server.Count(kReset), before);
}
