// Texture lookup in the model's folder, the shared toons, size caps, and the two material styles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ModelBuildSupport.h"
#include "engine/Debug.h"
#include "engine/ImageConversion.h"
#include "engine/Resources.h"
#include "engine/Shader.h"
#include "model/MaterialLoader.h"
#include "model/TextureLoader.h"
#include "engine/SourceDir.h"

using namespace modelbuild_test;
using engine::Color;
using engine::Texture2D;
using Figura::Material::MMDMaterial;
using Figura::Material::MMDTexture;
namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(PARLORA_SOURCE_DIR) / "tests/data/textures";

void WritePng(const fs::path& path, int w, int h, float alphaOfFirstPixel = 1) {
    Texture2D tex(w, h);
    std::vector<Color> pixels(static_cast<std::size_t>(w * h), Color(0.5f, 0.5f, 0.5f, 1));
    // One pixel carries the given alpha and the rest stay opaque, so a texture counted as
    // transparent shows that a single pixel is enough. The size must be at least 1x1 for this
    // write to be in range.
    pixels[0].a = alphaOfFirstPixel;
    tex.SetPixels(pixels);
    auto bytes = engine::ImageConversion::EncodeToPNG(tex);
    // The temporary stream closes at the end of this statement, so the bytes are flushed before a
    // loader opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A model folder with textures in it, and a file beside it that is outside.
struct Folder {
    TempDir dir;
    fs::path model, outside;
    Folder() {
        model = dir.path / "model";
        // Creates the model folder and its subfolder in one call. It has to come first, since
        // copy_file does not create missing parent folders.
        fs::create_directories(model / "tex");
        fs::copy_file(kData / "b24_v3.bmp", model / "tex" / "skin.bmp");
        // Bitmap data under a name with no extension: the file must load although its name does
        // not tell the format.
        fs::copy_file(kData / "b24_v3.bmp", model / "face");
        fs::copy_file(kData / "b24_v3.bmp", model / "tex" / "toon01.bmp");
        fs::copy_file(kData / "t32.tga", model / "hair.tga");
        fs::copy_file(kData / "d_dxt5.dds", model / "eye.dds");
        WritePng(model / "IMG.PNG", 4, 2);
        outside = dir.path / "secret.bmp";
        fs::copy_file(kData / "b24_v3.bmp", outside);
        // The two links differ in where they lead. This one sits in the model folder but points
        // out of it and must be refused; the next stays inside, loads, and carries the link's
        // name, not the name of its target.
        fs::create_symlink(outside, model / "link.bmp");
        fs::create_symlink(model / "hair.tga", model / "inlink.tga");
    }
    std::string Dir() const { return model.string(); }
};

}  // namespace

TEST(ModelTextures, FilesAreFoundInsideTheModelFolderOnly) {
    Folder f;
    TestApp app;
    TextureLoader loader(f.Dir(), 2048);
    struct Case {
        std::string path;
        std::string name;  // "" when no texture loads
    } cases[] = {
        {"tex\\skin.bmp", "skin.bmp"},       {"tex/skin.bmp", "skin.bmp"},   {"face", "face"},
        {"IMG.PNG", "IMG.PNG"},              {"hair.tga", "hair.tga"},        {"eye.dds", "eye.dds"},
        {"tex/toon01.bmp", "toon01.bmp"},    {"inlink.tga", "inlink.tga"},    {"missing.png", ""},
        {f.outside.string(), ""},            {"../secret.bmp", ""},           {"tex/../../secret.bmp", ""},
        {"link.bmp", ""},                    {"", ""},
    };
    for (const auto& c : cases) {
        auto tex = loader.LoadTexture(c.path);
        if (c.name.empty()) {
            EXPECT_EQ(tex, nullptr) << c.path;
        } else {
            ASSERT_NE(tex, nullptr) << c.path;
            EXPECT_EQ(tex->name, c.name) << c.path;
            EXPECT_GT(tex->width(), 1) << c.path;
        }
    }
    EXPECT_EQ(loader.LoadTexture("IMG.PNG")->width(), 4);

    // One texture per path; failures are tried (and logged) again.
    EXPECT_EQ(loader.LoadTexture("tex/skin.bmp"), loader.LoadTexture("tex\\skin.bmp"));
    // Capturing starts after the table loop, which has already tried missing.png once. The two
    // calls below therefore account for the expected count of 2, and a remembered failure would
    // give fewer.
    engine::LogCapture log;
    EXPECT_EQ(loader.LoadTexture("missing.png"), nullptr);
    EXPECT_EQ(loader.LoadTexture("missing.png"), nullptr);
    EXPECT_EQ(log.Count("texture file not exists " + f.Dir() + "/missing.png"), 2);
    // The typed null pointer selects the overload taking an MMDTexture, which must answer with
    // null for a material that has no texture.
    EXPECT_EQ(loader.LoadTexture(std::shared_ptr<MMDTexture>()), nullptr);
}

TEST(ModelTextures, SharedToonsComeFromTheResources) {
    // The model folder holds no files, so a toon that loads here can come from nowhere but the
    // shared resources.
    TempDir empty;
    TestApp app;
    TextureLoader loader(empty.path.string(), 2048);
    for (const std::string name : {"toon0.bmp", "toon01.bmp", "toon09.bmp", "toon10.bmp"}) {
        auto tex = loader.LoadTexture(name);
        ASSERT_NE(tex, nullptr) << name;
        // Compares with the resource itself, so a fresh copy with the same pixels would not pass.
        // The stem drops the extension: "toon01.bmp" is looked up as "Figura/SysToon/toon01".
        EXPECT_EQ(tex, engine::Resources::Load<Texture2D>("Figura/SysToon/" + fs::path(name).stem().string()));
    }
    EXPECT_EQ(loader.LoadTexture("toon11.bmp"), nullptr);
}

TEST(ModelTextures, LargeTexturesAreCappedKeepingTheirShape) {
    TestApp app;
    TextureLoader loader("", 2048);
    // The longer side becomes 2048 and the other follows, rounded to the nearest pixel: 1000 *
    // 2048 / 3000 is 682.67, giving 683. For 2049x10 the short side works out at 9.995 and must
    // stay 10, which truncation would turn into 9.
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{3000, 1000, 2048, 683}, {1000, 3000, 683, 2048}, {2048, 1024, 2048, 1024}, {2049, 10, 2048, 10},
                 {10, 2049, 10, 2048}};
    for (const auto& c : cases) {
        auto tex = std::make_shared<Texture2D>(c.w, c.h);
        loader.RescaleLargeTexture(tex);
        EXPECT_EQ(tex->width(), c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(tex->height(), c.eh) << c.w << "x" << c.h;
    }
    // A cap of 0 turns rescaling off, so the width of 3000 survives.
    TextureLoader off("", 0);
    auto big = std::make_shared<Texture2D>(3000, 4);
    off.RescaleLargeTexture(big);
    EXPECT_EQ(big->width(), 3000);
}

TEST(ModelTextures, MaterialStylesTransparencyAndValues) {
    Folder f;
    // 0.98 of 255 is 249.9, so the pixel stays below full alpha even in an eight-bit channel.
    WritePng(f.model / "clear.png", 2, 2, 0.98f);
    WritePng(f.model / "solid.png", 2, 2, 1.0f);
    TestApp app;
    TextureLoader textures(f.Dir(), 2048);
    MaterialLoader loader(textures);
    auto material = [](float diffuseAlpha, float edgeAlpha, const char* texture) {
        MMDMaterial m;
        m.Name = "part";
        m.DiffuseColor = Color(0.5f, 0.9f, 0.9f, diffuseAlpha);
        m.EdgeColor = Color(0, 0, 0, edgeAlpha);
        if (texture) m.Texture = std::make_shared<MMDTexture>(texture);
        return m;
    };
    // Each transparent row has one cause with the rest opaque: diffuse alpha, edge alpha, or a
    // texture pixel below 1. The last row shows that a texture which fails to load does not make
    // the material transparent.
    struct Case {
        MMDMaterial m;
        bool transparent;
    } cases[] = {{material(1, 1, "solid.png"), false}, {material(0.999f, 1, "solid.png"), true},
                 {material(1, 0.5f, nullptr), true},      {material(1, 1, "clear.png"), true},
                 {material(1, 1, "missing.png"), false}};
    for (const auto& c : cases) {
        auto def = loader.LoadMaterial(c.m, MMDRendoConfig{});
        ASSERT_TRUE(def->shader());
        EXPECT_EQ(def->shader()->name, c.transparent ? "VRM/UnlitTransparentZWrite" : "VRM/UnlitTexture");
        EXPECT_FLOAT_EQ(def->GetFloat("_Opacity"), c.m.DiffuseColor.a);
        auto toon = loader.LoadMToon10Material(c.m, MMDRendoConfig{});
        // Both loaders must reach the same verdict. Here it shows as the render queue, where 3000
        // draws after the opaque 2000, and as the alpha mode and blend keyword that have to agree
        // with it.
        EXPECT_EQ(toon->renderQueue(), c.transparent ? 3000 : 2000);
        EXPECT_EQ(toon->GetInteger("_AlphaMode"), c.transparent ? 2 : 0);
        EXPECT_EQ(toon->IsKeywordEnabled("_ALPHABLEND_ON"), c.transparent);
        // A dark diffuse colour becomes light grey.
        EXPECT_EQ(toon->GetColor("_Color"), Color(0.95f, 0.95f, 0.95f, c.m.DiffuseColor.a));
    }

    MMDMaterial m = material(1, 1, "solid.png");
    // 0.8 in each channel does not count as dark, so the colour is expected back unchanged, unlike
    // the 0.5, 0.9, 0.9 used above.
    m.DiffuseColor = Color(0.8f, 0.8f, 0.8f, 1);
    m.DrawEdge = true;
    m.SubTexture = std::make_shared<MMDTexture>("tex/skin.bmp");
    // The first four fields are inputs and the last three the expected toon values. Shininess 0, 5
    // and 20 gives a shift of -0.1, 0.4 and 1. Outline width is not proportional to edge size: 0.3
    // gives 0.0003 but 1 gives 0.0005, and a material without an edge gets 0.
    struct Look {
        float shininess, edge;
        bool drawEdge;
        Figura::Material::SubTextureTypeEnum sphere;
        float shift, toony, outline;
    } looks[] = {{0, 1, true, Figura::Material::SubTextureTypeEnum::MatSubTexSph, -0.1f, 0, 0.0005f},
                 {20, 0.3f, true, Figura::Material::SubTextureTypeEnum::MatSubTexSpa, 1, 1, 0.0003f},
                 {5, 1, false, Figura::Material::SubTextureTypeEnum::MatSubTexSub, 0.4f, 1, 0}};
    for (const auto& l : looks) {
        // The one material is reused, so each field that differs between looks is set again here
        // and nothing carries over from the previous row.
        m.Shiness = l.shininess;
        m.EdgeSize = l.edge;
        m.DrawEdge = l.drawEdge;
        m.SubTextureType = l.sphere;
        auto toon = loader.LoadMToon10Material(m, MMDRendoConfig{});
        EXPECT_EQ(toon->GetColor("_Color"), Color(0.8f, 0.8f, 0.8f, 1));
        EXPECT_NEAR(toon->GetFloat("_ShadingShiftFactor"), l.shift, 1e-6f);
        EXPECT_NEAR(toon->GetFloat("_ShadingToonyFactor"), l.toony, 1e-6f);
        EXPECT_NEAR(toon->GetFloat("_OutlineWidth"), l.outline, 1e-7f);
        EXPECT_EQ(toon->IsKeywordEnabled("_MTOON_OUTLINE_WORLD"), l.drawEdge);
        EXPECT_EQ(toon->GetColor("_RimColor") == Color(1.1f, 1, 0.9f, 0.7f), l.shininess > 0);
        // A sphere texture has a different slot in each style. Sph goes to the matcap or the
        // multiply slot, Spa to the emissive map or the add slot, and Sub fills none of them.
        EXPECT_EQ(toon->GetTexture("_MatcapTex") != nullptr, l.sphere == Figura::Material::SubTextureTypeEnum::MatSubTexSph);
        EXPECT_EQ(toon->IsKeywordEnabled("_MTOON_EMISSIVEMAP"),
                  l.sphere == Figura::Material::SubTextureTypeEnum::MatSubTexSpa);
        auto def = loader.LoadMaterial(m, MMDRendoConfig{});
        EXPECT_EQ(def->GetTexture("_SphereMulTex") != nullptr, l.sphere == Figura::Material::SubTextureTypeEnum::MatSubTexSph);
        EXPECT_EQ(def->GetTexture("_SphereAddTex") != nullptr, l.sphere == Figura::Material::SubTextureTypeEnum::MatSubTexSpa);
        EXPECT_EQ(def->GetTexture("_MainTex")->wrapMode, engine::TextureWrapMode::Repeat);
    }
    // The second argument is the opposite of the expected answer in both calls, which proves that
    // the forced setting overrides it. A value outside the enum throws instead of falling back to
    // either answer.
    EXPECT_TRUE(MMDRendoConfig::DealSwitch(MMDConfigSwitch::ForceTrue, false));
    EXPECT_FALSE(MMDRendoConfig::DealSwitch(MMDConfigSwitch::ForceFalse, true));
    EXPECT_THROW(MMDRendoConfig::DealSwitch(static_cast<MMDConfigSwitch>(7), true), std::out_of_range);
}
