// The public loader's errors and placement, the bone-physics hook and the avatar maker's weight
// remap on small files made by the test writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ModelBuildSupport.h"
#include "PmxWriter.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model/AvatarMaker.h"
#include "model/MMDModel.h"
#include "model/PMXModelLoader.h"
#include "model/SwayPMXRuntimeGenerate.h"

using namespace modelbuild_test;
using engine::Transform;
using engine::Vector3;
using Figura::Rendo3D::MMDModel;
using testsupport::PmxWriter;

namespace {

// Bones stay at the writer's default position; the tests here look at names, order and weight
// indices.
PmxWriter::Bone B(const std::string& name, std::int64_t parent) {
    PmxWriter::Bone b;
    b.name = name;
    b.parent = parent;
    return b;
}

// The smallest model that builds: one triangle, with faceCount 3 matching its three indices. Its
// only bone is センター, so no avatar can be made from it, and a test relies on that.
PmxWriter Base() {
    PmxWriter w;
    w.name = "Small";
    w.vertices.resize(3);
    w.faces = {0, 1, 2};
    w.bones = {B("センター", -1)};
    w.materials.resize(1);
    w.materials[0].faceCount = 3;
    return w;
}

// Runs the loader to its end and returns the model's transform, or null after a failure. The
// lambda copies its arguments, so the coroutine does not depend on the caller's string. With show
// false the renderer stays disabled until ShowModel.
Transform* Load(TestApp& app, const std::string& path, Transform* parent = nullptr, bool show = true) {
    return Await<Transform*>(app, [=] { return PMXModelLoader::LoadPMXModel(path, nullptr, parent, show); });
}

// Restores the physics hook after a test.
struct GeneratorScope {
    // The hook is global to the process, so the generator found on entry is kept here and put back
    // on exit, also when an ASSERT leaves the test early.
    SwayPMXRuntimeGenerate::Generator previous;
    // SetGenerator returns the generator it replaces. Test hooks capture local variables by
    // reference, so the scope has to end before those locals do.
    explicit GeneratorScope(SwayPMXRuntimeGenerate::Generator g) : previous(SwayPMXRuntimeGenerate::SetGenerator(std::move(g))) {}
    ~GeneratorScope() { SwayPMXRuntimeGenerate::SetGenerator(std::move(previous)); }
};

}  // namespace

TEST(ModelLoader, FailuresGiveNoModelTheirLogLinesAndLeaveNothingBehind) {
    TempDir dir;
    PmxWriter good = Base();
    const std::string truncated = (dir.path / "cut.pmx").string();
    {
        auto bytes = good.Build();
        // Half of the bytes still start with a valid magic, so this file is recognised as a model
        // and fails later, while its contents are read.
        bytes.resize(bytes.size() / 2);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the loader opens the file.
        std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
    }
    const std::string text = (dir.path / "notes.txt").string();
    std::ofstream(text) << "not a model";
    const std::string badMagic = (dir.path / "bad.pmx").string();
    PmxWriter bad = Base();
    bad.magic = "PMZ ";
    bad.Save(badMagic);
    const std::string missing = (dir.path / "missing.pmx").string();

    // An empty logged text means that no particular message is expected, only that something was
    // logged.
    struct Case {
        std::string path;
        std::string logged;
    } cases[] = {{missing, "与えられたパスにファイルが存在ません"},
                 {text, "is not a MMD model file"},
                 {truncated, ""},
                 {badMagic, ""}};
    TestApp app;
    for (const auto& c : cases) {
        // Counted anew for each file, so an object left behind by one failure is reported with the
        // path that caused it.
        const int before = SceneObjectCount();
        engine::LogCapture log;
        EXPECT_EQ(Load(app, c.path), nullptr) << c.path;
        EXPECT_EQ(SceneObjectCount(), before) << c.path;
        if (!c.logged.empty()) EXPECT_TRUE(log.Contains(c.logged)) << c.path;
        EXPECT_GE(log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Log), 1) << c.path;
        if (c.path == missing) {
            // A missing file is an expected outcome: the path and then the message, in that order,
            // with nothing else logged. The other files end in exactly one logged exception.
            EXPECT_EQ(log.messages(), (std::vector<std::string>{missing, "与えられたパスにファイルが存在ません"}));
        } else {
            EXPECT_EQ(log.Count(engine::LogType::Exception), 1) << c.path;
        }
    }
}

TEST(ModelLoader, AModelWithoutArmsComesBackPlacedWithoutAnAnimator) {
    PmxWriter w = Base();
    TempDir dir;
    const std::string path = (dir.path / "small.pmx").string();
    w.Save(path);
    TestApp app;
    auto* parent = engine::GameObject::Create("Stage")->transform();
    // The parent is moved, turned and scaled so that a model which ignored it would show. Position
    // and rotation must follow the parent with local values of zero and identity, but the size
    // must not: under a scale of 2 the model needs a local scale of 0.5 to keep a world scale of
    // 1.
    parent->SetPosition(Vector3(1, 2, 3));
    parent->SetLocalScale(Vector3(2, 2, 2));
    parent->SetEulerAngles(Vector3(0, 90, 0));
    engine::LogCapture log;
    Transform* t = Load(app, path, parent, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->parent(), parent);
    EXPECT_EQ(t->localPosition(), Vector3::zero);
    EXPECT_EQ(t->localRotation(), engine::Quaternion::identity);
    EXPECT_LT((t->lossyScale() - Vector3::one).magnitude(), 1e-5f);
    EXPECT_EQ(t->gameObject()->GetComponent<engine::Animator>(), nullptr);
    // The maker is a helper for the load and must be gone from the object even when making the
    // avatar failed.
    EXPECT_EQ(t->gameObject()->GetComponent<AvatarMaker>(), nullptr);
    auto messages = log.messages();
    // rfind with position 0 can only match at the start, so this is a prefix test and the message
    // may carry more text after it.
    auto failed = std::find_if(messages.begin(), messages.end(),
                               [](const std::string& m) { return m.rfind("アバターの作成に失敗しました", 0) == 0; });
    ASSERT_NE(failed, messages.end());
    // The iterator is dereferenced below, so the failure line must not be the last message.
    ASSERT_NE(failed + 1, messages.end());
    EXPECT_EQ(*(failed + 1), path);
    // Hidden until shown.
    auto* model = t->gameObject()->GetComponent<MMDModel>();
    EXPECT_FALSE(model->SkinnedMeshRenderer->enabled());
    model->ShowModel();
    EXPECT_TRUE(model->SkinnedMeshRenderer->enabled());
}

TEST(ModelLoader, PhysicsHookIsCalledLastAndItsErrorFailsTheBuild) {
    PmxWriter w = Base();
    w.bones = {B("センター", -1), B("髪", 0)};
    TempDir dir;
    const std::string path = (dir.path / "hair.pmx").string();
    w.Save(path);
    TestApp app;
    std::vector<std::string> seen;
    bool hadMaterials = false;
    {
        // The inner block ends this hook before the failing one is installed, so the second import
        // runs with the failing one alone.
        GeneratorScope hook([&](const std::vector<Transform*>& bones, MMDModel& model) {
            for (Transform* b : bones) seen.push_back(b->gameObject()->name);
            // Having the renderer and its one material in place shows that the hook runs after
            // those steps of the build.
            hadMaterials = model.SkinnedMeshRenderer && model.SkinnedMeshRenderer->sharedMaterials().size() == 1;
        });
        ASSERT_NE(Await<MMDModel*>(app, [path] { return MMDModel::ImportModel(path, true); }), nullptr);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"センター", "髪"}));
    EXPECT_TRUE(hadMaterials);

    // An exception from the hook does not reach the caller. It is logged, the import returns null
    // and the objects built so far are removed.
    GeneratorScope failing([](const std::vector<Transform*>&, MMDModel&) { throw std::runtime_error("no chains"); });
    // Taken after the first import, whose model is still in the scene and belongs to the count.
    const int before = SceneObjectCount();
    engine::LogCapture log;
    EXPECT_EQ(Await<MMDModel*>(app, [path] { return MMDModel::ImportModel(path, true); }), nullptr);
    EXPECT_TRUE(log.Contains("no chains"));
    EXPECT_EQ(SceneObjectCount(), before);
}

TEST(ModelLoader, WeightsOfSecondaryBonesMoveOntoTheirHumanoidBones) {
    PmxWriter w = Base();
    // Bone indices by position: 1 左足, 2 左足D, 3 右つま先, 4 右足先EX, 5 左足先EX.
    w.bones = {B("センター", -1), B("左足", 0), B("左足D", 0), B("右つま先", 0), B("右足先EX", 0), B("左足先EX", 0)};
    w.vertices.resize(3);
    // One vertex per slot: 左足D goes to 左足 (2 to 1) and 右足先EX to 右つま先 (4 to 3). A secondary bone
    // without a humanoid target keeps its own index, here 5.
    struct Slot {
        int bone;
        int expected;
    } slots[] = {{2, 1}, {4, 3}, {5, 5}};  // 左足先EX has no 左つま先 to go to
    for (std::size_t i = 0; i < 3; ++i) {
        w.vertices[i].deformType = 1;
        w.vertices[i].bones = {slots[i].bone, 0, 0, 0};
        w.vertices[i].weights = {0.75f, 0, 0, 0};
    }
    TempDir dir;
    const std::string path = (dir.path / "legs.pmx").string();
    w.Save(path);
    TestApp app;
    MMDModel* model = Await<MMDModel*>(app, [path] { return MMDModel::ImportModel(path, true); });
    ASSERT_NE(model, nullptr);
    auto* maker = model->gameObject()->AddComponent<AvatarMaker>();
    // Prepare hands the maker the model whose weights FixBoneWeight rewrites, so it has to come
    // first.
    maker->Prepare(model);
    EXPECT_TRUE(Await<bool>(app, [maker] { return maker->FixBoneWeight(); }));
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& bw = model->Mesh->boneWeights()[i];
        EXPECT_EQ(bw.boneIndex0, slots[i].expected) << i;
        // Only the index moves; the weight stays as the file had it.
        EXPECT_FLOAT_EQ(bw.weight0, 0.75f);
        // The second slot names センター, which is not a secondary bone, so it must stay 0.
        EXPECT_EQ(bw.boneIndex1, 0);
    }
    // Without a renderer nothing is remapped.
    auto* lone = engine::GameObject::Create("lone")->AddComponent<AvatarMaker>();
    engine::LogCapture log;
    // This maker was never prepared and its object has no renderer. MakeAvatar stops at its first
    // step and logs the cause before the consequence.
    EXPECT_FALSE(Await<bool>(app, [lone] { return lone->MakeAvatar(); }));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"No SkinnedMeshRenderer.", "Failed to fix bone."}));
}

TEST(ModelLoader, TwoLoadsStartedTogetherBuildTwoObjects) {
    PmxWriter w = Base();
    TempDir dir;
    const std::string path = (dir.path / "small.pmx").string();
    w.Save(path);
    TestApp app;
    // A separate host for each load keeps the two results apart while both coroutines advance in
    // the same app loop.
    auto* a = engine::GameObject::Create("A")->AddComponent<TaskHost<Transform*>>();
    auto* b = engine::GameObject::Create("B")->AddComponent<TaskHost<Transform*>>();
    a->StartCoroutine(a->Run([path] { return PMXModelLoader::LoadPMXModel(path, false); }));
    b->StartCoroutine(b->Run([path] { return PMXModelLoader::LoadPMXModel(path, false); }));
    // The optional is filled when a load ends, even if the load gave null, so success is checked
    // separately below.
    ASSERT_TRUE(app.RunUntil([&] { return a->result.has_value() && b->result.has_value(); }));
    ASSERT_NE(*a->result, nullptr);
    ASSERT_NE(*b->result, nullptr);
    EXPECT_NE(*a->result, *b->result);
    // Comparing the child and the mesh as well shows that the loads share neither bones nor mesh
    // data, so changing one model cannot alter the other. Two missing roots would compare equal
    // and fail here.
    EXPECT_NE((*a->result)->Find("Root"), (*b->result)->Find("Root"));
    EXPECT_NE((*a->result)->gameObject()->GetComponent<MMDModel>()->Mesh,
              (*b->result)->gameObject()->GetComponent<MMDModel>()->Mesh);
}
