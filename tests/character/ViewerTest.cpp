// Local model copies and builds: PMX and VRM picked from storage become the current character.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ModelFixtures.h"
#include "ViewerRig.h"
#include "character/FilePicker.h"
#include "character/ModelResourceTracker.h"
#include "model/VRMBlendShapeProxy.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/PlayerPrefs.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model/MMDModel.h"
#include "model/VrmModelLoader.h"
#include "shell/FileOperaUtil.h"
#include "shell/GlobalConstants.h"

namespace fs = std::filesystem;
using engine::GameObject;
using namespace viewer_test;

namespace {

// Hashes the file's bytes as the cache names do, so a test can work out the cached path on its
// own.
std::string Md5(const std::string& path) { return FileOperaUtil::CalculateMd5(engine::File::ReadAllBytes(path)); }

// A copy of the fixture folder to pick from (the pick copies the whole folder).
std::string CopyFixtureFolder(const std::string& pmx, const fs::path& to) {
    fs::create_directories(to);
    // Takes the files directly beside the model and leaves out subfolders. copy_file fails on an
    // existing target, so the destination has to start without these files.
    for (const auto& e : fs::directory_iterator(fs::path(pmx).parent_path()))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
    return (to / fs::path(pmx).filename()).string();
}

}  // namespace

// Three picks of one file in a row: a first copy and build, a reuse of the cached folder, and a
// repair after the cached model file is gone. The log counts run through the whole test, so each
// stage adds to the ones before.
TEST(Viewer, APickedPmxIsCachedBuiltEquippedAndMadeCurrentOnceAndReusedAfter) {
    PARLORA_REQUIRE_FIXTURE(fixture, "models/school-uniform/School Uniform Miku.pmx");
    ViewerRig rig;
    const std::string picked = CopyFixtureFolder(fixture, fs::path(rig.app.dataPath()) / "picked");
    const std::string md5 = Md5(picked);
    engine::LogCapture log;

    // No current character: the build is equipped from the template.
    FilePicker::Enqueue(std::vector<std::string>{picked});
    // The click only starts the work; the build finishes over later frames, hence the wait before
    // anything is read.
    rig.viewer->OnOpenClicked("", 0);
    ASSERT_TRUE(rig.WaitForNewCurrent(nullptr));
    GameObject* first = GlobalNPCScript::chattingNPC.get();
    // The hash names both the folder and the model inside it, as in pmx-<md5>/<md5>.pmx, so the
    // same bytes lead to the same place whatever the picked file was called.
    const std::string cached = ModelDir() + "/pmx-" + md5 + "/" + md5 + ".pmx";
    EXPECT_TRUE(fs::exists(cached));
    EXPECT_TRUE(fs::exists(ModelDir() + "/pmx-" + md5 + "/body00.png"));  // the whole folder
    // Only the model file is renamed to its hash. The textures beside it keep their names, since
    // the model refers to them by name.
    EXPECT_FALSE(fs::exists(ModelDir() + "/pmx-" + md5 + "/School Uniform Miku.pmx"));
    EXPECT_EQ(first->tag, "NPC");
    auto* box = first->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, engine::Vector3(0.6f, 1.6f, 0.4f));
    ASSERT_NE(first->GetComponent<engine::AudioSource>(), nullptr);
    EXPECT_EQ(first->GetComponent<engine::AudioSource>()->volume, 0.5f);
    ASSERT_NE(first->GetComponent<NPCProperty>(), nullptr);
    EXPECT_EQ(first->GetComponent<NPCProperty>()->name, "模板");
    // The property carries the path of the cached copy, not the picked one.
    EXPECT_EQ(first->GetComponent<NPCProperty>()->tempModelPath, cached);
    ASSERT_NE(first->GetComponent<NPCAnimator>(), nullptr);
    EXPECT_EQ(first->GetComponent<NPCAnimator>()->chatSample, rig.hub);
    auto* tracker = first->GetComponent<ModelResourceTracker>();
    ASSERT_NE(tracker, nullptr);
    EXPECT_NE(tracker->Mesh, nullptr);
    EXPECT_FALSE(tracker->Materials.empty());
    EXPECT_FALSE(tracker->Textures.empty());
    // Mouth and blink by shape names.
    ASSERT_EQ(rig.faces.size(), 1u);
    const auto& mesh = *rig.faces[0].renderer->sharedMesh();
    ASSERT_GE(rig.faces[0].mouthIndex, 0);
    const std::string mouth = mesh.GetBlendShapeName(rig.faces[0].mouthIndex);
    EXPECT_TRUE(mouth == "あ" || mouth == "ワ" || mouth == "ワ1") << mouth;
    // The indices are checked one by one, so an empty list passes; this tests which shapes were
    // chosen, not that there are any.
    for (int i : rig.faces[0].blinkIndices) {
        const std::string wink = mesh.GetBlendShapeName(i);
        EXPECT_TRUE(wink == "ウィンク" || wink == "ウィンク右") << wink;
    }
    EXPECT_EQ(rig.faces[0].audioSource, first->GetComponent<engine::AudioSource>());
    EXPECT_FALSE(rig.loadingShown());

    // Picked again: nothing copied, a new build replaces the first, which is released.
    engine::Ref<GameObject> firstRef(first);
    rig.viewer->CopyLoadLocalPMX(picked);
    ASSERT_TRUE(rig.WaitForNewCurrent(first));
    // One more frame after the switch, so that the release of the old character has taken effect
    // before firstRef is tested.
    rig.app.Step(0.02);
    // The second pick accounts for the "already exist" line and the first pick for the single "not
    // exist" line.
    EXPECT_EQ(log.Count("CopyLoadLocalPMX dstDirPath already exist"), 1);
    EXPECT_EQ(log.Count("CopyLoadLocalPMX dstDirPath not exist"), 1);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(GlobalNPCScript::chattingNPC->GetComponent<NPCProperty>()->tempModelPath, cached);

    // A cached folder that lost its model file is copied again.
    fs::remove(cached);
    // The folder and its textures are still there, only the model file is missing, so a check for
    // the folder alone would not trigger the copy.
    GameObject* second = GlobalNPCScript::chattingNPC.get();
    rig.viewer->CopyLoadLocalPMX(picked);
    ASSERT_TRUE(rig.WaitForNewCurrent(second));
    EXPECT_TRUE(fs::exists(cached));
    // One from the first pick and one from this repair; the reuse in between added none.
    EXPECT_EQ(log.Count("CopyLoadLocalPMX dstDirPath not exist"), 2);
}

// Goes straight to CopyLoadLocalVRM without the picker, then checks the avatar, the expression
// codes and a failed load on the same character.
TEST(Viewer, APickedVrmIsCachedAndCurrentAndItsHappyCodeMovesTheTexture) {
    PARLORA_REQUIRE_FIXTURE(fixture, "models/vrm/expressions_overrides.vrm");
    ViewerRig rig;
    rig.viewer->CopyLoadLocalVRM(fixture);
    ASSERT_TRUE(rig.WaitForNewCurrent(nullptr));
    GameObject* vrm = GlobalNPCScript::chattingNPC.get();
    // A VRM is cached as a single file named by its hash, without the folder of its own that a PMX
    // gets.
    EXPECT_TRUE(fs::exists(ModelDir() + "/" + Md5(fixture) + ".vrm"));
    EXPECT_EQ(vrm->tag, "NPC");
    auto* animator = vrm->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->isHuman());
    // A bone without a mapping has an empty name, so the non-empty names are counted. The expected
    // 22 belongs to this fixture and changes with it.
    int mapped = 0;
    for (int i = 0; i < engine::HumanTrait::BoneCount; ++i)
        if (!animator->avatar()->GetBoneName(static_cast<engine::HumanBodyBones>(i)).empty()) ++mapped;
    EXPECT_EQ(mapped, 22);
    ASSERT_NE(vrm->GetComponent<NPCProperty>(), nullptr);
    auto* instance = vrm->GetComponent<VRM::VrmInstance>();
    ASSERT_NE(instance, nullptr);
    for (auto& r : instance->renderers) EXPECT_TRUE(r->enabled());
    // at() throws on an empty list, which fails the test rather than reading past the end.
    auto& window = *instance->materials.at(0);
    GlobalNPCScript::setTargetNPCEmo(vrm, 12);
    // Scale 0.125 shows one eighth of the texture on each axis, and offset 0.875 starts at the
    // last eighth, so code 12 shows the range 0.875 to 1 both ways. Code 0 below moves only the X
    // offset back to 0.
    EXPECT_EQ(window.mainTextureOffset(), engine::Vector2(0.875f, 0.875f));
    EXPECT_EQ(window.mainTextureScale(), engine::Vector2(0.125f, 0.125f));
    GlobalNPCScript::setTargetNPCEmo(vrm, 0);
    EXPECT_EQ(window.mainTextureOffset(), engine::Vector2(0.0f, 0.875f));

    // A damaged file builds nothing: the current character stays.
    const std::string broken = rig.app.dataPath() + "/broken.vrm";
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // load reads them. They begin with the glTF magic, but no valid header follows.
    std::ofstream(broken, std::ios::binary) << "glTF this is not a model";
    rig.viewer->CopyLoadLocalVRM(broken);
    // The result is ignored on purpose of the check below: what counts is that the current
    // character is still the same object after the load has ended and a little more time has
    // passed.
    rig.app.RunUntil([&] { return !rig.loadingShown(); }, 10);
    rig.app.RunFor(0.2);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), vrm);
}

// None of the paths picked here is created by the test, since routing looks at the extension alone
// and the refused picks go no further than a toast.
TEST(Viewer, PickersRouteByExtensionAndToastCancelsAndOtherFiles) {
    ViewerRig rig;
    struct Case {
        // No answer and an empty list are separate cases that must end in the same toast.
        FilePicker::Answer answer;
        // Type 0 takes pmx, vrm and zip, type 1 only pmx and zip, so the .vrm pick is refused
        // under type 1 and its toast leaves vrm out.
        int modelType;
        const char* toast;
    } cases[] = {
        {std::nullopt, 0, "选择本地模型文件失败"},
        {std::vector<std::string>{}, 1, "选择本地模型文件失败"},
        {std::vector<std::string>{"/x/a.txt"}, 0, "只支持加载后缀为pmx/vrm/zip文件"},
        {std::vector<std::string>{"/x/a.vrm"}, 1, "只支持加载后缀为pmx/zip文件"},
    };
    for (auto& c : cases) {
        // The answer is queued before the click so that the picker finds it when it is opened.
        FilePicker::Enqueue(c.answer);
        rig.viewer->OnOpenClicked("/start", c.modelType);
        rig.app.Step(0.02);
        rig.app.Step(0.02);
        EXPECT_EQ(engine::Toast::Last(), c.toast);
    }
    // Still the last request of the loop, because the zip pick has not been made yet.
    EXPECT_EQ(FilePicker::Shown().back().title, "加载场景文件");
    EXPECT_EQ(FilePicker::Shown().back().initialPath, "/start");
    // A zip opens the code-page dialog.
    FilePicker::Enqueue(std::vector<std::string>{"/x/a.zip"});
    rig.viewer->OnOpenClicked("", 0);
    rig.app.Step(0.02);
    rig.app.Step(0.02);
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->GetText(), "检测到加载ZIP压缩包，如出现白模，请尝试选择其他选项再加载");
}

// The stored path must change only with a successful build, because the next start restores the
// scene from it. The test therefore checks path and scene together after each load, then starts a
// second viewer from what was stored.
TEST(Viewer, ASceneModelReplacesTheOldOneOnlyOnceBuiltAndIsRestoredHiddenAtStart) {
    PARLORA_REQUIRE_FIXTURE(fixture, "models/small/bone_flag_test.pmx");
    ViewerRig rig;
    auto* scenery = engine::GameObject::Create("DefaultScene");
    rig.viewer->_defaultSceneObject = scenery;
    const std::string md5 = Md5(fixture);
    // Named by the same hash scheme as characters, but under the scene directory.
    const std::string cached = GlobalNPCScript::GetSceneModelDir() + "/pmx-" + md5 + "/" + md5 + ".pmx";
    rig.viewer->CopyLoadLocalPMXScene(fixture, false);
    ASSERT_TRUE(rig.app.RunUntil([] { return static_cast<bool>(GlobalNPCScript::chattingScene); }, 30));
    engine::Ref<GameObject> first = GlobalNPCScript::chattingScene;
    EXPECT_TRUE(scenery->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetString(GlobalConstants::KEY_LAST_CUSTOM_SCENE_PATH), cached);
    EXPECT_NE(first->GetComponent<ModelResourceTracker>(), nullptr);

    // A scene file that is not a model: the old scene stays and the stored path too.
    const std::string bad = rig.app.dataPath() + "/bad/scene.pmx";
    fs::create_directories(fs::path(bad).parent_path());
    std::ofstream(bad, std::ios::binary) << "PMX not really";
    rig.viewer->CopyLoadLocalPMXScene(bad, true);
    rig.app.RunUntil([&] { return !rig.loadingShown(); }, 10);
    rig.app.RunFor(0.1);
    // The damaged file exists and gets as far as loading, unlike the missing path further down,
    // which is answered with a toast within one frame.
    EXPECT_EQ(GlobalNPCScript::chattingScene.get(), first.get());
    EXPECT_EQ(engine::PlayerPrefs::GetString(GlobalConstants::KEY_LAST_CUSTOM_SCENE_PATH), cached);
    EXPECT_TRUE(scenery->activeSelf());

    rig.viewer->CopyLoadLocalPMXScene("/no/such/scene.pmx", true);
    rig.app.Step(0.02);
    EXPECT_EQ(engine::Toast::Last(), "当前场景文件不存在");

    // At start the stored scene comes back; "show" 0 keeps it hidden.
    GlobalNPCScript::chattingScene.reset();
    // Destroyed after the static reference is dropped, so that the wait below can only be
    // satisfied by a scene the second viewer restores.
    engine::Object::DestroyImmediate(first.get());
    // Written before the second viewer exists, as it is read when that viewer starts.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_CUSTOM_SCENE_SHOW, 0);
    auto* second = engine::GameObject::Create("Viewer2")->AddComponent<ViewerUI>();
    // Both fields are set before the app takes another step, so they are in place when the restore
    // runs.
    second->globalNPCScript = rig.npcs;
    second->_defaultSceneObject = scenery;
    ASSERT_TRUE(rig.app.RunUntil([] { return static_cast<bool>(GlobalNPCScript::chattingScene); }, 30));
    auto* mmd = GlobalNPCScript::chattingScene->GetComponent<Figura::Rendo3D::MMDModel>();
    ASSERT_NE(mmd, nullptr);
    ASSERT_TRUE(mmd->SkinnedMeshRenderer);
    // Hidden means the scene is loaded and current with its renderer switched off, so the test
    // looks at the renderer and not at whether the object exists.
    EXPECT_FALSE(mmd->SkinnedMeshRenderer->enabled());
    EXPECT_TRUE(scenery->activeSelf());
}
