#pragma once
// Glyphs of the UI font (internal): FreeType renders each glyph once per pixel size into that
// size's atlas, pages of 1024 x 1024 single-channel textures made on first use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "RenderDevice.h"

namespace engine::ui {

struct Glyph {
    int page = -1;       // atlas page; -1: nothing to draw (a space), or a box without a font
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;      // bitmap size in pixels
    int bearingX = 0, bearingY = 0; // from the pen to the bitmap's left and top edges
    float advance = 0;
    bool box = false;  // no font: drawn as an outlined box
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int pixelSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    int pixelSize() const { return size_; }
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // negative, below the baseline
    float lineHeight() const { return lineHeight_; }

    const Glyph& Get(char32_t codepoint);
    // The page's texture with every glyph rendered so far (uploaded when it changed).
    GLuint Texture(int page);
    void ReleaseTextures();  // the context is going away

private:
    struct Page {
        std::vector<std::uint8_t> pixels;
        GLuint texture = 0;
        bool dirty = true;
        int x = 1, y = 1, rowHeight = 0;
    };
    bool Place(int w, int h, int& page, int& x, int& y);

    int size_;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<Page> pages_;
};

// The font, found once; atlases by pixel size (each made once and kept).
class Fonts {
public:
    static Fonts& Get();
    bool available() const { return face_ != nullptr; }
    const std::string& path() const { return path_; }
    GlyphAtlas& Atlas(int pixelSize);
    void ReleaseTextures();

    // For the atlas: the face set to a pixel size (null without a font).
    void* FaceAt(int pixelSize);

    static constexpr int kPageSize = 1024;
    struct Counters {
        int atlasesMade = 0;
        int glyphsRendered = 0;
        int pagesUploaded = 0;
    };
    Counters counters;

private:
    Fonts();
    void* library_ = nullptr;
    void* face_ = nullptr;
    int faceSize_ = 0;
    std::string path_;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
};

// UTF-8 to code points; a bad sequence gives U+FFFD. `offsets` gets each code point's byte
// offset when given.
std::u32string DecodeUtf8(const std::string& text, std::vector<int>* offsets = nullptr);

}  // namespace engine::ui
