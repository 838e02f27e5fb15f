// The OpenGL ES 2.0 renderer: textured quads with tint and opacity in scene order, one
// draw call per batch the core hands over; images packed into shared atlas pages;
// the built-in program for polygons in one colour; text textures from FreeType for the
// text field; screenshots read back with glReadPixels.
//
// Blending is premultiplied: images are premultiplied when they are uploaded, a quad's
// colour is premultiplied by its opacity, and the blend is (ONE, ONE_MINUS_SRC_ALPHA).
// A batch of opaque images at full opacity (a background) is drawn without blending,
// which a software rasteriser does at a fraction of the cost. A batch whose every quad
// lands texel for pixel on the frame's pixel grid (unscaled, unturned, on whole pixels)
// samples the nearest texel: the very pixels linear filtering gives there, for less work.
// Atlas pages extrude every image's edge pixels into a border around it, so that
// filtering at an image's edge never reads its neighbour.
//
// An image may also arrive decoded by someone else straight into GL (a browser decodes
// the first screen's pictures itself, off the page's thread): the image source handed
// in is asked first, and its image is copied onto its atlas place on the GL side.
//
// Needs a current GL ES 2.0 context for its whole life (the window's); it knows
// nothing of the window system. Depends on GLESv2, atlas.h, image_loader.h, png_io.h,
// text_raster.h, render.h, texture.h.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atlas.h"
#include "eng/render.h"
#include "eng/texture.h"
#include "image_loader.h"
#include "png_io.h"
#include "text_raster.h"

namespace eng::sdl {

// An image whose pixels go into GL without passing through memory here: `fill` fills
// the bound texture's level 0 with the image, premultiplied, top row first, and says
// whether it did.
struct GlImage {
    int width = 0, height = 0;
    bool opaque = false;  // every pixel has full alpha
    std::function<bool()> fill;
};

class GlRenderer : public Renderer {
public:
    // Where LoadPixels looks first: true with the image when `path` has one ready,
    // which it then hands over (a second ask for the same path finds none).
    using ImageSource = std::function<bool(const std::string& path, GlImage& image)>;

    static constexpr int kPageSize = 2048;
    // An atlas page is kPageSize wide and only as tall as what it holds needs, from this
    // height up, doubling: most screens fill a fraction of one, and a whole empty page is
    // a good part of a software rasteriser's first frame.
    static constexpr int kFirstPageHeight = 256;
    // Images up to this size on both sides share atlas pages; larger ones get a
    // texture of their own.
    static constexpr int kMaxAtlasImage = 1024;
    static constexpr int kExtrude = 2;
    // Quads per glDrawElements: 16-bit indices address 65536 vertices.
    static constexpr int kMaxQuadsPerDraw = 16384;
    // How far from a whole pixel, in pixels, a quad's edge may be and still count as
    // on the grid: far below what moves a sample point to another texel.
    static constexpr float kPixelSlack = 1.0f / 1024.0f;
    // Page numbers that the core's own numbering (counting up from 1) never reaches.
    static constexpr uint32_t kAtlasPageBase = 0x80000000u;
    static constexpr uint32_t kOwnPageBase = 0xC0000000u;

    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the program of plain images (the tinted one follows at its first use)
    // and makes the buffers. False with one log line.
    bool Init();
    // Init in two halves, for a GL that works beside its caller (a browser's): the first
    // starts the program and makes the buffers, the second waits for the program and
    // says how it went. Nothing draws in between; images may upload.
    bool BeginInit();
    bool FinishInit();
    // Starts reading and decoding the images of these textures on worker threads; a
    // later LoadPixels of one of them uploads the result instead of decoding again.
    // The first atlas page is made tall enough for those of them it will hold, so that
    // it need not grow while the first frame is drawn. Needs no GL context, so it may
    // run before Init while the window is being made.
    void DecodeAhead(const std::vector<const Texture*>& textures);
    std::size_t ImagesDecodingAhead() const { return loader_.Pending(); }
    // Images decoded elsewhere. One the source has but that does not upload (another
    // size than its file says, a GL that cannot copy it) is decoded here instead.
    void SetImageSource(ImageSource source) { imageSource_ = std::move(source); }

    void BeginFrame(const View& view) override;
    void DrawQuads(const Quad* quads, int count) override;
    void DrawLineLoop(const Vec2* points, int count) override;
    void DrawTriangleFan(const Vec2* points, int count) override;
    void EndFrame() override;

    bool LoadPixels(Texture& texture) override;
    void FreePixels(Texture& texture) override;
    Program* MakeProgram(int kind) override;
    bool Screenshot(const std::string& path) override;
    const Texture* TextTexture(const std::string& font, int pixels, const std::string& utf8) override;

    // Keeps a copy of every finished frame, so that a screenshot taken at any time
    // shows the last presented frame (after a swap the window's buffer may be gone).
    void SetKeepFrames(bool keep);
    bool KeepFrames() const { return keepFrames_; }
    // The frame as RGBA, top row first: the kept copy, else read from the framebuffer.
    bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba);

    // Uploads decoded, premultiplied pixels for a texture (what LoadPixels does after
    // decoding). `allowAtlas` false gives the image a texture of its own.
    bool Upload(Texture& texture, const Image& image, bool allowAtlas = true);
    // The same for an image filled straight into GL. On an atlas page it is filled into
    // a texture of its own first and copied onto its place, its border included.
    bool Upload(Texture& texture, const GlImage& image, bool allowAtlas = true);

    // For tests: the pixels `texture` holds in GL (premultiplied, top row first) with
    // `border` pixels of what lies around them (an atlas image's border is kExtrude
    // wide; an image of its own has none). False for a texture without pixels here.
    bool ReadBack(const Texture& texture, int border, Image& out);

    const Atlas& GetAtlas() const { return atlas_; }
    // The height of atlas page `page`'s texture now; 0 for a page not made yet.
    int AtlasPageHeight(int page) const;
    // How many times a page has grown (its rows copied to a taller texture).
    int AtlasPageGrowths() const { return pageGrowths_; }
    std::size_t TextTextureCount() const { return textCache_.size(); }
    TextRaster& Text() { return text_; }
    // Clip-space transform of the current view: x' = x·t[0] + t[2], y' = y·t[1] + t[3].
    const float* Transform() const { return transform_; }
    // The program the game put in use for polygons. Quads drawn in between (the core
    // issues the quads collected before a polygon first) switch programs, so polygons
    // put this one back in use.
    void SetPolygonProgram(GLuint program) { polygonProgram_ = program; }
    void ForgetProgram(GLuint program) {
        if (polygonProgram_ == program) polygonProgram_ = 0;
    }

private:
    struct Entry {
        GLuint texture = 0;
        int atlasPage = -1;  // -1: a texture of its own
        AtlasPlace place;
        int originX = 0, originY = 0;  // the image's top left in the GL texture
        float invWidth = 0, invHeight = 0;
        bool opaque = false;  // every pixel has full alpha
        bool live = false;
    };
    struct TextEntry {
        std::string key;
        Texture* texture;
        uint64_t lastUsed;
    };
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct SpriteProgram {
        GLuint id = 0;
        GLint transform = -1;
        GLint sampler = -1;
    };

    // The bookkeeping of an upload; `onPage` puts the pixels, border included, onto
    // `place` of atlas page `page` (bound), `own` fills the bound texture of its own.
    template <typename OnPage, typename Own>  // bool(GLuint page, const AtlasPlace&), bool()
    bool Place(Texture& texture, int width, int height, bool opaque, bool allowAtlas, const OnPage& onPage,
               const Own& own);
    bool CopyOntoPage(const GlImage& image, GLuint page, const AtlasPlace& place);
    // A program the GL is compiling and linking; FinishLink waits for it.
    struct PendingProgram {
        GLuint program = 0, vertex = 0, fragment = 0;
    };
    static PendingProgram StartLink(const char* vertexSource, const char* fragmentSource,
                                    const char* defines);
    static PendingProgram LinkShaders(GLuint vertex, GLuint fragment);
    // The linked program, or 0 with the compiler's words in `error`.
    static GLuint FinishLink(PendingProgram& pending, std::string& error);
    static GLuint Link(const char* vertexSource, const char* fragmentSource, const char* defines,
                       std::string& error);

    bool LinkSpriteProgram(SpriteProgram& program);
    bool FinishSpriteProgram(SpriteProgram& program, PendingProgram& pending);
    bool SpriteProgramMade(SpriteProgram& program, const std::string& error);
    bool Prepare();
    const SpriteProgram& Tinted();
    // The texture of atlas page `page`, made or grown to hold rows up to `height`.
    GLuint PageTexture(int page, int height);
    bool GrowPage(int page, int height);
    bool ImageFramebufferComplete();
    int NewEntry();
    void FreeEntry(int index);
    bool PixelExact(const Quad& quad) const;
    void DrawVertices(GLuint texture, int quads, bool blend, bool exact, const SpriteProgram& program);
    void DrawPoints(GLenum mode, const Vec2* points, int count);
    void DropText(std::size_t index);

    std::shared_ptr<bool> alive_;  // programs handed out check it before touching GL
    SpriteProgram tinted_;         // image × colour
    SpriteProgram plain_;          // the image alone, for batches of white, opaque quads
    PendingProgram plainPending_;  // between BeginInit and FinishInit
    bool started_ = false;         // FinishInit succeeded
    bool tintedFailed_ = false;    // then tinted batches draw with the plain program
    GLuint polygonProgram_ = 0;
    GLuint quadBuffer_ = 0, indexBuffer_ = 0, pointBuffer_ = 0;
    GLuint white_ = 0;
    GLint maxTextureSize_ = 0;

    Atlas atlas_{kPageSize};
    std::vector<GLuint> pages_;
    std::vector<int> pageHeights_;
    bool pagesGrow_ = true;                   // else (no way to copy a page here) pages are made whole
    bool framebuffersWork_ = false;           // an image texture's framebuffer was complete once
    int firstPageHeight_ = kFirstPageHeight;  // what the first page is made with
    int pageGrowths_ = 0;
    std::vector<Entry> entries_;
    std::vector<int> freeEntries_;
    std::vector<uint8_t> scratch_;
    std::vector<Vertex> vertices_;

    View view_;
    float transform_[4] = {1, 1, 0, 0};
    uint64_t frame_ = 0;

    bool keepFrames_ = false;
    bool haveKept_ = false;
    int keptWidth_ = 0, keptHeight_ = 0;
    std::vector<uint8_t> kept_;  // bottom row first, as GL reads

    TextRaster text_;
    std::vector<TextEntry> textCache_;
    ImageLoader loader_;
    ImageSource imageSource_;
};

}  // namespace eng::sdl
