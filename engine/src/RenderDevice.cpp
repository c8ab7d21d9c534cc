/*
 * Owns the single OpenGL device behind rendering: it creates or adopts a context, builds the
 * shared mesh program, and mirrors CPU textures into GL ones. Device::Get is the way in; its first
 * call runs Init and then InitObjects, and the result, success or failure, sticks until Shutdown.
 * A device serves only the thread that made it, since a GL context is current on one thread at a
 * time. The generation number changes whenever a device appears or goes, which lets holders of GL
 * names notice that theirs are dead.
 */
#include "RenderDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <vector>

#include "engine/Debug.h"
#include "engine/Texture2D.h"

namespace engine::render {

namespace {

// Attribute locations 0, 1 and 2 are a contract with whoever sets up the vertex arrays. Normals go
// through the inverse transpose of the model-view matrix, which keeps them perpendicular to the
// surface under non-uniform scale, and end up in view space, where the fragment shader compares
// them with uLightDir.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
out vec3 vViewNormal;
out vec2 vUv;
void main() {
    mat4 modelView = uView * uModel;
    vViewNormal = mat3(transpose(inverse(modelView))) * aNormal;
    vUv = aUv;
    gl_Position = uProj * modelView * vec4(aPosition, 1.0);
}
)";

// Two styles: 0 draws the main texture times the colour with sphere map and toon ramp, 1 shades
// between a lit and a shade colour by the light (with matcap and emission added).
constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vViewNormal;
in vec2 vUv;
uniform int uStyle;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform int uSphereMode;
uniform sampler2D uSphereTex;
uniform int uHasToon;
uniform sampler2D uToonTex;
uniform vec4 uShadeColor;
uniform sampler2D uShadeTex;
uniform float uShadingShift;
uniform float uShadingToony;
uniform sampler2D uMatcapTex;
uniform vec4 uMatcapColor;
uniform sampler2D uEmissionTex;
uniform vec4 uEmissionColor;
uniform vec3 uLightDir;
uniform int uTransparent;
uniform int uBackFaceFlip;
out vec4 fragColor;
void main() {
    vec3 n = length(vViewNormal) > 1e-6 ? normalize(vViewNormal) : vec3(0.0, 0.0, 1.0);
    if (!gl_FrontFacing && uBackFaceFlip == 1) n = -n;
    float ndotl = dot(n, uLightDir);
    vec2 uv = vUv * uMainST.xy + uMainST.zw;
    vec4 base = uColor * texture(uMainTex, uv);
    vec3 rgb = base.rgb;
    vec2 capUv = n.xy * 0.5 + 0.5;
    if (uStyle == 0) {
        if (uSphereMode == 1) rgb *= texture(uSphereTex, capUv).rgb;
        else if (uSphereMode == 2) rgb += texture(uSphereTex, capUv).rgb;
        if (uHasToon == 1) rgb *= texture(uToonTex, vec2(0.5, clamp(0.5 + 0.5 * ndotl, 0.0, 1.0))).rgb;
    } else {
        vec3 shade = uShadeColor.rgb * texture(uShadeTex, uv).rgb;
        float toony = clamp(uShadingToony, 0.0, 0.999);
        float lit = clamp((ndotl + uShadingShift - (-1.0 + toony)) / ((1.0 - toony) - (-1.0 + toony)), 0.0, 1.0);
        rgb = mix(shade, rgb, lit);
        rgb += texture(uMatcapTex, capUv).rgb * uMatcapColor.rgb;
        rgb += texture(uEmissionTex, uv).rgb * uEmissionColor.rgb;
    }
    fragColor = vec4(rgb, uTransparent == 1 ? base.a : 1.0);
}
)";

Device* g_device = nullptr;
// Remembers a failed start so that later calls report the stored reason instead of trying again;
// Shutdown clears both.
bool g_failed = false;
std::string g_failure;
// Goes up once when a device is made and once when it is shut down: the first device is generation
// 1, and one made after a Shutdown is 3.
std::uint64_t g_generation = 0;
// Read only in Init, so a change has no effect on a device that already exists.
bool g_useCurrentContext = false;

// Returns 0 on failure, after logging the driver's message and deleting the shader, so the caller
// has nothing to free.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError(std::string("Shader compile failed: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

const char* EglErrorName(EGLint e) {
    switch (e) {
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        default: return "EGL error";
    }
}

GLint GlWrap(TextureWrapMode m) {
    switch (m) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::MirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

}  // namespace

// A name the program lacks is cached too, as -1. GL ignores uniform writes to -1, so callers may
// set uniforms that the shader compiler removed.
GLint Program::Uniform(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
}

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so errors in either are logged in one run, and
    // the one that did compile is freed.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Debug::LogError(std::string("Shader link failed: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Three outcomes besides creation: the existing device, null on the wrong thread, or null after a
// remembered failure. Callers must handle null each time, as a later call can fail where an
// earlier one worked.
Device* Device::Get(const char* what) {
    if (g_device) {
        if (std::this_thread::get_id() != g_device->thread_) {
            Debug::LogError(std::string(what) + ": rendering is only possible on the thread that first rendered");
            return nullptr;
        }
        return g_device;
    }
    if (g_failed) {
        Debug::LogError(std::string(what) + ": rendering is unavailable (" + g_failure + ")");
        return nullptr;
    }
    auto* d = new Device();
    std::string error;
    // Init may stop halfway. Destroy checks each handle before freeing it, so it can clean up
    // whatever had been made by then.
    if (!d->Init(error)) {
        d->Destroy();
        delete d;
        g_failed = true;
        g_failure = error;
        Debug::LogError("Rendering is unavailable: " + error);
        return nullptr;
    }
    g_device = d;
    ++g_generation;
    return d;
}

void Device::Shutdown() {
    // Done even when no device exists, so that a Shutdown after a failed start lets the next Get
    // try again.
    g_failed = false;
    g_failure.clear();
    if (!g_device) return;
    // g_device and the generation change only after this call, so the OnDestroy callbacks still
    // see their device as the current one.
    g_device->Destroy();
    delete g_device;
    g_device = nullptr;
    ++g_generation;
}

const std::string& Device::failure() { return g_failure; }
void Device::UseCurrentContext(bool use) { g_useCurrentContext = use; }
std::uint64_t Device::generation() { return g_generation; }

bool Device::Init(std::string& error) {
    thread_ = std::this_thread::get_id();
    // Unset, empty and "0" leave rendering on; any other value, even "false", switches it off.
    if (const char* off = std::getenv("PARLORA_NO_GL"); off && *off && std::string(off) != "0") {
        error = "switched off by PARLORA_NO_GL";
        return false;
    }
    if (g_useCurrentContext) {
        // Set before InitObjects so that, if that fails, Destroy still frees the GL objects and
        // leaves the adopted context alone.
        external_ = true;
        return InitObjects(error);
    }
    // Asking without a display returns the client extensions; the answer is null where EGL does
    // not support that query.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); install libegl-mesa0 and libgl1-mesa-dri";
        return false;
    }
    // An extension function, so its address has to be fetched at run time.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "no surfaceless EGL display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = std::string("eglInitialize failed: ") + EglErrorName(eglGetError());
        return false;
    }
    display_ = display;
    // Must come before eglCreateContext, because the bound API decides which kind of context that
    // call makes.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = std::string("eglBindAPI(OpenGL) failed: ") + EglErrorName(eglGetError());
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config is given, as nothing is drawn to an EGL surface: all output goes to framebuffer
    // objects.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = std::string("no OpenGL 3.3 core context: ") + EglErrorName(eglGetError());
        return false;
    }
    // Stored before eglMakeCurrent, so that Destroy also frees the context when making it current
    // fails.
    context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = std::string("eglMakeCurrent failed: ") + EglErrorName(eglGetError());
        return false;
    }
    return InitObjects(error);
}

bool Device::InitObjects(std::string& error) {
    auto str = [](GLenum name) {
        const auto* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    version_ = str(GL_VERSION);
    renderer_ = str(GL_RENDERER);

    mesh_.id = BuildProgram(kMeshVertex, kMeshFragment);
    if (!mesh_.id) {
        error = "the mesh shader does not build";
        return false;
    }
    glGenVertexArrays(1, &streamVao);
    glGenBuffers(1, &streamVbo);
    glGenBuffers(1, &streamIbo);

    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    // The default minifying filter expects mipmaps. With a single level the texture would count as
    // incomplete and sample as black instead of white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows are tightly packed in uploads and read-backs. The setting belongs to the context and
    // holds until someone changes it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Debug::Log("Rendering with " + version_ + " on " + renderer_);
    return true;
}

void Device::Destroy() {
    // Without a context there are no GL objects to free, as when Init stopped at the display.
    if (context_ || external_) {
        for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
        textures_.clear();
        if (white_) glDeleteTextures(1, &white_);
        if (mesh_.id) glDeleteProgram(mesh_.id);
        if (streamVao) glDeleteVertexArrays(1, &streamVao);
        if (streamVbo) glDeleteBuffers(1, &streamVbo);
        if (streamIbo) glDeleteBuffers(1, &streamIbo);
        if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
        if (screenColor_) glDeleteRenderbuffers(1, &screenColor_);
        if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
        // Must run before the context is let go below, because the callbacks delete GL objects of
        // their own.
        for (auto& fn : onDestroy_) fn();
        onDestroy_.clear();
        // An adopted context belongs to its window: the objects are gone, but the context stays
        // current and display_ and context_ were never set.
        if (external_) {
            external_ = false;
            return;
        }
        // Unbound first, since EGL puts off destroying a context that is still current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        context_ = nullptr;
    }
    // The display stays initialised: terminating it leaks inside the driver, and a later device
    // initialises the same display again.
    display_ = nullptr;
}

// Sizes below 1 become 1. The same framebuffer name is kept across sizes, but a new size
// reallocates the storage and loses the picture. The framebuffer is left bound only when storage
// was allocated, so a caller that needs it bound must bind it itself.
GLuint Device::ScreenFramebuffer(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (screenFbo_ && width == screenW_ && height == screenH_) return screenFbo_;
    if (!screenFbo_) {
        glGenFramebuffers(1, &screenFbo_);
        glGenRenderbuffers(1, &screenColor_);
        glGenRenderbuffers(1, &screenDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, screenColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
    screenW_ = width;
    screenH_ = height;
    return screenFbo_;
}

void Device::Sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            // erase returns the next entry, so the loop advances only in the other branch.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Finds or makes the GL copy of a texture. Matching content and sampler settings return the cached
// name at once; changed settings alone only reset parameters; changed content is uploaded again
// under the same name. The cached path does not bind the texture, so callers must not rely on the
// binding.
GLuint Device::TextureFor(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || !IsAlive(texture.get())) return 0;
    // Counts calls, cache hits included: each 257th call with a live texture drops the copies
    // whose source is gone.
    if (++uploadsSinceSweep_ > 256) {
        uploadsSinceSweep_ = 0;
        Sweep();
    }
    const int wrap = static_cast<int>(texture->wrapMode), filter = static_cast<int>(texture->filterMode);
    auto it = textures_.find(texture.get());
    if (it != textures_.end() && it->second.source.lock() != texture) {
        // A new texture at the address of a freed one.
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
        it = textures_.end();
    }
    if (it != textures_.end() && it->second.updateCount == texture->updateCount()) {
        if (it->second.wrap == wrap && it->second.filter == filter) return it->second.id;
    }
    const bool compressed = texture->format() == TextureFormat::DXT1 || texture->format() == TextureFormat::DXT5;
    const bool mips = texture->mipmapCount() > 1;
    GLuint id = it != textures_.end() ? it->second.id : 0;
    // False when just the wrap or filter mode differs, which spares the upload.
    const bool contentChanged = it == textures_.end() || it->second.updateCount != texture->updateCount();
    if (contentChanged) {
        const auto& raw = texture->GetRawTextureData();
        if (raw.empty()) return 0;
        if (!id) glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        if (compressed) {
            GLenum f = texture->format() == TextureFormat::DXT1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                                                                : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            // Bytes of level 0 alone; a shorter buffer is refused, because GL would read past its
            // end.
            auto bytes = Texture2D::LevelBytes(texture->format(), texture->width(), texture->height());
            if (raw.size() < bytes) return 0;
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, f, texture->width(), texture->height(), 0,
                                   static_cast<GLsizei>(bytes), raw.data());
        } else {
            std::vector<Color32> pixels;
            if (texture->isReadable()) {
                pixels = texture->GetPixels32(0);
            } else {
                // The CPU copy is not readable through the pixel calls; decode it through a copy.
                Texture2D copy(texture->width(), texture->height(), texture->format(), false);
                // The raw data may hold further mip levels, while the copy has none, so the span
                // ends after level 0.
                copy.LoadRawTextureData(std::span(raw.data(), Texture2D::LevelBytes(texture->format(), texture->width(),
                                                                                   texture->height())));
                pixels = copy.GetPixels32(0);
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, pixels.data());
        }
        // Only level 0 was uploaded; GL derives the smaller ones from it.
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        // 1000 is GL's default limit. 0 marks a texture without mipmaps as complete, and it
        // matters when the same name held mipmaps before.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mips ? 1000 : 0);
    } else {
        glBindTexture(GL_TEXTURE_2D, id);
    }
    GLint w = GlWrap(texture->wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    GLint mag = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    // A mipmap filter on a single-level texture would gain nothing, so those keep the magnifying
    // filter for both directions.
    if (mips) {
        if (texture->filterMode == FilterMode::Point) min = GL_NEAREST_MIPMAP_NEAREST;
        else if (texture->filterMode == FilterMode::Bilinear) min = GL_LINEAR_MIPMAP_NEAREST;
        else min = GL_LINEAR_MIPMAP_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    // Creates the entry or refreshes the old one. The source is held weakly, so the cache does not
    // keep a texture alive.
    auto& entry = textures_[texture.get()];
    entry.source = texture;
    entry.id = id;
    entry.updateCount = texture->updateCount();
    entry.wrap = wrap;
    entry.filter = filter;
    return id;
}

}  // namespace engine::render

#include "engine/Graphics.h"

namespace engine {

// Not a mere query: the first call creates the device, and a failure is logged.
bool Graphics::IsAvailable() { return render::Device::Get("Graphics") != nullptr; }
std::string Graphics::deviceVersion() {
    auto* d = render::Device::Get("Graphics");
    return d ? d->version() : std::string();
}
std::string Graphics::deviceName() {
    auto* d = render::Device::Get("Graphics");
    return d ? d->rendererName() : std::string();
}
// Does not try to start rendering itself, so the text is empty until an attempt has failed.
std::string Graphics::unavailableReason() { return render::Device::failure(); }
void Graphics::Shutdown() { render::Device::Shutdown(); }

}  // namespace engine
