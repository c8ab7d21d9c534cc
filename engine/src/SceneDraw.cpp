/*
 * Draws the active mesh and skinned renderers of the scenes with OpenGL. Walking the scenes
 * uploads each drawable mesh to its own buffers and adds one draw item per sub-mesh that has a
 * live material. The items are then sorted by queue and depth and drawn with a single shader
 * program, which SetMaterial configures for each item. Buffers last for one call, so changes to a
 * mesh need no tracking. A current GL context is required throughout.
 */
#include "SceneDraw.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"

namespace engine::render {

namespace {

// Towards the scene's one light, from the front above (world space).
const Vector3 kLightDirection = Vector3(-0.5f, 1.0f, 0.5f).normalized();

// Plain handles with no destructor: DrawRenderers deletes the buffers after drawing.
struct Geometry {
    GLuint vbo = 0, ibo = 0;
    // Sub-meshes of 6 and 3 indices give offsets 0 and 6 and counts 6 and 3.
    std::vector<std::size_t> offsets;  // per sub-mesh, in indices
    std::vector<std::size_t> counts;
    std::vector<GLenum> modes;
};

struct DrawItem {
    int queue = 2000;
    float distance = 0;
    // An index, since the geometries can move as their vector grows.
    std::size_t geometry = 0;
    int subMesh = 0;
    // Not owned; the material must outlive the draw loop.
    Material* material = nullptr;
    Matrix4x4 model;
};

// Eight packed floats, 32 bytes, matching the attribute pointers set in DrawRenderers.
struct Vertex {
    float p[3], n[3], uv[2];
};

// A number stored through SetFloat/SetInt or SetInteger.
float Number(const Material& m, const char* name) {
    float f = m.GetFloat(name);
    return f != 0.0f ? f : static_cast<float>(m.GetInteger(name));
}

// Values outside the table keep the caller's default. For example, 5 and 10 give the usual alpha
// blending.
GLenum BlendFactor(int v, GLenum fallback) {
    switch (v) {
        case 0: return GL_ZERO;
        case 1: return GL_ONE;
        case 2: return GL_DST_COLOR;
        case 3: return GL_SRC_COLOR;
        case 4: return GL_ONE_MINUS_DST_COLOR;
        case 5: return GL_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_COLOR;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_SRC_ALPHA_SATURATE;
        case 10: return GL_ONE_MINUS_SRC_ALPHA;
        default: return fallback;
    }
}

GLenum Mode(MeshTopology t) {
    switch (t) {
        case MeshTopology::Lines: return GL_LINES;
        case MeshTopology::LineStrip: return GL_LINE_STRIP;
        case MeshTopology::Points: return GL_POINTS;
        // Quads land here too, as Upload has already split them into triangles.
        default: return GL_TRIANGLES;
    }
}

Geometry Upload(const Mesh& mesh) {
    Geometry g;
    const auto& pos = mesh.vertices();
    const auto& nrm = mesh.normals();
    const auto& uv = mesh.uv();
    std::vector<Vertex> vertices(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) {
        Vertex& v = vertices[i];
        v.p[0] = pos[i].x, v.p[1] = pos[i].y, v.p[2] = pos[i].z;
        // A mesh may have fewer normals or uvs than vertices; the rest take the default value.
        Vector3 n = i < nrm.size() ? nrm[i] : Vector3();
        v.n[0] = n.x, v.n[1] = n.y, v.n[2] = n.z;
        Vector2 t = i < uv.size() ? uv[i] : Vector2();
        v.uv[0] = t.x, v.uv[1] = t.y;
    }
    std::vector<std::uint32_t> indices;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        std::vector<int> sub = mesh.GetIndices(s);
        MeshTopology topology = mesh.GetTopology(s);
        g.offsets.push_back(indices.size());
        if (topology == MeshTopology::Quads) {
            // Quad 4 5 6 7 becomes triangles 4 5 6 and 4 6 7; a tail of fewer than four indices is
            // dropped.
            for (std::size_t q = 0; q + 3 < sub.size(); q += 4) {
                for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint32_t>(sub[q + k]));
            }
        } else {
            for (int i : sub) indices.push_back(static_cast<std::uint32_t>(i));
        }
        // Pushed even when zero, so that these arrays stay aligned with the sub-mesh numbers.
        g.counts.push_back(indices.size() - g.offsets.back());
        g.modes.push_back(Mode(topology));
    }
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    return g;
}

void SetMatrix(Program& p, const char* name, const Matrix4x4& m) {
    // Matrix4x4 stores column by column, as OpenGL expects.
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = m[i];
    glUniformMatrix4fv(p.Uniform(name), 1, GL_FALSE, f);
}

void SetColor(Program& p, const char* name, const Color& c) { glUniform4f(p.Uniform(name), c.r, c.g, c.b, c.a); }

// Binds a material's texture to a unit; false (white bound) when it has none that uploads.
bool BindTexture(Device& device, Program& p, const char* uniform, int unit, const Material& m, const char* property) {
    glActiveTexture(GL_TEXTURE0 + unit);  // uploads bind to the active unit
    GLuint id = device.TextureFor(m.GetTexture(property));
    glBindTexture(GL_TEXTURE_2D, id ? id : device.WhiteTexture());
    glUniform1i(p.Uniform(uniform), unit);
    return id != 0;
}

// Needs p to be in use already, since glUniform calls act on the current program.
void SetMaterial(Device& device, Program& p, const Material& m) {
    const std::string shaderName = m.shader() ? m.shader()->name : std::string();
    const bool toon = shaderName.find("MToon") != std::string::npos;
    // The same limit as in the sort: 2500 still counts as opaque, 3000 as transparent.
    const bool transparent = m.renderQueue() > 2500;
    glUniform1i(p.Uniform("uStyle"), toon ? 1 : 0);

    Color color = m.HasProperty("_Color") ? m.GetColor("_Color") : Color::white;
    SetColor(p, "uColor", color);
    const bool hasMain = BindTexture(device, p, "uMainTex", 0, m, "_MainTex");
    Vector2 scale = m.GetTextureScale("_MainTex"), offset = m.GetTextureOffset("_MainTex");
    glUniform4f(p.Uniform("uMainST"), scale.x, scale.y, offset.x, offset.y);

    int sphereMode = 0;
    // The multiply texture wins when both are set. A toon material binds them too but reports mode
    // 0.
    if (BindTexture(device, p, "uSphereTex", 1, m, "_SphereMulTex")) sphereMode = 1;
    else if (BindTexture(device, p, "uSphereTex", 1, m, "_SphereAddTex")) sphereMode = 2;
    glUniform1i(p.Uniform("uSphereMode"), toon ? 0 : sphereMode);
    glUniform1i(p.Uniform("uHasToon"), BindTexture(device, p, "uToonTex", 2, m, "_ToonTex") ? 1 : 0);

    if (toon) {
        SetColor(p, "uShadeColor", m.HasProperty("_ShadeColor") ? m.GetColor("_ShadeColor") : color);
        // Without a shade texture the main one takes its place; with neither, white stays bound.
        if (!BindTexture(device, p, "uShadeTex", 3, m, "_ShadeTex") && hasMain) {
            BindTexture(device, p, "uShadeTex", 3, m, "_MainTex");
        }
        glUniform1f(p.Uniform("uShadingShift"), m.GetFloat("_ShadingShiftFactor"));
        glUniform1f(p.Uniform("uShadingToony"), m.GetFloat("_ShadingToonyFactor"));
        bool matcap = BindTexture(device, p, "uMatcapTex", 4, m, "_MatcapTex");
        SetColor(p, "uMatcapColor", matcap ? m.GetColor("_MatcapColor") : Color::clear);
        bool emission = BindTexture(device, p, "uEmissionTex", 5, m, "_EmissionMap");
        SetColor(p, "uEmissionColor", emission ? m.GetColor("_EmissionColor") : Color::clear);
    } else {
        // Keeps an earlier toon material's textures from staying bound on units 3 to 5.
        for (auto [uniform, unit] : {std::pair{"uShadeTex", 3}, {"uMatcapTex", 4}, {"uEmissionTex", 5}}) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, device.WhiteTexture());
            glUniform1i(p.Uniform(uniform), unit);
        }
    }
    glUniform1i(p.Uniform("uTransparent"), transparent ? 1 : 0);

    // Blending: the material's factors when it names them, else alpha blending for transparent
    // queues.
    GLenum src = transparent ? GL_SRC_ALPHA : GL_ONE, dst = transparent ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO;
    // These names apply in any queue, the pair further down only above 2500. Both factors must be
    // present, or the defaults stay.
    if (m.HasProperty("_M_SrcBlend") && m.HasProperty("_M_DstBlend")) {
        src = BlendFactor(static_cast<int>(Number(m, "_M_SrcBlend")), src);
        dst = BlendFactor(static_cast<int>(Number(m, "_M_DstBlend")), dst);
    } else if (transparent && m.HasProperty("_SrcBlend") && m.HasProperty("_DstBlend")) {
        // The lit shader's names for the same factors.
        src = BlendFactor(static_cast<int>(Number(m, "_SrcBlend")), src);
        dst = BlendFactor(static_cast<int>(Number(m, "_DstBlend")), dst);
    }
    // One and zero replace the target outright, which is the same as no blending.
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(src, dst);
    }

    bool zWrite = true;
    // A non-zero value in either property keeps this test from turning depth writes off.
    if (m.HasProperty("_M_ZWrite") && Number(m, "_M_ZWrite") == 0.0f && Number(m, "_TransparentWithZWrite") == 0.0f) {
        zWrite = false;
    }
    if (transparent && m.HasProperty("_ZWrite") && Number(m, "_ZWrite") == 0.0f) zWrite = false;
    glDepthMask(zWrite ? GL_TRUE : GL_FALSE);

    // Culling: 0 none (double-sided), 1 front, 2 back.
    int cull = 2;
    for (const char* name : {"_M_CullMode", "_CullMode", "_Cull"}) {
        if (m.HasProperty(name)) {
            // The first name present decides, even if its value is 0.
            cull = static_cast<int>(Number(m, name));
            break;
        }
    }
    if (m.HasProperty("_DoubleSided") && Number(m, "_DoubleSided") == 1.0f) cull = 0;
    if (cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // A value other than 0 or 1 culls back faces.
        glCullFace(cull == 1 ? GL_FRONT : GL_BACK);
    }
}

}  // namespace

void DrawRenderers(Device& device, const View& view) {
    std::vector<Geometry> geometries;
    std::vector<DrawItem> items;
    // Reused for each skinned mesh; Upload copies it into GL buffers before the next bake
    // overwrites it.
    Mesh baked;
    auto add = [&](Renderer& renderer, const Mesh& mesh, const Matrix4x4& model) {
        if (mesh.vertexCount() == 0) return;
        const auto& materials = renderer.sharedMaterials();
        Vector3 centre = model.MultiplyPoint3x4(mesh.bounds().center);
        // Depth along the view direction, not straight-line distance: looking down +z from the
        // origin, a centre at (3, 0, 4) gives 4, not 5.
        float distance = Vector3::Dot(centre - view.position, view.forward);
        std::size_t g = geometries.size();
        bool any = false;
        // Sub-meshes beyond the material list, and materials beyond the sub-meshes, are not drawn.
        for (int s = 0; s < mesh.subMeshCount() && s < static_cast<int>(materials.size()); ++s) {
            Material* material = materials[static_cast<std::size_t>(s)].get();
            if (!IsAlive(material)) continue;
            items.push_back({material->renderQueue(), distance, g, s, material, model});
            any = true;
        }
        // Uploaded only when an item refers to it. The items above took g as the index that this
        // push fills.
        if (any) geometries.push_back(Upload(mesh));
    };
    for (Scene* scene : SceneManager::AllScenes()) {
        for (GameObject* go : scene->AllObjects()) {
            // Layer 5 tests bit 5 of the mask, value 32; the & 31 keeps the shift within the int's
            // width.
            if (!go->activeInHierarchy() || !(view.cullingMask & (1 << (go->layer & 31)))) continue;
            for (Renderer* renderer : go->GetComponents<Renderer>()) {
                if (!renderer->enabled()) continue;
                const Matrix4x4 model = renderer->transform()->localToWorldMatrix();
                if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
                    if (!skinned->sharedMesh()) continue;
                    skinned->BakeMesh(baked);
                    add(*renderer, baked, model);
                } else if (dynamic_cast<MeshRenderer*>(renderer)) {
                    auto* filter = go->GetComponent<MeshFilter>();
                    if (filter && filter->sharedMesh) add(*renderer, *filter->sharedMesh, model);
                }
            }
        }
    }
    // Queues in order; transparent queues back to front; otherwise the order found.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        // Items with queue 3000 at depth 5, queue 2000, and queue 3000 at depth 9 end up as 2000,
        // 3000 at 9, 3000 at 5. Sub-meshes of one upload keep their own order.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue > 2500 && a.geometry != b.geometry) return a.distance > b.distance;
        return false;
    });

    Program& p = device.MeshProgram();
    glUseProgram(p.id);
    glBindVertexArray(device.streamVao);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a later item draw over the same surface at equal depth.
    glDepthFunc(GL_LEQUAL);
    // The engine's front faces wind clockwise as seen.
    glFrontFace(GL_CW);
    SetMatrix(p, "uView", view.view);
    SetMatrix(p, "uProj", view.projection);
    // The shader gets the direction in view space; normalising removes any scale the view matrix
    // brings in.
    Vector3 light = view.view.MultiplyVector(kLightDirection).normalized();
    glUniform3f(p.Uniform("uLightDir"), light.x, light.y, light.z);
    glUniform1i(p.Uniform("uBackFaceFlip"), 1);
    // No geometry has this index, so the first item binds its buffers.
    std::size_t bound = static_cast<std::size_t>(-1);
    for (const DrawItem& item : items) {
        const Geometry& g = geometries[item.geometry];
        if (bound != item.geometry) {
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glEnableVertexAttribArray(0);
            // The pointer call records the array buffer bound at that moment, so it must follow
            // glBindBuffer.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
            bound = item.geometry;
        }
        const auto s = static_cast<std::size_t>(item.subMesh);
        if (g.counts[s] == 0) continue;
        SetMatrix(p, "uModel", item.model);
        SetMaterial(device, p, *item.material);
        // The offset goes in as bytes: index 6 is byte 24.
        glDrawElements(g.modes[s], static_cast<GLsizei>(g.counts[s]), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(g.offsets[s] * sizeof(std::uint32_t)));
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // With depth writes left off, a later depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    for (Geometry& g : geometries) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
}

}  // namespace engine::render
