/*
 * Reads a binary glTF holding a VRM 0.x or 1.0 model and builds it as a tree of engine objects
 * under one root. Parse checks the container and picks the VRM extension into a Document; Builder
 * then makes textures, materials, nodes, renderers, avatar and expressions from it. The stages run
 * in that order because later ones look up by index what earlier ones stored. Input that can't be
 * used or skipped throws VrmLoadException, and a failed Build destroys its root first. Renderers
 * stay disabled until ShowMeshes.
 */
#include "model/VrmModelLoader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/Animator.h"
#include "engine/AvatarBuilder.h"
#include "engine/Debug.h"
#include "engine/HumanBodyBones.h"
#include "engine/ImageConversion.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Routine.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Worker.h"
#include "model/VRMBlendShapeProxy.h"

namespace VRM {
namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using tinygltf::Value;

constexpr const char* kMToonShader = "VRM10/MToon10";
constexpr const char* kUnlitShader = "VRM/UnlitTexture";
constexpr const char* kUnlitTransparentShader = "VRM/UnlitTransparentZWrite";
// Elements an accessor without a buffer view (all zeros, then sparse values) may claim.
constexpr std::size_t kMaxImplicitElements = 1u << 24;

// Being noreturn, it can stand at the end of functions that return a value, as after the switches
// in ReadComponent and ReadIndex.
[[noreturn]] void Refuse(const std::string& why) { throw VrmLoadException(why); }

// ---- glTF document ----

struct Document {
    tinygltf::Model gltf;
    // 0 for VRM 0.x and 1 for VRM 1.0. It decides the mirror axis, the source of material settings
    // and the layout of the humanoid, expression and meta data.
    int major = 0;
    // Points into gltf.extensions, so the Document has to stay where Parse filled it; a copy would
    // still point into the old one.
    const Value* vrm = nullptr;  // the "VRM" or "VRMC_vrm" extension
};

// Takes the place of tinygltf's image decoder: the encoded bytes are kept as they are and
// BuildTextures decodes them later. Returning true lets the glTF load go on even when a picture is
// damaged.
bool KeepImageBytes(tinygltf::Image* image, int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
    image->image.assign(bytes, bytes + size);
    image->width = image->height = 0;
    return true;
}

bool NoFileExists(const std::string&, void*) { return false; }
std::string SameFilePath(const std::string& path, void*) { return path; }
// Fails each read, so a URI that names a file on disk can't pull it in. The text added to err is
// there for Parse to report when the load fails.
bool NoFileRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "outside file refused: " + path + "\n";
    return false;
}
bool NoFileWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// rfind with position 0 tests only the start of the string, which makes it a prefix check.
bool IsDataUri(const std::string& uri) { return uri.rfind("data:", 0) == 0; }

// Fills doc or throws. It creates no engine objects, which is what lets LoadAsync run it on a
// worker.
void Parse(const std::vector<std::uint8_t>& bytes, Document& doc) {
    // Twenty bytes are the 12-byte file header plus the 8-byte header of the first chunk. The
    // length is tested first so that memcmp has its four bytes.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) Refuse("not a glTF binary file");
    // tinygltf takes the length as an unsigned int, and the cast below would cut a larger size.
    if (bytes.size() > 0xFFFFFFFFu) Refuse("file too large");
    tinygltf::TinyGLTF loader;
    // Both hooks have to be in place before the load, since tinygltf calls them while it parses.
    loader.SetImageLoader(&KeepImageBytes, nullptr);
    loader.SetFsCallbacks({&NoFileExists, &SameFilePath, &NoFileRead, &NoFileWrite, nullptr});
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&doc.gltf, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                     "")) {
        Refuse("glTF: " + (err.empty() ? std::string("unreadable") : err));
    }
    // An empty uri means the data sits in the binary part of the file, and a data: uri carries its
    // bytes in the JSON. Other uris are refused here by name, as they are for images below.
    for (const auto& b : doc.gltf.buffers) {
        if (!b.uri.empty() && !IsDataUri(b.uri)) Refuse("buffer names an outside file: " + b.uri);
    }
    for (const auto& i : doc.gltf.images) {
        if (!i.uri.empty() && !IsDataUri(i.uri)) Refuse("image names an outside file: " + i.uri);
    }
    // A file with both extensions is read as VRM 1.0 because this test comes first. An extension
    // that is not an object counts as absent.
    if (auto it = doc.gltf.extensions.find("VRMC_vrm"); it != doc.gltf.extensions.end() && it->second.IsObject()) {
        doc.major = 1;
        doc.vrm = &it->second;
    } else if (auto it0 = doc.gltf.extensions.find("VRM"); it0 != doc.gltf.extensions.end() && it0->second.IsObject()) {
        doc.major = 0;
        doc.vrm = &it0->second;
    } else {
        Refuse("no VRM extension in the file");
    }
}

// ---- JSON values ----

const Value& Member(const Value& v, const char* key) {
    // A missing key or a non-object yields this shared empty value, so lookups can be chained
    // without checks: Member(Member(x, "matcapTexture"), "index") on a material without a matcap
    // ends up empty, and Integer turns that into -1. It is static because a reference to it is
    // returned.
    static const Value none;
    return v.IsObject() && v.Has(key) ? v.Get(key) : none;
}
float Number(const Value& v, float fallback = 0.0f) {
    return v.IsNumber() ? static_cast<float>(v.GetNumberAsDouble()) : fallback;
}
// The default of -1 fails the range checks of the index lookups, so a missing index behaves like
// an invalid one.
int Integer(const Value& v, int fallback = -1) { return v.IsNumber() ? v.GetNumberAsInt() : fallback; }
std::string String(const Value& v) { return v.IsString() ? v.Get<std::string>() : std::string(); }
bool Bool(const Value& v) { return v.IsBool() && v.Get<bool>(); }
Vector4 Vec4(const Value& v, Vector4 fallback) {
    if (!v.IsArray()) return fallback;
    // Components the array lacks keep the fallback's value: [1, 0, 0] over the fallback (0, 0, 0,
    // 1) gives (1, 0, 0, 1). Elements after the fourth are ignored.
    for (int i = 0; i < 4 && i < static_cast<int>(v.ArrayLen()); ++i) fallback[i] = Number(v.Get(i), fallback[i]);
    return fallback;
}
Color ToColor(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
Color ColorFrom(const std::vector<double>& f, Color fallback) {
    // Takes at least three numbers to replace the colour and a fourth to set alpha; a shorter list
    // returns the fallback whole.
    if (f.size() >= 3) fallback = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
    if (f.size() >= 4) fallback.a = static_cast<float>(f[3]);
    return fallback;
}

// ---- space ----

// VRM 1.0 faces +Z in a right-handed space: X is negated. VRM 0.x faces -Z: Z is negated.
struct Space {
    // Build sets this before anything is converted. Points, rotations and matrices must all use
    // the same mirror, or mesh and skeleton no longer fit together.
    bool vrm0 = false;
    Vector3 Point(float x, float y, float z) const { return vrm0 ? Vector3{x, y, -z} : Vector3{-x, y, z}; }
    Quaternion Rotation(float x, float y, float z, float w) const {
        // Mirroring an axis keeps w and the component on that axis and negates the other two: with
        // Z mirrored, (0.1, 0.2, 0.3, w) becomes (-0.1, -0.2, 0.3, w).
        return vrm0 ? Quaternion{-x, -y, z, w} : Quaternion{x, -y, -z, w};
    }
    // S * m * S with S the mirror.
    Matrix4x4 Matrix(const float* columnMajor) const {
        Matrix4x4 m;
        const int axis = vrm0 ? 2 : 0;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                float v = columnMajor[c * 4 + r];
                // An element changes sign when exactly one of its row and column is the mirrored
                // axis. With X mirrored, m01 and the translation m03 flip, while m00 would be
                // negated twice and so stays.
                if ((r == axis) != (c == axis)) v = -v;
                m[c * 4 + r] = v;
            }
        }
        return m;
    }
};

// glTF UV transform (v down) as the engine's scale and offset (rows bottom first).
Vector4 EngineScaleOffset(Vector2 scale, Vector2 offset) {
    // Putting v' = 1 - v into v * scale + offset gives the new offset 1 - offset - scale. Scale
    // 0.5 with offset 0.25 becomes 1 - 0.25 - 0.5 = 0.25, and the identity (scale 1, offset 0)
    // keeps offset 0.
    return {scale.x, scale.y, offset.x, 1.0f - offset.y - scale.y};
}

// ---- accessors ----

float ReadComponent(const std::uint8_t* p, int type, bool normalized) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // Copied with memcpy because a byte position in the file need not be aligned for a
            // float; the integer cases do the same.
            std::memcpy(&f, p, 4);
            // NaN and infinity become 0, so they can't spread into positions, bounds or weights.
            return std::isfinite(f) ? f : 0.0f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = static_cast<std::int8_t>(p[0]);
            // A signed byte goes down to -128, and -128 / 127 is about -1.008, so the result is
            // held at -1. Shorts have the same case at -32768.
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            // A float holds whole numbers exactly up to 16777216; larger ones are rounded. The
            // normalized flag has no effect on this type.
            return static_cast<float>(v);
        }
    }
    Refuse("accessor of an unknown component type");
}

std::uint32_t ReadIndex(const std::uint8_t* p, int type) {
    // Indices stay integers instead of going through ReadComponent, where a float would turn
    // 16777217 into 16777216 and pick the wrong vertex.
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
    Refuse("index accessor of a non-integer type");
}

// The bytes of `count` elements of `elementSize` at `offset` in a buffer view, checked.
const std::uint8_t* ViewBytes(const tinygltf::Model& m, int viewIndex, std::size_t offset, std::size_t count,
                              std::size_t elementSize, std::size_t* stride) {
    // The checks run from the outside in, first the view index, then its buffer, then the view's
    // range, so that each index is proven before it is used.
    if (viewIndex < 0 || viewIndex >= static_cast<int>(m.bufferViews.size())) Refuse("buffer view out of range");
    const auto& view = m.bufferViews[viewIndex];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) Refuse("buffer out of range");
    const auto& buffer = m.buffers[view.buffer].data;
    // Subtracting from the size, instead of adding offset and length, keeps huge values from
    // wrapping around. The first half of the test guarantees that the subtraction can't go below
    // zero.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
        Refuse("buffer view outside its buffer");
    }
    *stride = view.byteStride ? view.byteStride : elementSize;
    // A file stride of 0 means tightly packed and has just been replaced by the element size, so
    // only an explicit stride can fail here.
    if (*stride < elementSize) Refuse("buffer view stride shorter than its elements");
    if (count > 0) {
        // The last element needs its own size, not a whole stride. With 48 bytes and both stride
        // and element size 12, a count of 4 needs 3 * 12 + 12 = 48 and fits, while 5 needs 60 and
        // is refused. The division is tested first so that the product can't overflow.
        if (offset > view.byteLength || (count - 1) > (view.byteLength - offset) / *stride ||
            (count - 1) * *stride + elementSize > view.byteLength - offset) {
            Refuse("accessor outside its buffer view");
        }
    }
    return buffer.data() + view.byteOffset + offset;
}

const tinygltf::Accessor& AccessorAt(const tinygltf::Model& m, int index) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) Refuse("accessor out of range");
    return m.accessors[index];
}

// Every element's components as floats (count * components), sparse values applied.
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int components) {
    const auto& a = AccessorAt(m, index);
    const int n = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    // Callers step through the result by the component count they asked for, so a VEC2 in place of
    // a VEC3 has to stop here.
    if (n != components) Refuse("accessor of an unexpected type");
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (size <= 0) Refuse("accessor of an unknown component type");
    const std::size_t elementSize = static_cast<std::size_t>(size) * n;
    // Without a buffer view no file data bounds the count, so it is limited before the array is
    // allocated.
    if (a.bufferView < 0 && a.count > kMaxImplicitElements) Refuse("accessor too large");
    std::size_t stride = 0;
    const std::uint8_t* base = a.bufferView >= 0 ? ViewBytes(m, a.bufferView, a.byteOffset, a.count, elementSize, &stride)
                                                 : nullptr;
    // The zeros are the values of an accessor without a view; sparse entries are then laid over
    // them or over the view's data.
    std::vector<float> out(a.count * n, 0.0f);
    if (base) {
        for (std::size_t i = 0; i < a.count; ++i) {
            for (int c = 0; c < n; ++c) out[i * n + c] = ReadComponent(base + i * stride + c * size, a.componentType, a.normalized);
        }
    }
    if (a.sparse.isSparse) {
        // Negative counts and offsets are raised to 0 before the cast, which would otherwise make
        // them enormous.
        const auto count = static_cast<std::size_t>(std::max(a.sparse.count, 0));
        const int indexSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.sparse.indices.componentType));
        if (indexSize <= 0) Refuse("sparse indices of an unknown type");
        std::size_t indexStride = 0, valueStride = 0;
        const std::uint8_t* indices = ViewBytes(m, a.sparse.indices.bufferView, static_cast<std::size_t>(std::max(a.sparse.indices.byteOffset, 0)),
                                                count, static_cast<std::size_t>(indexSize), &indexStride);
        const std::uint8_t* values = ViewBytes(m, a.sparse.values.bufferView, static_cast<std::size_t>(std::max(a.sparse.values.byteOffset, 0)),
                                               count, elementSize, &valueStride);
        // Sparse arrays are tightly packed whatever the view's stride says.
        indexStride = static_cast<std::size_t>(indexSize);
        // ViewBytes checked the range with a stride at least this long, so packed reading stays
        // inside it.
        valueStride = elementSize;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t at = ReadIndex(indices + i * indexStride, a.sparse.indices.componentType);
            // Each sparse index names an element of the whole accessor; one at or past count would
            // write outside the result.
            if (at >= a.count) Refuse("sparse index out of range");
            for (int c = 0; c < n; ++c) out[at * n + c] = ReadComponent(values + i * valueStride + c * size, a.componentType, a.normalized);
        }
    }
    return out;
}

std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& m, int index) {
    const auto& a = AccessorAt(m, index);
    // Sparse indices are refused, not ignored. A missing buffer view (-1) is refused by ViewBytes,
    // so an index list never falls back to zeros as ReadFloats does.
    if (a.type != TINYGLTF_TYPE_SCALAR || a.sparse.isSparse) Refuse("index accessor of an unexpected type");
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (size <= 0) Refuse("index accessor of an unknown type");
    std::size_t stride = 0;
    const std::uint8_t* base = ViewBytes(m, a.bufferView, a.byteOffset, a.count, static_cast<std::size_t>(size), &stride);
    std::vector<std::uint32_t> out(a.count);
    for (std::size_t i = 0; i < a.count; ++i) out[i] = ReadIndex(base + i * stride, a.componentType);
    return out;
}

// Joint indices: four unsigned integers per vertex.
std::vector<std::uint32_t> ReadJoints(const tinygltf::Model& m, int index) {
    const auto& a = AccessorAt(m, index);
    if (a.type != TINYGLTF_TYPE_VEC4) Refuse("joint accessor of an unexpected type");
    // Going through ReadFloats brings its sparse handling along, and byte and short joint numbers
    // pass through a float exactly. Whether a joint exists in the skin is checked later, in
    // BindSkin.
    std::vector<float> f = ReadFloats(m, index, 4);
    std::vector<std::uint32_t> out(f.size());
    // Casting a negative float to an unsigned type is undefined, so such values become joint 0.
    for (std::size_t i = 0; i < f.size(); ++i) out[i] = f[i] < 0 ? 0u : static_cast<std::uint32_t>(f[i]);
    return out;
}

// ---- build ----

struct Builder {
    // Keeps only a reference, so the document has to outlive the builder. Load and LoadAsync both
    // hold it until Build returns.
    explicit Builder(Document& d) : doc(d) {}
    Document& doc;
    Space space;
    // The component on root that receives the results. Its texture and material lists double as
    // the lookup tables of later stages, so Build sets it first.
    VrmInstance* instance = nullptr;
    engine::GameObject* root = nullptr;
    std::vector<engine::GameObject*> nodeObjects;  // by node index; null for nodes outside the scene
    std::vector<std::shared_ptr<engine::Mesh>> meshes;  // by glTF mesh index
    // Filled only for nodes that got a skinned renderer; expression binds that lead to other nodes
    // are dropped.
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> nodeRenderers;  // by node index
    // Made by MaterialAt on first need. It is not in instance->materials, so a material index in
    // an expression can't reach it.
    std::shared_ptr<engine::Material> defaultMaterial;

    const tinygltf::Model& m() const { return doc.gltf; }

    std::shared_ptr<engine::Texture2D> TextureOf(int textureIndex) {
        if (textureIndex < 0 || textureIndex >= static_cast<int>(m().textures.size())) return nullptr;
        // Takes two steps: the texture names an image, and instance->textures runs parallel to the
        // images, so BuildTextures must have run. Null comes back for a bad index and also for an
        // image that failed to decode.
        int source = m().textures[textureIndex].source;
        if (source < 0 || source >= static_cast<int>(instance->textures.size())) return nullptr;
        return instance->textures[source];
    }

    void BuildTextures() {
        for (const auto& image : m().images) {
            std::shared_ptr<engine::Texture2D> tex;
            if (!image.image.empty()) {
                tex = std::make_shared<engine::Texture2D>(2, 2);
                if (!engine::ImageConversion::LoadImage(*tex, image.image)) {
                    // An undecodable picture costs the model that one texture, not the whole load.
                    engine::Debug::LogWarning("VRM texture could not be decoded: " + image.name);
                    tex = nullptr;
                } else {
                    tex->name = image.name;
                }
            }
            // Pushed even when null, so that a position in the list stays equal to the glTF image
            // index.
            instance->textures.push_back(std::move(tex));
        }
    }

    static std::shared_ptr<engine::Material> NewMaterial(const char* shaderName, const std::string& name) {
        auto material = std::make_shared<engine::Material>(engine::Shader::Find(shaderName));
        material->name = name;
        return material;
    }

    // Alpha mode 0 opaque, 1 cutout, 2 blend.
    static void SetAlpha(engine::Material& mat, int mode, float cutoff, bool zWrite, bool doubleSided) {
        // Writes the render state of one alpha mode as a set. zWrite only matters for mode 2,
        // where false turns _M_ZWrite to 0; modes 0 and 1 keep it at 1 whatever is passed.
        mat.SetInteger("_AlphaMode", mode);
        mat.SetFloat("_Cutoff", cutoff);
        mat.SetRenderQueue(mode == 2 ? 3000 : mode == 1 ? 2450 : 2000);
        mat.SetFloat("_M_SrcBlend", mode == 2 ? 5.0f : 1.0f);
        mat.SetFloat("_M_DstBlend", mode == 2 ? 10.0f : 0.0f);
        mat.SetFloat("_M_ZWrite", mode == 2 && !zWrite ? 0.0f : 1.0f);
        mat.SetInteger("_TransparentWithZWrite", mode == 2 && zWrite ? 1 : 0);
        mat.SetInteger("_DoubleSided", doubleSided ? 1 : 0);
        mat.SetFloat("_M_CullMode", doubleSided ? 0.0f : 2.0f);
    }

    void SetTextureInfo(engine::Material& mat, const char* property, const tinygltf::ExtensionMap& extensions, int index) {
        auto tex = TextureOf(index);
        // Without a usable texture the property and its scale and offset stay as the shader has
        // them.
        if (!tex) return;
        mat.SetTexture(property, tex);
        if (auto it = extensions.find("KHR_texture_transform"); it != extensions.end()) {
            Vector4 so = Vec4(Member(it->second, "scale"), {1, 1, 0, 0});
            Vector4 of = Vec4(Member(it->second, "offset"), {0, 0, 0, 0});
            // BuildMesh flips the v of every UV, so a transform written for unflipped UVs has to
            // be converted to match. A missing scale counts as 1 and a missing offset as 0.
            Vector4 st = EngineScaleOffset({so.x, so.y}, {of.x, of.y});
            mat.SetTextureScale(property, {st.x, st.y});
            mat.SetTextureOffset(property, {st.z, st.w});
        }
    }

    std::shared_ptr<engine::Material> GltfMaterial(const tinygltf::Material& g) {
        const auto& pbr = g.pbrMetallicRoughness;
        // OPAQUE and unknown words both end as mode 0.
        const int alpha = g.alphaMode == "BLEND" ? 2 : g.alphaMode == "MASK" ? 1 : 0;
        auto mtoon = g.extensions.find("VRMC_materials_mtoon");
        std::shared_ptr<engine::Material> mat;
        // The mere presence of the extension selects the toon shader; the fallbacks below fill in
        // what it leaves out.
        if (mtoon != g.extensions.end()) {
            const Value& x = mtoon->second;
            mat = NewMaterial(kMToonShader, g.name);
            mat->SetColor("_ShadeColor", ToColor(Vec4(Member(x, "shadeColorFactor"), {0, 0, 0, 1})));
            if (auto tex = TextureOf(Integer(Member(Member(x, "shadeMultiplyTexture"), "index")))) mat->SetTexture("_ShadeTex", tex);
            mat->SetFloat("_ShadingShiftFactor", Number(Member(x, "shadingShiftFactor"), 0.0f));
            mat->SetFloat("_ShadingToonyFactor", Number(Member(x, "shadingToonyFactor"), 0.9f));
            // The matcap colour is written only together with a texture; otherwise both keep the
            // shader's own values.
            if (auto tex = TextureOf(Integer(Member(Member(x, "matcapTexture"), "index")))) {
                mat->SetTexture("_MatcapTex", tex);
                mat->SetColor("_MatcapColor", ToColor(Vec4(Member(x, "matcapFactor"), {1, 1, 1, 1})));
            }
            mat->SetColor("_RimColor", ToColor(Vec4(Member(x, "parametricRimColorFactor"), {0, 0, 0, 1})));
            mat->SetColor("_OutlineColor", ToColor(Vec4(Member(x, "outlineColorFactor"), {0, 0, 0, 1})));
            mat->SetFloat("_OutlineWidth", Number(Member(x, "outlineWidthFactor"), 0.0f));
            SetAlpha(*mat, alpha, static_cast<float>(g.alphaCutoff), Bool(Member(x, "transparentWithZWrite")), g.doubleSided);
        } else {
            mat = NewMaterial(alpha == 2 ? kUnlitTransparentShader : kUnlitShader, g.name);
            SetAlpha(*mat, alpha, static_cast<float>(g.alphaCutoff), alpha != 2, g.doubleSided);
        }
        // From here on the values come from the core glTF fields and apply to toon and unlit
        // materials alike.
        mat->SetColor("_Color", ColorFrom(pbr.baseColorFactor, Color::white));
        SetTextureInfo(*mat, "_MainTex", pbr.baseColorTexture.extensions, pbr.baseColorTexture.index);
        if (g.emissiveTexture.index >= 0 || g.emissiveFactor.size() >= 3) {
            mat->SetColor("_EmissionColor", ColorFrom(g.emissiveFactor, Color::black));
            SetTextureInfo(*mat, "_EmissionMap", g.emissiveTexture.extensions, g.emissiveTexture.index);
        }
        return mat;
    }

    // VRM 0.x keeps the material settings in its extension, by material index.
    std::shared_ptr<engine::Material> Vrm0Material(const tinygltf::Material& g, const Value& props) {
        const std::string shader = String(Member(props, "shader"));
        // This shader name says that the glTF fields hold the real settings. An entry without a
        // shader name is treated the same way.
        if (shader.empty() || shader == "VRM_USE_GLTFSHADER") return GltfMaterial(g);
        const Value& floats = Member(props, "floatProperties");
        const Value& vectors = Member(props, "vectorProperties");
        const Value& textures = Member(props, "textureProperties");
        const bool mtoon = shader == "VRM/MToon";
        // A shader name that no branch below knows keeps these values and becomes an opaque unlit
        // material.
        int alpha = 0;
        bool zWrite = true;
        if (mtoon) {
            const int blend = Integer(Member(floats, "_BlendMode"), 0);
            // Blend mode 1 is cutout, 2 is blend and 3 is blend with depth writes: 3 gives alpha 2
            // with zWrite true, 2 gives alpha 2 with zWrite false.
            alpha = blend == 1 ? 1 : blend >= 2 ? 2 : 0;
            zWrite = blend == 3;
        } else if (shader == "VRM/UnlitCutout") {
            alpha = 1;
        } else if (shader == "VRM/UnlitTransparent" || shader == "VRM/UnlitTransparentZWrite") {
            alpha = 2;
            zWrite = shader == "VRM/UnlitTransparentZWrite";
        }
        auto mat = NewMaterial(mtoon ? kMToonShader : alpha == 2 ? kUnlitTransparentShader : kUnlitShader, g.name);
        // Only 0, no culling, makes the material double sided; a missing value counts as 2, single
        // sided.
        const int cull = Integer(Member(floats, "_CullMode"), 2);
        SetAlpha(*mat, alpha, Number(Member(floats, "_Cutoff"), 0.5f), zWrite, cull == 0);
        mat->SetColor("_Color", ToColor(Vec4(Member(vectors, "_Color"), {1, 1, 1, 1})));
        if (auto tex = TextureOf(Integer(Member(textures, "_MainTex")))) {
            mat->SetMainTexture(tex);
            Vector4 st = Vec4(Member(vectors, "_MainTex"), {1, 1, 0, 0});
            mat->SetMainTextureScale({st.x, st.y});
            mat->SetMainTextureOffset({st.z, st.w});
        }
        if (mtoon) {
            // The property names of the 0.x shader differ from those of the shader used here, so
            // values are carried over one by one, such as _ShadeToony to _ShadingToonyFactor and
            // _SphereAdd to _MatcapTex.
            mat->SetColor("_ShadeColor", ToColor(Vec4(Member(vectors, "_ShadeColor"), {0.97f, 0.81f, 0.86f, 1})));
            if (auto tex = TextureOf(Integer(Member(textures, "_ShadeTexture")))) mat->SetTexture("_ShadeTex", tex);
            mat->SetFloat("_ShadingToonyFactor", Number(Member(floats, "_ShadeToony"), 0.9f));
            mat->SetFloat("_ShadingShiftFactor", Number(Member(floats, "_ShadeShift"), 0.0f));
            mat->SetColor("_EmissionColor", ToColor(Vec4(Member(vectors, "_EmissionColor"), {0, 0, 0, 1})));
            if (auto tex = TextureOf(Integer(Member(textures, "_EmissionMap")))) mat->SetTexture("_EmissionMap", tex);
            if (auto tex = TextureOf(Integer(Member(textures, "_SphereAdd")))) {
                mat->SetTexture("_MatcapTex", tex);
                mat->SetColor("_MatcapColor", Color::white);
            }
            mat->SetColor("_RimColor", ToColor(Vec4(Member(vectors, "_RimColor"), {0, 0, 0, 1})));
            mat->SetColor("_OutlineColor", ToColor(Vec4(Member(vectors, "_OutlineColor"), {0, 0, 0, 1})));
        }
        return mat;
    }

    void BuildMaterials() {
        const Value& props = Member(*doc.vrm, "materialProperties");
        for (std::size_t i = 0; i < m().materials.size(); ++i) {
            const auto& g = m().materials[i];
            // materialProperties runs parallel to the glTF materials. If it is too short, or the
            // file is VRM 1.0, the glTF fields are used. One material is pushed per turn in both
            // cases, so indices keep matching the file.
            if (doc.major == 0 && props.IsArray() && i < props.ArrayLen()) {
                instance->materials.push_back(Vrm0Material(g, props.Get(static_cast<int>(i))));
            } else {
                instance->materials.push_back(GltfMaterial(g));
            }
        }
    }

    std::shared_ptr<engine::Material> MaterialAt(int index) {
        // A primitive without a material carries -1. That and out-of-range indices share a single
        // default, so each submesh has a material to draw with.
        if (index >= 0 && index < static_cast<int>(instance->materials.size())) return instance->materials[index];
        if (!defaultMaterial) defaultMaterial = NewMaterial(kUnlitShader, "Default");
        return defaultMaterial;
    }

    struct BuiltMesh {
        std::shared_ptr<engine::Mesh> mesh;
        // One per submesh, in the same order.
        std::vector<std::shared_ptr<engine::Material>> materials;
        // True once one primitive has both joints and weights.
        bool skinned = false;
    };
    // By glTF mesh index. Entries are filled when a scene node first uses the mesh; the rest stay
    // empty.
    std::vector<BuiltMesh> builtMeshes;

    // Joins the triangle primitives of a glTF mesh into one engine mesh with a submesh for each.
    // Positions, normals, UVs and weights grow in step, so vertex i of a primitive ends up at base
    // + i in all of them.
    BuiltMesh BuildMesh(const tinygltf::Mesh& g) {
        BuiltMesh out;
        std::vector<Vector3> positions, normals;
        std::vector<Vector2> uvs;
        std::vector<Color> colors;
        std::vector<engine::BoneWeight> weights;
        std::vector<std::vector<int>> submeshes;
        bool hasNormals = true, hasUvs = false, hasColors = false, hasSkin = false;
        // Per target: moved vertices (ascending) with their deltas.
        std::size_t targetCount = 0;
        // The largest count decides; a primitive with fewer targets adds no moved vertices to the
        // others.
        for (const auto& p : g.primitives) targetCount = std::max(targetCount, p.targets.size());
        struct Target {
            std::vector<int> indices;
            std::vector<Vector3> dv, dn;
        };
        std::vector<Target> targets(targetCount);

        for (const auto& p : g.primitives) {
            // tinygltf uses -1 for a mode that was not set, and glTF's default is triangles.
            // Points, lines, strips and fans are skipped and add neither a submesh nor a material.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end()) Refuse("primitive without positions");
            std::vector<float> f = ReadFloats(m(), pos->second, 3);
            const std::size_t count = f.size() / 3;
            const std::size_t base = positions.size();
            // Vertex numbers are stored as int further down, so the running total must fit in one.
            if (base + count > static_cast<std::size_t>(INT32_MAX)) Refuse("mesh too large");
            for (std::size_t i = 0; i < count; ++i) positions.push_back(space.Point(f[3 * i], f[3 * i + 1], f[3 * i + 2]));
            auto attribute = [&](const char* name, int components) -> std::vector<float> {
                auto it = p.attributes.find(name);
                if (it == p.attributes.end()) return {};
                auto v = ReadFloats(m(), it->second, components);
                // The loops below read up to count elements, so a shorter attribute would be read
                // past its end. An absent attribute has already returned an empty list and is no
                // error.
                if (v.size() != count * components) Refuse(std::string("attribute ") + name + " of another length");
                return v;
            };
            auto n = attribute("NORMAL", 3);
            // One primitive without normals leaves the whole mesh without them. The up vectors
            // pushed below only keep the list in step with the positions.
            if (n.empty()) hasNormals = false;
            for (std::size_t i = 0; i < count; ++i) {
                normals.push_back(n.empty() ? Vector3{0, 1, 0} : space.Point(n[3 * i], n[3 * i + 1], n[3 * i + 2]));
            }
            auto t = attribute("TEXCOORD_0", 2);
            hasUvs = hasUvs || !t.empty();
            // Unlike normals, UVs are kept as soon as one primitive has them, and vertices without
            // any get (0, 0). The flip turns a v of 0.25 into 0.75.
            for (std::size_t i = 0; i < count; ++i) uvs.push_back(t.empty() ? Vector2{} : Vector2{t[2 * i], 1.0f - t[2 * i + 1]});
            std::vector<float> c;
            if (auto it = p.attributes.find("COLOR_0"); it != p.attributes.end()) {
                const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(AccessorAt(m(), it->second).type));
                // Three components are RGB and four are RGBA. With other counts c stays empty and
                // the colours are ignored.
                if (comps == 3 || comps == 4) c = attribute("COLOR_0", comps);
                for (std::size_t i = 0; i < count && !c.empty(); ++i) {
                    // Fills in white for earlier primitives that had no colours. If the first has
                    // 100 vertices without colour, the list grows to 100 whites before this one's
                    // first entry; later turns find the size already right.
                    colors.resize(base + i, Color::white);
                    colors.push_back(comps == 4 ? Color{c[4 * i], c[4 * i + 1], c[4 * i + 2], c[4 * i + 3]}
                                                : Color{c[3 * i], c[3 * i + 1], c[3 * i + 2]});
                }
                hasColors = hasColors || !c.empty();
            }
            auto joints = p.attributes.find("JOINTS_0");
            auto jw = p.attributes.find("WEIGHTS_0");
            std::vector<std::uint32_t> j;
            std::vector<float> w;
            // Joints or weights alone say nothing, so such a primitive is treated as unskinned.
            if (joints != p.attributes.end() && jw != p.attributes.end()) {
                j = ReadJoints(m(), joints->second);
                w = ReadFloats(m(), jw->second, 4);
                if (j.size() != count * 4 || w.size() != count * 4) Refuse("skin attributes of another length");
                hasSkin = true;
            }
            for (std::size_t i = 0; i < count; ++i) {
                engine::BoneWeight b;
                if (!j.empty()) {
                    float sum = w[4 * i] + w[4 * i + 1] + w[4 * i + 2] + w[4 * i + 3];
                    // Scales the four weights to a sum of 1: 0.5, 0.25, 0.25, 0.25 add up to 1.25,
                    // the scale is 0.8, and the result is 0.4, 0.2, 0.2, 0.2. A sum of 0 gives all
                    // zeros instead of a division by zero.
                    float scale = sum > 0 ? 1.0f / sum : 0.0f;
                    b.boneIndex0 = static_cast<int>(j[4 * i]), b.weight0 = w[4 * i] * scale;
                    b.boneIndex1 = static_cast<int>(j[4 * i + 1]), b.weight1 = w[4 * i + 1] * scale;
                    b.boneIndex2 = static_cast<int>(j[4 * i + 2]), b.weight2 = w[4 * i + 2] * scale;
                    b.boneIndex3 = static_cast<int>(j[4 * i + 3]), b.weight3 = w[4 * i + 3] * scale;
                }
                weights.push_back(b);
            }
            // Triangles; the mirror turns the winding, so two corners swap.
            std::vector<std::uint32_t> idx;
            if (p.indices >= 0) {
                idx = ReadIndices(m(), p.indices);
            } else {
                // Without an index accessor, glTF draws the vertices in file order.
                idx.resize(count);
                for (std::size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
            }
            std::vector<int> tri;
            tri.reserve(idx.size());
            // One or two indices left over at the end make no triangle and are dropped.
            for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
                // Tested against this primitive's own count before base is added, since afterwards
                // a bad index could land on another primitive's vertices.
                if (idx[i] >= count || idx[i + 1] >= count || idx[i + 2] >= count) Refuse("triangle index out of range");
                tri.push_back(static_cast<int>(base + idx[i]));
                // With base 100, the triangle 0, 1, 2 is stored as 100, 102, 101.
                tri.push_back(static_cast<int>(base + idx[i + 2]));
                tri.push_back(static_cast<int>(base + idx[i + 1]));
            }
            submeshes.push_back(std::move(tri));
            // Pushed together with the submesh, so that material and submesh numbers agree.
            out.materials.push_back(MaterialAt(p.material));
            for (std::size_t k = 0; k < p.targets.size(); ++k) {
                const auto& target = p.targets[k];
                std::vector<float> dp, dn;
                if (auto it = target.find("POSITION"); it != target.end()) dp = ReadFloats(m(), it->second, 3);
                if (auto it = target.find("NORMAL"); it != target.end()) dn = ReadFloats(m(), it->second, 3);
                if ((!dp.empty() && dp.size() != count * 3) || (!dn.empty() && dn.size() != count * 3)) {
                    Refuse("morph target of another length");
                }
                for (std::size_t i = 0; i < count; ++i) {
                    // Deltas can take the same mirror as points because it only changes a sign and
                    // adds no translation.
                    Vector3 v = dp.empty() ? Vector3{} : space.Point(dp[3 * i], dp[3 * i + 1], dp[3 * i + 2]);
                    Vector3 nn = dn.empty() ? Vector3{} : space.Point(dn[3 * i], dn[3 * i + 1], dn[3 * i + 2]);
                    // Vertices that don't move are left out, so a target lists only what it
                    // changes. The three lists grow together, with a zero where only the position
                    // or only the normal moves.
                    if (v == Vector3{} && nn == Vector3{}) continue;
                    targets[k].indices.push_back(static_cast<int>(base + i));
                    targets[k].dv.push_back(v);
                    targets[k].dn.push_back(nn);
                }
            }
        }
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = g.name;
        // Sixteen-bit indices end at 65535, so larger meshes change the format, and do so before
        // any triangles are set.
        if (positions.size() > 65535) mesh->SetIndexFormat(engine::IndexFormat::UInt32);
        mesh->SetVertices(positions);
        if (hasNormals) mesh->SetNormals(normals);
        if (hasUvs) mesh->SetUVs(0, uvs);
        if (hasColors) {
            // Adds white for vertices after the last coloured primitive, so the list has one
            // colour per vertex.
            colors.resize(positions.size(), Color::white);
            mesh->SetColors(colors);
        }
        if (hasSkin) mesh->SetBoneWeights(weights);
        mesh->SetSubMeshCount(static_cast<int>(submeshes.size()));
        for (std::size_t s = 0; s < submeshes.size(); ++s) mesh->SetTriangles(submeshes[s], static_cast<int>(s));
        // Names from the mesh's extras (or its first primitive's); every target becomes a shape.
        std::vector<std::string> names;
        const Value* extras = &g.extras;
        // Exporters differ in where they put targetNames, so the first primitive is the second
        // place to look. If neither has an array, names are made from numbers.
        if (!Member(*extras, "targetNames").IsArray() && !g.primitives.empty()) extras = &g.primitives[0].extras;
        const Value& targetNames = Member(*extras, "targetNames");
        std::set<std::string> used;
        for (std::size_t k = 0; k < targetCount; ++k) {
            std::string name = targetNames.IsArray() && k < targetNames.ArrayLen() ? String(targetNames.Get(static_cast<int>(k))) : "";
            // An empty name becomes the target's number, and a repeated one gets it as a suffix: a
            // second "smile" at target 3 becomes "smile_3".
            if (name.empty() || used.count(name)) name = name + (name.empty() ? "" : "_") + std::to_string(k);
            used.insert(name);
            // Added in target order even when nothing moves, because expression binds address a
            // shape by its target index. The frame weight of 100 fits the 0-100 scale of those
            // binds.
            mesh->AddBlendShapeFrame(name, 100.0f, targets[k].indices, targets[k].dv, targets[k].dn);
        }
        mesh->RecalculateBounds();
        out.mesh = mesh;
        out.skinned = hasSkin;
        return out;
    }

    void BuildNodes() {
        const auto& nodes = m().nodes;
        nodeObjects.assign(nodes.size(), nullptr);
        nodeRenderers.assign(nodes.size(), {});
        std::vector<int> roots;
        if (!m().scenes.empty()) {
            // Only one scene is built, the default one or else the first. Nodes outside it keep a
            // null entry in nodeObjects.
            int scene = m().defaultScene >= 0 && m().defaultScene < static_cast<int>(m().scenes.size()) ? m().defaultScene : 0;
            roots = m().scenes[scene].nodes;
        } else {
            // A file without scenes names no roots, so each node that no other node lists as a
            // child becomes one.
            std::vector<bool> isChild(nodes.size(), false);
            for (const auto& n : nodes)
                for (int c : n.children)
                    if (c >= 0 && c < static_cast<int>(nodes.size())) isChild[c] = true;
            for (std::size_t i = 0; i < nodes.size(); ++i)
                if (!isChild[i]) roots.push_back(static_cast<int>(i));
        }
        std::unordered_set<std::string> names{root->name};
        std::vector<std::pair<int, engine::Transform*>> stack;
        // An explicit stack replaces recursion, so a very deep hierarchy can't exhaust the call
        // stack. Pushing in reverse makes nodes pop in file order.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, root->transform()});
        while (!stack.empty()) {
            auto [index, parent] = stack.back();
            stack.pop_back();
            if (index < 0 || index >= static_cast<int>(nodes.size())) Refuse("node index out of range");
            // glTF nodes form a tree, so meeting one again means two parents or a cycle. This test
            // is also what ends the loop on a cycle.
            if (nodeObjects[index]) Refuse("node used twice in the hierarchy");
            const auto& n = nodes[index];
            // Unique names, so the humanoid map and name lookups find the right object.
            std::string name = n.name.empty() ? "node_" + std::to_string(index) : n.name;
            // A repeated name gets the node index: a second "Hand" at index 12 becomes "Hand_12".
            // The set starts with the root's name, so a node can't share that either.
            if (names.count(name)) name += "_" + std::to_string(index);
            names.insert(name);
            auto* go = engine::GameObject::Create(name, parent);
            nodeObjects[index] = go;
            auto* t = go->transform();
            // A node has either a matrix or separate parts. The matrix is mirrored as a whole and
            // then split into position, rotation and scale.
            if (n.matrix.size() == 16) {
                float f[16];
                for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(n.matrix[i]);
                Matrix4x4 mm = space.Matrix(f);
                t->SetLocalPosition({mm.m03, mm.m13, mm.m23});
                t->SetLocalRotation(mm.rotation());
                t->SetLocalScale(mm.lossyScale());
            } else {
                if (n.translation.size() == 3) {
                    t->SetLocalPosition(space.Point(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                                    static_cast<float>(n.translation[2])));
                }
                // Parts the file omits stay as the new object has them. The rotation is normalized
                // because stored values may be slightly off unit length.
                if (n.rotation.size() == 4) {
                    t->SetLocalRotation(space.Rotation(static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                                                       static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3]))
                                            .normalized());
                }
                // The scale needs no mirroring: a diagonal matrix with the mirror on both sides
                // comes out unchanged.
                if (n.scale.size() == 3) {
                    t->SetLocalScale({static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])});
                }
            }
            for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) stack.push_back({*c, t});
        }
    }

    void BuildRenderers() {
        // Sized once before the loop, so the reference bm taken below stays valid while entries
        // are filled.
        builtMeshes.resize(m().meshes.size());
        std::vector<bool> built(m().meshes.size(), false);
        // Runs after BuildNodes has finished, because a skin may name joints anywhere in the
        // hierarchy.
        for (std::size_t i = 0; i < m().nodes.size(); ++i) {
            const auto& n = m().nodes[i];
            auto* go = nodeObjects[i];
            if (!go || n.mesh < 0) continue;
            if (n.mesh >= static_cast<int>(m().meshes.size())) Refuse("mesh index out of range");
            // Nodes that name the same glTF mesh share one engine mesh. instance->meshes gets it
            // once, in order of first use, so its positions are not glTF mesh indices.
            if (!built[n.mesh]) {
                builtMeshes[n.mesh] = BuildMesh(m().meshes[n.mesh]);
                built[n.mesh] = true;
                instance->meshes.push_back(builtMeshes[n.mesh].mesh);
            }
            const auto& bm = builtMeshes[n.mesh];
            // A skin on the node is no use unless the mesh also has bone weights.
            const bool skin = n.skin >= 0 && bm.skinned;
            // Blend shapes need a skinned renderer even without bones, since SetBlendShapeWeight
            // lives there. Everything else gets a plain filter and renderer.
            if (skin || bm.mesh->blendShapeCount() > 0) {
                auto* r = go->AddComponent<engine::SkinnedMeshRenderer>();
                r->SetSharedMesh(bm.mesh);
                r->SetSharedMaterials(bm.materials);
                if (skin) BindSkin(*r, *bm.mesh, n.skin);
                // Kept hidden so that the model doesn't show before the caller asks for it with
                // ShowMeshes.
                r->SetEnabled(false);
                nodeRenderers[i] = r;
                instance->renderers.push_back(engine::Ref<engine::Renderer>(r));
            } else {
                go->AddComponent<engine::MeshFilter>()->SetMesh(bm.mesh);
                auto* r = go->AddComponent<engine::MeshRenderer>();
                r->SetSharedMaterials(bm.materials);
                r->SetEnabled(false);
                instance->renderers.push_back(engine::Ref<engine::Renderer>(r));
            }
        }
    }

    void BindSkin(engine::SkinnedMeshRenderer& r, engine::Mesh& mesh, int skinIndex) {
        if (skinIndex >= static_cast<int>(m().skins.size())) Refuse("skin index out of range");
        const auto& s = m().skins[skinIndex];
        std::vector<engine::Transform*> bones;
        for (int j : s.joints) {
            // A joint outside the chosen scene has no object, and leaving it out would shift the
            // numbers that the vertex weights use.
            if (j < 0 || j >= static_cast<int>(nodeObjects.size()) || !nodeObjects[j]) Refuse("skin joint outside the scene");
            bones.push_back(nodeObjects[j]->transform());
        }
        // glTF takes identity matrices when the skin gives none.
        std::vector<Matrix4x4> bindposes(bones.size(), Matrix4x4::identity);
        if (s.inverseBindMatrices >= 0) {
            auto f = ReadFloats(m(), s.inverseBindMatrices, 16);
            // More matrices than joints are fine, and the extra ones are ignored; each joint needs
            // its 16 floats.
            if (f.size() < bones.size() * 16) Refuse("too few inverse bind matrices");
            for (std::size_t b = 0; b < bones.size(); ++b) bindposes[b] = space.Matrix(&f[b * 16]);
        }
        if (mesh.bindposes().empty()) mesh.SetBindposes(bindposes);
        r.SetBones(bones);
        // Takes the skeleton node if the file names one, else the first joint. If that node isn't
        // in the scene, no root bone is set.
        int rootBone = s.skeleton >= 0 ? s.skeleton : (s.joints.empty() ? -1 : s.joints[0]);
        if (rootBone >= 0 && rootBone < static_cast<int>(nodeObjects.size()) && nodeObjects[rootBone]) {
            r.SetRootBone(nodeObjects[rootBone]->transform());
        }
        // Weights naming joints the skin lacks would read outside the bone list.
        for (const auto& w : mesh.boneWeights()) {
            for (int b : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3}) {
                if (b >= static_cast<int>(bones.size())) Refuse("vertex weight names a joint the skin lacks");
            }
        }
    }

    static std::string HumanSlot(std::string vrmName, int major) {
        if (vrmName.empty()) return {};
        // Fingers: "leftIndexProximal" → "Left Index Proximal"; 1.0 thumbs sit one joint lower.
        static const char* fingers[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
        for (const char* side : {"left", "right"}) {
            // Only finger names are split into words. Others, such as "leftUpperArm", leave the
            // loops and just get a capital: "LeftUpperArm".
            if (vrmName.rfind(side, 0) != 0) continue;
            std::string rest = vrmName.substr(std::strlen(side));
            for (const char* finger : fingers) {
                if (rest.rfind(finger, 0) != 0) continue;
                std::string joint = rest.substr(std::strlen(finger));
                if (major == 1 && std::string(finger) == "Thumb") {
                    // In 1.0, "leftThumbMetacarpal" becomes "Left Thumb Proximal" and
                    // "leftThumbProximal" becomes "Left Thumb Intermediate"; "Distal" stays. Both
                    // replacements test the old name, so one joint is never moved twice.
                    joint = joint == "Metacarpal" ? "Proximal" : joint == "Proximal" ? "Intermediate" : joint;
                }
                std::string s = side;
                s[0] = static_cast<char>(std::toupper(s[0]));
                return s + " " + finger + " " + joint;
            }
        }
        vrmName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(vrmName[0])));
        return vrmName;
    }

    void BuildAvatar() {
        engine::HumanDescription description;
        auto add = [&](const std::string& vrmName, int node) {
            std::string slot = HumanSlot(vrmName, doc.major);
            // Bones the engine has no slot for, and bones whose node isn't in the scene, are left
            // out without stopping the load.
            if (engine::HumanTrait::BoneFromName(slot) < 0) return;
            if (node < 0 || node >= static_cast<int>(nodeObjects.size()) || !nodeObjects[node]) return;
            engine::HumanBone b;
            b.humanName = slot;
            // The avatar finds its bone by object name, which is why BuildNodes tells repeated
            // names apart.
            b.boneName = nodeObjects[node]->name;
            description.human.push_back(std::move(b));
        };
        const Value& humanoid = Member(*doc.vrm, "humanoid");
        const Value& bones = Member(humanoid, "humanBones");
        // VRM 0.x lists bones as an array of bone and node pairs; 1.0 uses an object whose keys
        // are the bone names.
        if (doc.major == 0 && bones.IsArray()) {
            for (std::size_t i = 0; i < bones.ArrayLen(); ++i) {
                const Value& b = bones.Get(static_cast<int>(i));
                add(String(Member(b, "bone")), Integer(Member(b, "node")));
            }
        } else if (doc.major == 1 && bones.IsObject()) {
            for (const auto& key : bones.Keys()) add(key, Integer(Member(bones.Get(key), "node")));
        }
        instance->humanBoneCount = static_cast<int>(description.human.size());
        auto avatar = engine::AvatarBuilder::BuildHumanAvatar(root, description);
        avatar->name = root->name + "Avatar";
        auto* animator = root->AddComponent<engine::Animator>();
        animator->SetAvatar(avatar);
        // An invalid avatar is logged and kept, so the model still loads and can be shown.
        if (!avatar->isValid()) engine::Debug::LogError("VRM humanoid avatar not built: " + avatar->buildError());
    }

    void BuildExpressions() {
        // Added even when the file defines no expressions; its clip list is then empty.
        auto* proxy = root->AddComponent<VRMBlendShapeProxy>();
        auto materialValue = [&](int materialIndex, const std::string& property, MaterialValueKind kind, Vector4 target) {
            MaterialValueBinding v;
            // Returns a binding without a material for a bad index; the callers test for that and
            // drop it.
            if (materialIndex < 0 || materialIndex >= static_cast<int>(instance->materials.size())) return v;
            v.material = instance->materials[materialIndex];
            v.property = property;
            v.kind = kind;
            v.targetValue = target;
            if (kind == MaterialValueKind::Color) {
                // The base is read from the material as the loader has just built it, so this must
                // run after BuildMaterials and before anything changes the colours.
                Color c = v.material->GetColor(property);
                v.baseValue = {c.r, c.g, c.b, c.a};
            } else {
                Vector2 s = v.material->GetTextureScale(property), o = v.material->GetTextureOffset(property);
                v.baseValue = {s.x, s.y, o.x, o.y};
            }
            return v;
        };
        if (doc.major == 0) {
            const Value& groups = Member(Member(*doc.vrm, "blendShapeMaster"), "blendShapeGroups");
            for (std::size_t g = 0; groups.IsArray() && g < groups.ArrayLen(); ++g) {
                const Value& group = groups.Get(static_cast<int>(g));
                BlendShapeClip clip;
                BlendShapePreset preset = PresetFromVrm0Name(String(Member(group, "presetName")));
                // A group with no known preset is found by its own name; one with a preset takes
                // the preset's fixed name.
                clip.key = preset == BlendShapePreset::Unknown ? BlendShapeKey::CreateUnknown(String(Member(group, "name")))
                                                               : BlendShapeKey::CreateFromPreset(preset);
                clip.isBinary = Bool(Member(group, "isBinary"));
                const Value& binds = Member(group, "binds");
                for (std::size_t b = 0; binds.IsArray() && b < binds.ArrayLen(); ++b) {
                    const Value& bind = binds.Get(static_cast<int>(b));
                    const int mesh = Integer(Member(bind, "mesh"));
                    // VRM 0.x binds name a mesh, not a node, so every node drawing that mesh gets
                    // a binding. A missing mesh reads as -1 and equals that of nodes without a
                    // mesh, but those have no renderer and fail the second test.
                    for (std::size_t n = 0; n < m().nodes.size(); ++n) {
                        if (m().nodes[n].mesh == mesh && nodeRenderers[n]) {
                            clip.binds.push_back({nodeRenderers[n], Integer(Member(bind, "index")), Number(Member(bind, "weight"), 100.0f)});
                        }
                    }
                }
                const Value& values = Member(group, "materialValues");
                for (std::size_t v = 0; values.IsArray() && v < values.ArrayLen(); ++v) {
                    const Value& value = values.Get(static_cast<int>(v));
                    const std::string materialName = String(Member(value, "materialName"));
                    std::string property = String(Member(value, "propertyName"));
                    int materialIndex = -1;
                    // VRM 0.x refers to materials by name. The loop doesn't stop at a match, so
                    // among equal names the last one is used.
                    for (std::size_t i = 0; i < m().materials.size(); ++i)
                        if (m().materials[i].name == materialName) materialIndex = static_cast<int>(i);
                    Vector4 target = Vec4(Member(value, "targetValue"), {0, 0, 0, 0});
                    MaterialValueBinding binding;
                    // The suffix marks a scale and offset of a texture: "_MainTex_ST" becomes
                    // "_MainTex". The size test makes sure that a property name is left once it is
                    // cut off.
                    if (property.size() > 3 && property.ends_with("_ST")) {
                        binding = materialValue(materialIndex, property.substr(0, property.size() - 3),
                                                MaterialValueKind::TextureScaleOffset, target);
                    } else if (!property.ends_with("_ST_S") && !property.ends_with("_ST_T")) {
                        binding = materialValue(materialIndex, property, MaterialValueKind::Color, target);
                    }
                    // Still empty for an unknown material and for the _ST_S and _ST_T forms, which
                    // neither branch takes.
                    if (binding.material) clip.materialValues.push_back(std::move(binding));
                }
                proxy->clips.push_back(std::move(clip));
            }
        } else {
            // Connects the bind types of VRM 1.0 with the shader properties that GltfMaterial
            // fills; a type not listed here is skipped.
            static const std::map<std::string, std::string> colorProperties = {
                {"color", "_Color"},         {"emissionColor", "_EmissionColor"}, {"shadeColor", "_ShadeColor"},
                {"matcapColor", "_MatcapColor"}, {"rimColor", "_RimColor"},      {"outlineColor", "_OutlineColor"}};
            const Value& expressions = Member(*doc.vrm, "expressions");
            for (const char* group : {"preset", "custom"}) {
                const Value& list = Member(expressions, group);
                if (!list.IsObject()) continue;
                for (const auto& name : list.Keys()) {
                    const Value& e = list.Get(name);
                    BlendShapeClip clip;
                    // Only the preset group is matched with presets. A custom expression called
                    // "happy" stays a custom clip found by that name.
                    BlendShapePreset preset = std::string(group) == "preset" ? PresetFromVrm1Name(name) : BlendShapePreset::Unknown;
                    clip.key = preset == BlendShapePreset::Unknown ? BlendShapeKey::CreateUnknown(name)
                                                                   : BlendShapeKey::CreateFromPreset(preset);
                    clip.isBinary = Bool(Member(e, "isBinary"));
                    const Value& morphs = Member(e, "morphTargetBinds");
                    for (std::size_t b = 0; morphs.IsArray() && b < morphs.ArrayLen(); ++b) {
                        const Value& bind = morphs.Get(static_cast<int>(b));
                        const int node = Integer(Member(bind, "node"));
                        // VRM 1.0 binds name the node directly, so one bind gives at most one
                        // binding.
                        if (node < 0 || node >= static_cast<int>(nodeRenderers.size()) || !nodeRenderers[node]) continue;
                        // VRM 1.0 weights run from 0 to 1 and the engine's from 0 to 100, so 0.5
                        // becomes 50. The 0.x weights above are already on the larger scale.
                        clip.binds.push_back({nodeRenderers[node], Integer(Member(bind, "index")),
                                              Number(Member(bind, "weight"), 1.0f) * 100.0f});
                    }
                    const Value& colors = Member(e, "materialColorBinds");
                    for (std::size_t b = 0; colors.IsArray() && b < colors.ArrayLen(); ++b) {
                        const Value& bind = colors.Get(static_cast<int>(b));
                        auto property = colorProperties.find(String(Member(bind, "type")));
                        if (property == colorProperties.end()) continue;
                        auto binding = materialValue(Integer(Member(bind, "material")), property->second, MaterialValueKind::Color,
                                                     Vec4(Member(bind, "targetValue"), {0, 0, 0, 1}));
                        if (binding.material) clip.materialValues.push_back(std::move(binding));
                    }
                    const Value& transforms = Member(e, "textureTransformBinds");
                    for (std::size_t b = 0; transforms.IsArray() && b < transforms.ArrayLen(); ++b) {
                        const Value& bind = transforms.Get(static_cast<int>(b));
                        // Like the static transform in SetTextureInfo, this goes through
                        // EngineScaleOffset: scale (1, 1) with offset (0.5, 0) becomes (1, 1, 0.5,
                        // 0).
                        Vector4 s = Vec4(Member(bind, "scale"), {1, 1, 0, 0});
                        Vector4 o = Vec4(Member(bind, "offset"), {0, 0, 0, 0});
                        auto binding = materialValue(Integer(Member(bind, "material")), "_MainTex",
                                                     MaterialValueKind::TextureScaleOffset,
                                                     EngineScaleOffset({s.x, s.y}, {o.x, o.y}));
                        if (binding.material) clip.materialValues.push_back(std::move(binding));
                    }
                    proxy->clips.push_back(std::move(clip));
                }
            }
        }
    }

    void ReadMeta() {
        const Value& meta = Member(*doc.vrm, "meta");
        // The versions name their fields differently: the name is "title" in 0.x, and 1.0 has a
        // list of authors, of which the first is kept. Missing fields become empty strings.
        if (doc.major == 0) {
            instance->meta.name = String(Member(meta, "title"));
            instance->meta.version = String(Member(meta, "version"));
            instance->meta.author = String(Member(meta, "author"));
        } else {
            instance->meta.name = String(Member(meta, "name"));
            instance->meta.version = String(Member(meta, "version"));
            const Value& authors = Member(meta, "authors");
            if (authors.IsArray() && authors.ArrayLen() > 0) instance->meta.author = String(authors.Get(0));
        }
    }

    VrmInstance* Build() {
        // Must come before BuildNodes and BuildRenderers, which convert positions through space.
        space.vrm0 = doc.major == 0;
        root = engine::GameObject::Create("VRM");
        try {
            instance = root->AddComponent<VrmInstance>();
            instance->specMajor = doc.major;
            ReadMeta();
            BuildTextures();
            BuildMaterials();
            BuildNodes();
            BuildRenderers();
            BuildAvatar();
            BuildExpressions();
        } catch (...) {
            // Everything built so far hangs below root, so destroying it leaves no half-built
            // model behind. The exception then goes on to the caller.
            engine::Object::DestroyImmediate(root);
            throw;
        }
        return instance;
    }
};

}  // namespace

void VrmInstance::ShowMeshes() {
    // Entries can be empty if their renderer has been destroyed since loading, hence the test.
    for (auto& r : renderers)
        if (r) r->SetEnabled(true);
}

void VrmInstance::EnableUpdateWhenOffscreen() {
    for (auto& r : renderers) {
        // Plain mesh renderers and empty references both give a null cast and are skipped.
        if (auto* s = dynamic_cast<engine::SkinnedMeshRenderer*>(r.get())) s->updateWhenOffscreen = true;
    }
}

// Parses and builds in one call on the calling thread, and throws VrmLoadException when the file
// is refused.
VrmInstance* VrmModelLoader::Load(const std::vector<std::uint8_t>& bytes) {
    Document doc;
    Parse(bytes, doc);
    Builder builder(doc);
    return builder.Build();
}

engine::Task<VrmInstance*> VrmModelLoader::LoadAsync(std::vector<std::uint8_t> bytes, VrmLoadOptions options) {
    // Without useAsync the whole load happens here, with no switch to a worker.
    if (!options.useAsync) co_return Load(bytes);
    // Named first: GCC 12 frees a by-value capture twice in a lambda written inside co_await.
    auto parse = [bytes = std::move(bytes)] {
        // Held by shared_ptr so that the Document stays at one address on its way out of the
        // worker; its vrm pointer leads into its own gltf member.
        auto d = std::make_shared<Document>();
        Parse(bytes, *d);
        return d;
    };
    auto doc = co_await engine::RunOnWorker(std::move(parse));
    // Engine objects are created only after this wait, outside the worker. Build then runs in one
    // go, with no further pauses.
    co_await engine::NextFrame{};
    Builder builder(*doc);
    co_return builder.Build();
}

}  // namespace VRM
