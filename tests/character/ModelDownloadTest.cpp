// Models kept on the server: the address request, the download, the cache and the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeBackend.h"
#include "ModelFixtures.h"
#include "ViewerRig.h"
#include "ZipWriter.h"
#include "engine/File.h"
#include "engine/PlayerPrefs.h"
#include "shell/GlobalConstants.h"

namespace fs = std::filesystem;
using engine::GameObject;
using namespace viewer_test;

namespace {

// Routes are registered and looked up without a query. The request itself arrives with npcId=7,
// which the tests check through queryString.
const char* kUrl = "/api/front/user/npc/model/getUrl";

// Binary mode keeps archive bytes unchanged. A file that cannot be opened gives an empty string
// rather than an error.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The server is declared before the rig, so it is still there while the rig is torn down. The rig
// is a pointer because SetUp builds it after the fixture check; a skipped test leaves it null.
struct Download : ::testing::Test {
    FakeBackend server;
    std::unique_ptr<ViewerRig> rig;
    std::string zip;  // an archive holding a.pmx
    GameObject* result = nullptr;
    // Tells a callback that ran with null apart from one that has not run yet, which result alone
    // cannot show.
    bool called = false;

    void SetUp() override {
        const std::string pmx = testsupport::FixturePath("models/small/bone_flag_test.pmx");
        if (pmx.empty()) GTEST_SKIP() << "fixture models/small/bone_flag_test.pmx not found (set PARLORA_FIXTURES)";
        rig = std::make_unique<ViewerRig>(server.BaseUrl());
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok-1");
        const std::string path = rig->app.dataPath() + "/upload.zip";
        testsupport::WriteZip(path, {{"a.pmx", Bytes(pmx)}});
        zip = Bytes(path);
    }

    // Clears both fields first, so a second call in one test cannot pass on the outcome of the
    // first. The callback must arrive for failures as well, with null. The ASSERT returns from
    // this helper, not from the calling test.
    void Load(const std::string& modelpath, int npcId = 7) {
        called = false;
        result = nullptr;
        rig->npcs->LoadServerModel(npcId, modelpath, rig->templateNpc, false, [this](GameObject* obj) {
            called = true;
            result = obj;
        });
        ASSERT_TRUE(rig->app.RunUntil([this] { return called; }, 60));
    }
};

}  // namespace

TEST_F(Download, AnArchiveIsFetchedOnceStoredUnderItsServerNameUnpackedAndBuilt) {
    // The message field carries the download address. Its query is no part of the route registered
    // next, which still has to match.
    server.On("POST", kUrl, Reply::Json(R"({"code":200,"message":")" + server.BaseUrl() + R"(/files/x.zip?sign=1"})"));
    server.On("GET", "/files/x.zip", Reply::Bytes(zip));  // no Content-Disposition
    // The last segment of the model path names the stored file, and the folder leaves out the
    // final part: pmx-a-b.zip is unpacked into pmx-a, where a.pmx is the model.
    Load("/uploads/7/pmx-a-b.zip");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), result);
    EXPECT_TRUE(fs::exists(ModelDir() + "/pmx-a-b.zip"));
    EXPECT_TRUE(fs::exists(ModelDir() + "/pmx-a/a.pmx"));
    // This is the fallback name for a reply that names no file. Finding it here would mean the
    // name from the model path was ignored.
    EXPECT_FALSE(fs::exists(ModelDir() + "/output.vrm"));
    EXPECT_EQ(rig->ToastCount("同步云端模型成功"), 1);
    EXPECT_FALSE(rig->loadingShown());

    auto post = server.Last(kUrl);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.queryString, "npcId=7");
    EXPECT_EQ(post.Header("Authori-zation"), "tok-1");
    EXPECT_TRUE(post.body.empty());
    auto get = server.Last("/files/x.zip");
    // The user token goes with the address request and must not travel on to the address the reply
    // gave.
    EXPECT_FALSE(get.Header("Authori-zation").has_value());

    // Next time the cache serves it.
    Load("/uploads/7/pmx-a-b.zip");
    EXPECT_NE(result, nullptr);
    // Still 1 after two loads: the second one built its object without asking for an address.
    EXPECT_EQ(server.Count(kUrl), 1);
}

TEST_F(Download, AVrmIsStoredAndBuiltAsIs) {
    const std::string vrm = testsupport::FixturePath("models/vrm/expressions_overrides.vrm");
    if (vrm.empty()) GTEST_SKIP() << "fixture models/vrm/expressions_overrides.vrm not found";
    server.On("POST", kUrl, Reply::Json(R"({"code":200,"message":")" + server.BaseUrl() + R"(/files/m"})"));
    // The name climbs two folders up. Cut to its last segment it becomes evil.vrm, which is
    // expected inside the model folder.
    server.On("GET", "/files/m", Reply::Bytes(Bytes(vrm)).Header("Content-Disposition", R"(attachment; filename="../../evil.vrm")"));
    // Without a modelpath name the reply's name is used, as one segment.
    rig->npcs->DownloadNPCModel(9, rig->templateNpc, false, [this](GameObject* obj) {
        called = true;
        result = obj;
    });
    ASSERT_TRUE(rig->app.RunUntil([this] { return called; }, 60));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(fs::exists(ModelDir() + "/evil.vrm"));
    // Where the file would land if the name from the header were joined to the model folder
    // unchanged.
    EXPECT_FALSE(fs::exists(fs::path(ModelDir()).parent_path().parent_path() / "evil.vrm"));
}

TEST_F(Download, FailuresToastBuildNothingAndHideTheView) {
    const std::string fileUrl = server.BaseUrl() + "/files/x.zip";
    // The rows share one server and one model folder, so each setUp replaces the replies of the
    // row before. The prefix ends at the reason where that text is not pinned. The row with code
    // 500 carries a usable address, so the code alone must stop the download.
    struct Case {
        const char* label;
        std::function<void(FakeBackend&)> setUp;
        std::string toastPrefix;
    } cases[] = {
        {"address 500", [](FakeBackend& s) { s.On("POST", kUrl, Reply::Status(500)); }, "同步云端模型失败。原因："},
        {"code other than 200",
         [fileUrl](FakeBackend& s) { s.On("POST", kUrl, Reply::Json(R"({"code":500,"message":")" + fileUrl + R"("})")); },
         "同步云端模型失败。原因：生成模型地址响应格式异常"},
        {"empty message", [](FakeBackend& s) { s.On("POST", kUrl, Reply::Json(R"({"code":200,"message":""})")); },
         "同步云端模型失败。原因：生成模型地址响应格式异常"},
        {"broken reply", [](FakeBackend& s) { s.On("POST", kUrl, Reply::Text("<html>")); },
         "同步云端模型失败。原因：生成模型地址响应格式异常"},
        {"file 500",
         [fileUrl](FakeBackend& s) {
             s.On("POST", kUrl, Reply::Json(R"({"code":200,"message":")" + fileUrl + R"("})"));
             s.On("GET", "/files/x.zip", Reply::Status(500));
         },
         "同步云端模型失败。原因："},
        {"broken archive",
         [fileUrl](FakeBackend& s) {
             s.On("POST", kUrl, Reply::Json(R"({"code":200,"message":")" + fileUrl + R"("})"));
             // The bytes start like a zip, so the failure has to come from the unpacking and not
             // from a look at the first bytes.
             s.On("GET", "/files/x.zip", Reply::Bytes("PK\x03\x04 not an archive at all"));
         },
         "同步云端模型失败。原因："},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.setUp(server);
        Load("/uploads/7/pmx-a-b.zip");
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), nullptr);
        EXPECT_FALSE(rig->loadingShown());
        const std::string last = engine::Toast::Last();
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        EXPECT_EQ(last.rfind(c.toastPrefix, 0), 0u) << last;
        EXPECT_EQ(rig->ToastCount("同步云端模型成功"), 0);
        // Nothing the cache would take for a model stays behind.
        EXPECT_FALSE(fs::exists(ModelDir() + "/pmx-a/a.pmx"));
        EXPECT_FALSE(fs::exists(ModelDir() + "/pmx-a-b.zip"));
    }
    // With the server gone the address request gets no reply at all, and the same clean-up and
    // toast prefix are expected.
    server.Stop();
    Load("/uploads/7/pmx-a-b.zip");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(engine::Toast::Last().rfind("同步云端模型失败。原因：", 0), 0u);
    EXPECT_FALSE(rig->loadingShown());
}

TEST(ModelFileName, ContentDispositionGivesOneSafeSegmentElseOutputVrm) {
    // Through a real reply, since the header is read from the request.
    FakeBackend server;
    // Not used by name for the models here: its app has to be stepped for a request to finish.
    ViewerRig rig(server.BaseUrl());
    // Quotes and surrounding blanks are dropped, and both slash kinds separate folders, so
    // a/b\c.vrm gives c.vrm. A bare ".." is no file name and falls back like a missing one.
    const std::pair<std::string, std::string> cases[] = {
        {R"(attachment; filename="pmx-a-b.zip")", "pmx-a-b.zip"},
        {"attachment; filename=  m.vrm  ", "m.vrm"},
        {"attachment", "output.vrm"},
        {R"(attachment; filename="..")", "output.vrm"},
        {R"(attachment; filename="a/b\c.vrm")", "c.vrm"},
    };
    int i = 0;
    for (const auto& [header, name] : cases) {
        const std::string path = "/h" + std::to_string(i++);
        server.On("GET", path, Reply::Text("x").Header("Content-Disposition", header));
        auto request = engine::WebRequest::Get(server.BaseUrl() + path);
        request.Start();
        ASSERT_TRUE(rig.app.RunUntil([&] { return request.isDone(); }, 10));
        EXPECT_EQ(GlobalNPCScript::GetFilenameFromResponse(request), name) << header;
    }
    // Covers a reply with no such header, as opposed to the row above whose header lacks a
    // filename.
    auto request = engine::WebRequest::Get(server.BaseUrl() + "/none");
    server.On("GET", "/none", Reply::Text("x"));
    request.Start();
    ASSERT_TRUE(rig.app.RunUntil([&] { return request.isDone(); }, 10));
    EXPECT_EQ(GlobalNPCScript::GetFilenameFromResponse(request), "output.vrm");
}
