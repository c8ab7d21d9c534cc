/*
 * Turns UTF-8 text into code points, and code points into glyph bitmaps packed on atlas pages that
 * become GL textures. Fonts holds one FreeType face and one atlas per pixel size; an atlas borrows
 * the face at its own size, renders a glyph on the first request and places it on a page. Placing
 * touches only CPU pixels and marks the page dirty, and Texture() uploads dirty pages, so fetch a
 * text's glyphs before its page textures. Without a face, metrics and boxes are estimated from the
 * pixel size.
 */
#include "Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Debug.h"

namespace engine::ui {

namespace {

// Where the CJK-capable UI font may be; $PARLORA_FONT first.
std::vector<std::string> Candidates() {
    std::vector<std::string> list;
    if (const char* env = std::getenv("PARLORA_FONT"); env && *env) {
        // A set variable replaces the built-in list, so if its file does not load, no other font
        // is tried.
        list.emplace_back(env);
        return list;
    }
    list = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
            "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"};
    return list;
}

}  // namespace

std::u32string DecodeUtf8(const std::string& text, std::vector<int>* offsets) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const std::size_t start = i;
        unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length check comes before any continuation byte is read, so a sequence cut off by
        // the end of the text costs one U+FFFD per byte.
        if (len == 0 || i + static_cast<std::size_t>(len) > n) {
            i += 1;
        } else {
            cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
            bool ok = true;
            for (int k = 1; k < len; ++k) {
                if ((s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                // Each continuation byte adds six bits: E4 B8 AD starts as 4, becomes 0x138, then
                // 0x4E2D.
                cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
            }
            if (!ok) {
                cp = 0xFFFD;
                // Skipping just the lead byte lets the byte that broke the sequence be decoded in
                // its own right.
                i += 1;
            } else {
                i += static_cast<std::size_t>(len);
            }
        }
        out.push_back(cp);
        // Offsets are appended without clearing, so they line up with the result only if the
        // vector came in empty.
        if (offsets) offsets->push_back(static_cast<int>(start));
    }
    return out;
}

Fonts& Fonts::Get() {
    static Fonts fonts;
    return fonts;
}

Fonts::Fonts() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Debug::LogError("Font: FreeType does not start; texts are drawn as boxes");
        return;
    }
    library_ = lib;
    for (const auto& candidate : Candidates()) {
        // With an error code, a missing or unreadable path counts as no file instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(candidate, ec)) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, candidate.c_str(), 0, &face) == 0) {
            face_ = face;
            path_ = candidate;
            return;
        }
    }
    Debug::LogError("Font: no CJK font found (install fonts-wqy-microhei or set PARLORA_FONT); texts are drawn as boxes");
}

// All atlases share this one face, so its size may have been changed by another atlas since the
// last call. Ask for it again before reading metrics or rendering.
void* Fonts::FaceAt(int pixelSize) {
    if (!face_) return nullptr;
    if (faceSize_ != pixelSize) {
        // A width of 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(pixelSize));
        faceSize_ = pixelSize;
    }
    return face_;
}

GlyphAtlas& Fonts::Atlas(int pixelSize) {
    // Out-of-range sizes share the end atlases: 0 gets the atlas for 1, 300 the one for 256.
    pixelSize = std::clamp(pixelSize, 1, 256);
    auto& slot = atlases_[pixelSize];
    if (!slot) {
        slot = std::make_unique<GlyphAtlas>(pixelSize);
        ++counters.atlasesMade;
    }
    return *slot;
}

void Fonts::ReleaseTextures() {
    for (auto& [size, atlas] : atlases_) atlas->ReleaseTextures();
}

GlyphAtlas::GlyphAtlas(int pixelSize) : size_(pixelSize) {
    if (auto* face = static_cast<FT_Face>(Fonts::Get().FaceAt(pixelSize))) {
        // FreeType gives metrics in 1/64 pixel, so 1216 means 19 pixels.
        ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        descender_ = static_cast<float>(face->size->metrics.descender) / 64.0f;
        lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
    } else {
        // Estimated metrics: size 20 gives 16 above the baseline, 4 below and a line height of 24.
        ascender_ = pixelSize * 0.8f;
        descender_ = -pixelSize * 0.2f;
        lineHeight_ = pixelSize * 1.2f;
    }
}

GlyphAtlas::~GlyphAtlas() = default;

// The pixels stay in memory, so the next Texture() call makes and fills a new texture without
// rendering any glyph again.
void GlyphAtlas::ReleaseTextures() {
    for (auto& p : pages_) {
        if (p.texture) glDeleteTextures(1, &p.texture);
        p.texture = 0;
        p.dirty = true;
    }
}

// Packs glyphs left to right on shelves, always on the last page, with one empty pixel between
// neighbours so that linear filtering does not pick up the next glyph. A 10-pixel glyph at x = 1
// puts the next one at x = 12. On false, the outputs are untouched.
bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    constexpr int N = Fonts::kPageSize;
    if (w + 2 > N || h + 2 > N) return false;
    if (pages_.empty()) pages_.push_back(Page{std::vector<std::uint8_t>(static_cast<std::size_t>(N) * N)});
    Page* p = &pages_.back();
    if (p->x + w + 1 > N) {  // next shelf
        p->x = 1;
        p->y += p->rowHeight + 1;
        p->rowHeight = 0;
    }
    if (p->y + h + 1 > N) {
        pages_.push_back(Page{std::vector<std::uint8_t>(static_cast<std::size_t>(N) * N)});
        // Adding a page may move the others in memory, so the pointer is taken anew.
        p = &pages_.back();
    }
    page = static_cast<int>(pages_.size()) - 1;
    x = p->x;
    y = p->y;
    p->x += w + 1;
    p->rowHeight = std::max(p->rowHeight, h);
    p->dirty = true;
    return true;
}

// The result is cached even when FreeType fails to load the glyph, so a failure is not retried.
// The reference stays valid as more glyphs are added, because unordered_map does not move its
// elements.
const Glyph& GlyphAtlas::Get(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    auto* face = static_cast<FT_Face>(Fonts::Get().FaceAt(size_));
    const bool blank = codepoint == U' ' || codepoint == U'\t' || codepoint == 0x3000;
    if (!face) {
        const bool wide = codepoint >= 0x2E80;
        // At size 20 a wide character advances 20 with a box 18 wide, others 12 with a box 10
        // wide.
        g.advance = std::round(size_ * (wide ? 1.0f : 0.6f));
        g.box = !blank;
        g.width = static_cast<int>(g.advance) - 2;
        g.height = static_cast<int>(std::round(size_ * 0.7f));
        g.bearingX = 1;
        g.bearingY = g.height;
    } else if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = face->glyph;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        int page = -1, x = 0, y = 0;
        // An empty bitmap, or one too large for a page, keeps page -1 but still has its advance.
        if (g.width > 0 && g.height > 0 && Place(g.width, g.height, page, x, y)) {
            auto& pixels = pages_[static_cast<std::size_t>(page)].pixels;
            for (int row = 0; row < g.height; ++row) {
                // Rows are copied one at a time because the bitmap's pitch may be larger than its
                // width.
                const unsigned char* src = slot->bitmap.buffer + row * slot->bitmap.pitch;
                std::copy(src, src + g.width,
                          pixels.begin() + static_cast<std::ptrdiff_t>((y + row) * Fonts::kPageSize + x));
            }
            constexpr float N = Fonts::kPageSize;
            g.page = page;
            g.u0 = x / N;
            g.v0 = y / N;
            g.u1 = (x + g.width) / N;
            g.v1 = (y + g.height) / N;
        }
        ++Fonts::Get().counters.glyphsRendered;
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

GLuint GlyphAtlas::Texture(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return 0;
    Page& p = pages_[static_cast<std::size_t>(page)];
    if (!p.texture) {
        glGenTextures(1, &p.texture);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Coverage becomes alpha over white, so one shader draws glyphs and images.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        p.dirty = true;
    }
    // The whole page is sent again even for a single new glyph. The texture stays bound and the
    // unpack alignment stays 1 afterwards.
    if (p.dirty) {
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Fonts::kPageSize, Fonts::kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     p.pixels.data());
        p.dirty = false;
        ++Fonts::Get().counters.pagesUploaded;
    }
    return p.texture;
}

}  // namespace engine::ui
