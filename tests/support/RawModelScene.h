/*
 * Loads a model file, copies its vertices into one mesh and makes a sub-mesh and a material for
 * each part at the same position in both lists. BuildRawModelScene drives this and calls
 * LoadAnyTexture for parts that name a texture; when that returns null, the part keeps its diffuse
 * colour alone. The returned struct shares ownership of the model, mesh and materials, while the
 * renderer belongs to the GameObject created on the way.
 */
#pragma once
// A parsed model put on screen as it stands in its file, without the app's model build: one mesh
// (UVs as (u, 1 - v), a sub-mesh per part) drawn by a MeshRenderer with one material per part
// (diffuse colour and main texture only). Header-only, so that the render benchmark can use it too.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ImageConversion.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture2D.h"
#include "model/BitmapLoader.h"
#include "model/ModelReader.h"
#include "model/TargaImage.h"

namespace testsupport {

struct RawModelScene {
    std::shared_ptr<Figura::Model::RawMMDModel> model;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<std::shared_ptr<engine::Material>> materials;
    // Not owned: it points to a component of the created GameObject and must not be used once that
    // object is destroyed.
    engine::MeshRenderer* renderer = nullptr;
};

// The texture at `path` (TGA, BMP, PNG or JPEG by content), or null when it does not load.
inline std::shared_ptr<engine::Texture2D> LoadAnyTexture(const std::string& path) {
    if (!std::filesystem::exists(path)) return nullptr;
    std::string ext = Figura::Reader::ModelReader::LowerExtension(path);
    try {
        // TGA is picked by extension, since the format has no signature at its start; other files
        // go to the decoders below.
        if (ext == ".tga") return Figura::Rendo3D::ImageLoader::TargaImage::LoadTargaImage(path);
        // A null result moves on to ImageConversion, but an exception ends in the catch and gives
        // null without a second attempt.
        if (auto image = BitmapLoader::LoadFromFile(path)) {
            auto t = std::make_shared<engine::Texture2D>(image->Width(), image->Height(), engine::TextureFormat::RGBA32,
                                                         false);
            t->SetPixels(image->Pixels());
            t->Apply();
            return t;
        }
        auto bytes = Figura::Reader::ModelReader::ReadAllBytes(path);
        // The 1 by 1 size is only a starting point for LoadImage, whose result decides whether the
        // texture is returned.
        auto t = std::make_shared<engine::Texture2D>(1, 1, engine::TextureFormat::RGBA32, false);
        if (engine::ImageConversion::LoadImage(*t, bytes)) return t;
    } catch (const std::exception&) {
    }
    return nullptr;
}

inline RawModelScene BuildRawModelScene(const std::string& path) {
    RawModelScene scene;
    scene.model = Figura::Reader::ModelReader::LoadMmdModel(path, {});
    const auto& m = *scene.model;
    std::vector<engine::Vector3> positions, normals;
    std::vector<engine::Vector2> uvs;
    for (const auto& v : m.Vertices) {
        positions.push_back(v.Coordinate);
        normals.push_back(v.Normal);
        uvs.push_back({v.UvCoordinate.x, 1.0f - v.UvCoordinate.y});
    }
    scene.mesh = std::make_shared<engine::Mesh>();
    // Sixteen-bit indices reach only vertices 0 to 65535, which a detailed model can exceed.
    scene.mesh->SetIndexFormat(engine::IndexFormat::UInt32);
    scene.mesh->SetVertices(positions);
    scene.mesh->SetNormals(normals);
    scene.mesh->SetUVs(0, uvs);
    scene.mesh->SetSubMeshCount(static_cast<int>(m.Parts.size()));
    const std::string folder = std::filesystem::path(path).parent_path().string();
    for (std::size_t p = 0; p < m.Parts.size(); ++p) {
        const auto& part = m.Parts[p];
        // BaseShift and TriangleIndexNum count indices: a shift of 300 with 12 indices copies
        // entries 300 to 311, four triangles.
        std::vector<int> tris(m.TriangleIndexes.begin() + part.BaseShift,
                              m.TriangleIndexes.begin() + part.BaseShift + part.TriangleIndexNum);
        // The false puts off the bounds, which are computed once after the loop.
        scene.mesh->SetTriangles(tris, static_cast<int>(p), false);
        auto material = std::make_shared<engine::Material>(nullptr);
        material->name = part.Material.Name;
        material->SetColor("_Color", part.Material.DiffuseColor);
        if (part.Material.Texture) {
            std::string texturePath = part.Material.Texture->TexturePath;
            // Model files often store Windows separators, and elsewhere a backslash is an ordinary
            // character in a file name.
            for (char& c : texturePath) if (c == '\\') c = '/';
            if (auto tex = LoadAnyTexture(folder + "/" + texturePath)) {
                tex->name = texturePath;
                material->SetMainTexture(tex);
            }
        }
        // Cull mode 0 turns culling off, so both sides are drawn.
        if (part.Material.DrawDoubleFace) material->SetFloat("_Cull", 0);
        bool seeThrough = part.Material.DiffuseColor.a < 0.9999f;
        // The pixel scan is needed only when the diffuse alpha has not settled the matter.
        if (auto tex = material->mainTexture(); tex && !seeThrough) {
            for (const auto& c : tex->GetPixels32()) {
                // Alpha 252 to 255 still counts as opaque; a single pixel at 251 or lower makes
                // the whole part see-through.
                if (c.a < 252) {
                    seeThrough = true;
                    break;
                }
            }
        }
        // Queue 3000 is for transparent materials, drawn after the opaque ones so that they blend
        // over them.
        if (seeThrough) material->SetRenderQueue(3000);
        // Added for textureless parts too, so material p stays matched to sub-mesh p.
        scene.materials.push_back(material);
    }
    scene.mesh->RecalculateBounds();
    auto* go = engine::GameObject::Create(m.Name.empty() ? "Model" : m.Name);
    go->AddComponent<engine::MeshFilter>()->sharedMesh = scene.mesh;
    scene.renderer = go->AddComponent<engine::MeshRenderer>();
    scene.renderer->SetSharedMaterials(scene.materials);
    return scene;
}

}  // namespace testsupport
