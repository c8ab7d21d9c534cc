/*
 * Checks loading assets by path below a resources root, the cache behind it, and the shaders and
 * materials built on it. The fixture points the global root at a temporary folder, which tests
 * fill with small files before loading them by path without extension. Loaded assets are shared
 * pointers that the cache also holds, so the unload test watches them through weak pointers. The
 * last test reads the real resources folder and so depends on the fixture putting the root back.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>

#include "TestApp.h"
#include "engine/File.h"
#include "engine/ImageConversion.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "engine/SourceDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A resources folder of its own for each test; the usual root comes back afterwards.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept for TearDown, because the root is global and later tests use it.
        previous_ = Resources::root();
        dir_ = fs::temp_directory_path() / ("parlora-res-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        Resources::SetRoot(dir_.string());
    }
    void TearDown() override {
        Resources::SetRoot(previous_);
        fs::remove_all(dir_);
    }
    // Creates the parent folders first, as writing a file does not make them.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir_ / rel).parent_path());
        File::WriteAllText((dir_ / rel).string(), text);
    }
    void WritePng(const std::string& rel, int w, int h) {
        // No pixels are set: the tests look only at the size.
        Texture2D t(w, h);
        fs::create_directories((dir_ / rel).parent_path());
        File::WriteAllBytes((dir_ / rel).string(), ImageConversion::EncodeToPNG(t));
    }
    void WriteBmp(const std::string& rel, int w, int h) {
        // Three bytes a pixel without row padding, as stbi_write_bmp expects. The cast comes first
        // so that the product is computed in size_t.
        std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3, 200);
        fs::create_directories((dir_ / rel).parent_path());
        stbi_write_bmp((dir_ / rel).string().c_str(), w, h, 3, rgb.data());
    }
    fs::path dir_;
    std::string previous_;
};

// An asset type known only to this file. It has no loader until a test registers one, and it holds
// another asset, so unloading has to follow a chain.
struct Bundle {
    std::shared_ptr<Texture2D> texture;
};

}  // namespace

TEST_F(ResourcesTest, LoadsTexturesShadersAndControllersByPath) {
    WriteBmp("Figura/SysToon/toon01.bmp", 4, 2);
    WritePng("Pictures/face.png", 3, 5);
    Write("Shaders/VRM/UnlitTexture.shader",
          R"({"renderQueue": 2450, "properties": {"_Color": {"type": "Color", "default": [1, 0.5, 1, 1]},
             "_Cutoff": {"type": "Range", "default": 0.5}, "_MainTex": {"type": "Texture"}}})");
    Write("Animation/Female/Controller/Idle.controller",
          R"({"parameters": [{"name": "state", "type": "Int", "default": 2}, {"name": "go", "type": "Trigger"}],
             "states": [{"name": "Idle", "motion": "idle01"}]})");

    auto toon = Resources::Load<Texture2D>("Figura/SysToon/toon01");
    ASSERT_TRUE(toon);
    EXPECT_EQ(toon->width(), 4);
    EXPECT_EQ(toon->height(), 2);
    EXPECT_EQ(toon->name, "toon01");
    EXPECT_EQ(Resources::Load<Texture2D>("Figura/SysToon/toon01"), toon);  // cached: the same object
    // Backslashes count as slashes, and the cache sees one path, not two.
    EXPECT_EQ(Resources::Load<Texture2D>("Figura\\SysToon\\toon01"), toon);
    auto face = Resources::Load<Texture2D>("Pictures/face");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->height(), 5);

    // The shader name is its path below "Shaders", without the extension.
    auto shader = Shader::Find("VRM/UnlitTexture");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->name, "VRM/UnlitTexture");
    EXPECT_EQ(shader->renderQueue(), 2450);
    EXPECT_TRUE(shader->HasProperty("_MainTex"));
    EXPECT_EQ(Shader::Find("VRM/UnlitTexture"), shader);

    auto controller = Resources::Load<RuntimeAnimatorController>("Animation/Female/Controller/Idle");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->name, "Idle");
    ASSERT_EQ(controller->parameters.size(), 2u);
    EXPECT_EQ(controller->parameters[0].type, AnimatorControllerParameterType::Int);
    // A controller parameter's default is read by its declared type, here Int.
    EXPECT_EQ(controller->parameters[0].defaultInt, 2);
    ASSERT_EQ(controller->states.size(), 1u);
    EXPECT_EQ(controller->states[0].motion, "idle01");

    // Absent, of another type, unparsable, or outside the folder: nothing.
    Write("Shaders/Broken.shader", "{not json");
    Write("outside.png", "x");
    struct Case {
        const char* path;
    } missing[] = {{"Figura/SysToon/toon02"}, {"Pictures/face.png"}, {"../outside"}, {"Pictures/../../outside"},
                   {"/etc/passwd"}, {""}};
    // "Pictures/face.png" fails although the file exists, because paths are given without the
    // extension. The empty path loads nothing either.
    for (const auto& c : missing) EXPECT_FALSE(Resources::Load<Texture2D>(c.path)) << c.path;
    EXPECT_FALSE(Shader::Find("Broken"));
    EXPECT_FALSE(Shader::Find("VRM/Missing"));
    // The file is there, but a PNG is no shader: the requested type decides what may be loaded.
    EXPECT_FALSE(Resources::Load<Shader>("Pictures/face"));
    EXPECT_FALSE(Resources::Load<Bundle>("Pictures/face"));  // no loader for the type
}

TEST_F(ResourcesTest, UnloadUnusedAssetsFreesOnlyWhatNothingHolds) {
    WritePng("a.png", 1, 1);
    WritePng("b.png", 1, 1);
    WritePng("c.png", 1, 1);
    WritePng("d.png", 1, 1);
    Write("bundle.bundle", "d");
    // An asset type of the caller's own that holds another cached asset.
    Resources::RegisterLoader<Bundle>({".bundle"}, [](const std::string& file) {
        auto b = std::make_shared<Bundle>();
        // Loading from inside a loader is allowed, so one Load of the bundle puts two assets in
        // the cache. The file's text is the path of the second, "d".
        b->texture = Resources::Load<Texture2D>(File::ReadAllText(file));
        return b;
    });

    auto a = Resources::Load<Texture2D>("a");  // held by code
    auto material = std::make_shared<Material>(nullptr);
    material->SetMainTexture(Resources::Load<Texture2D>("b"));  // held by a material held by code
    // Weak, so that the test's own variable does not count as a holder.
    std::weak_ptr<Texture2D> b = material->mainTexture();
    // The returned pointer dies at the end of this statement, which leaves the cache as the only
    // owner.
    std::weak_ptr<Texture2D> c = Resources::Load<Texture2D>("c");  // held by nothing
    std::weak_ptr<Bundle> bundle = Resources::Load<Bundle>("bundle");  // holds d; nothing holds it
    std::weak_ptr<Texture2D> d = bundle.lock()->texture;
    ASSERT_FALSE(c.expired());
    ASSERT_FALSE(d.expired());
    // a, b, c and the bundle were loaded here, and d by the bundle's loader.
    EXPECT_EQ(Resources::cachedCount(), 5u);

    // d becomes unused only once the bundle is freed, so a single look over the cache is not
    // enough: unloading goes on while it still finds something to free.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 3u);  // c, the bundle, then d which it held
    EXPECT_TRUE(c.expired());
    EXPECT_TRUE(bundle.expired());
    EXPECT_TRUE(d.expired());
    EXPECT_FALSE(b.expired());
    EXPECT_EQ(Resources::Load<Texture2D>("a"), a);  // still the cached object
    EXPECT_EQ(Resources::Load<Texture2D>("b"), b.lock());

    // Once the material lets go, its texture goes at the next unload.
    material.reset();
    // The material was the last holder of b outside the cache; a is still held by the test.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(b.expired());
    EXPECT_EQ(Resources::cachedCount(), 1u);

    // A destroyed asset is loaded afresh.
    Object::DestroyImmediate(a.get());
    auto again = Resources::Load<Texture2D>("a");
    ASSERT_TRUE(again);
    // The test still holds the destroyed object, so its address cannot be reused and the
    // comparison is meaningful.
    EXPECT_NE(again, a);
    EXPECT_EQ(again->width(), 1);
}

TEST(Material, PropertiesKeywordsAndQueue) {
    auto shader = Shader::Parse("Test/Lit", R"({"renderQueue": 2450, "properties": {
        "_Color": {"type": "Color", "default": [1, 0.5, 1, 1]}, "_Cutoff": {"type": "Range", "default": 0.5},
        "_MainTex": {"type": "Texture"}}})");
    ASSERT_TRUE(shader);
    Material m(shader);
    // Unset properties read as the shader's defaults; undeclared and unset ones as zero.
    EXPECT_EQ(m.color(), Color(1, 0.5f, 1, 1));
    EXPECT_EQ(m.GetFloat("_Cutoff"), 0.5f);
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_Shininess"));
    // Reading an undeclared property neither fails nor creates it; the property exists from the
    // first set onwards.
    EXPECT_EQ(m.GetFloat("_Shininess"), 0.0f);
    m.SetFloat("_Shininess", 20);
    EXPECT_TRUE(m.HasProperty("_Shininess"));
    m.SetInt("_AlphaMode", 2);
    // SetInt writes a value that GetFloat can read: 2 comes back as 2.0.
    EXPECT_EQ(m.GetFloat("_AlphaMode"), 2.0f);
    m.SetInteger("_DoubleSided", 1);
    EXPECT_EQ(m.GetInteger("_DoubleSided"), 1);
    m.SetVector("_RimColor", Vector4(1.1f, 1, 0.9f, 0.7f));
    // Vectors and colours share their storage, and components above 1 are not clamped.
    EXPECT_EQ(m.GetColor("_RimColor"), Color(1.1f, 1, 0.9f, 0.7f));

    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetMainTexture(tex);
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
    EXPECT_EQ(m.mainTextureScale(), Vector2(1, 1));
    m.SetTextureScale("_ToonTex", Vector2(2, 3));
    EXPECT_EQ(m.GetTexture("_ToonTex"), nullptr);
    // A scale is kept for a slot that has no texture.
    EXPECT_EQ(m.GetTextureScale("_ToonTex"), Vector2(2, 3));

    m.EnableKeyword("SELFSHADOW_ON");
    m.EnableKeyword("SELFSHADOW_ON");
    m.EnableKeyword("_ALPHABLEND_ON");
    m.DisableKeyword("SELFSHADOW_OFF");
    EXPECT_TRUE(m.IsKeywordEnabled("SELFSHADOW_ON"));
    // Enabling twice lists a keyword once, in order of enabling, and disabling one that was not
    // enabled changes nothing.
    EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"SELFSHADOW_ON", "_ALPHABLEND_ON"}));
    m.DisableKeyword("SELFSHADOW_ON");
    EXPECT_FALSE(m.IsKeywordEnabled("SELFSHADOW_ON"));

    // The queue is the shader's until set; a material without a shader draws in 2000.
    EXPECT_EQ(m.renderQueue(), 2450);
    m.SetRenderQueue(3000);
    EXPECT_EQ(m.renderQueue(), 3000);
    m.SetShader(std::make_shared<Shader>("Custom/VoidShader", 1000));
    // A queue set on the material wins over the new shader's 1000.
    EXPECT_EQ(m.renderQueue(), 3000);
    EXPECT_EQ(Material(nullptr).renderQueue(), 2000);

    // A copy is independent.
    Material copy(m);
    copy.SetFloat("_Shininess", 1);
    copy.EnableKeyword("X");
    EXPECT_EQ(m.GetFloat("_Shininess"), 20.0f);
    EXPECT_FALSE(m.IsKeywordEnabled("X"));
    // The copy shares the texture object; its values and keywords are its own.
    EXPECT_EQ(copy.mainTexture(), tex);
    // Copying gives the new material an instance id of its own.
    EXPECT_NE(copy.GetInstanceID(), m.GetInstanceID());
}

TEST(Resources, ShippedShadersAreFoundByName) {
    // Fails early if an earlier test left another root behind, since the lookups below would then
    // search the wrong folder.
    ASSERT_EQ(Resources::root(), PARLORA_SOURCE_DIR "/resources");
    struct Case {
        const char* name;
        int queue;
    } cases[] = {{"VRM/UnlitTexture", 2000}, {"VRM/UnlitTransparentZWrite", 3000}, {"Custom/VoidShader", 2000}};
    for (const auto& c : cases) {
        auto shader = Shader::Find(c.name);
        ASSERT_TRUE(shader) << c.name;
        EXPECT_EQ(shader->name, c.name);
        EXPECT_EQ(shader->renderQueue(), c.queue) << c.name;
    }
}
