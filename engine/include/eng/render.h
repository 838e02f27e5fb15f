// The drawing seam between the core and a pixel back end.
//
// The core walks the scene in drawing order, turns sprites, labels and solid layers
// into quads in world space (design units) and batches consecutive quads of the same
// texture page into one Renderer::DrawQuads call. It counts draw calls itself, so the
// counter means the same with or without a renderer. A renderer only uploads and draws.
//
// Program/Programs: the built-in shader programs for direct polygon drawing (the game's
// debug polygon drawer). Without a renderer a program draws nothing but keeps the
// uniforms it was given, so a test can read the last colour back.
// Depends on object.h, geometry.h, texture.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/object.h"
#include "eng/texture.h"

namespace eng {

class Texture;

struct Quad {
    const Texture* texture = nullptr;  // null: a plain colour
    Vec2 corners[4];                   // world: bottom left, bottom right, top right, top left
    Rect source;                       // pixels of the texture's image, origin top left, y down
    Color4 color;                      // tint and opacity
};

// The four corners of a rectangle of a node's space, in world space.
inline void SetCorners(Quad& quad, const Affine& world, const Rect& r) {
    quad.corners[0] = world.Apply({r.MinX(), r.MinY()});
    quad.corners[1] = world.Apply({r.MaxX(), r.MinY()});
    quad.corners[2] = world.Apply({r.MaxX(), r.MaxY()});
    quad.corners[3] = world.Apply({r.MinX(), r.MaxY()});
}

// What the renderer needs to map design units to pixels.
struct View {
    Size design;      // the design resolution
    Size frame;       // the frame in pixels
    float scale = 1;  // pixels per design unit (uniform)
    Vec2 offset;      // pixel position of the design origin (bottom left), may be negative
};

class Program;

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void BeginFrame(const View& view) = 0;
    // One draw call: every quad shares the page of the first quad's texture.
    virtual void DrawQuads(const Quad* quads, int count) = 0;
    // Polygons in world space with the program in use.
    virtual void DrawLineLoop(const Vec2* points, int count) = 0;
    virtual void DrawTriangleFan(const Vec2* points, int count) = 0;
    virtual void EndFrame() = 0;

    // Decodes and uploads the image of a texture (sets its handle and page). False with
    // one log line when the image cannot be decoded; the texture keeps its size.
    virtual bool LoadPixels(Texture& texture) = 0;
    virtual void FreePixels(Texture& texture) = 0;
    // A compiled program of the given kind, or null when it cannot be built.
    virtual Program* MakeProgram(int kind) = 0;
    // Writes the last presented frame as a PNG.
    virtual bool Screenshot(const std::string& path) = 0;

    // One line of text in a vector font, `pixels` high, white on clear so that a quad's
    // colour tints it: what a text field shows. The renderer owns the texture, which
    // stays valid until the end of the next frame. Null for empty text, or when the
    // renderer draws no vector fonts.
    virtual const Texture* TextTexture(const std::string& font, int pixels, const std::string& utf8) {
        return nullptr;
    }
};

// Collects the quads of one frame and issues them in batches. Owned by the runtime;
// its buffer keeps its capacity from frame to frame, so drawing does not allocate.
// Without a renderer nobody reads the quads: a drawable then only names its texture
// (CountQuad) so that the batches, and so the draw calls, are counted all the same.
class DrawContext {
public:
    void Begin(Renderer* renderer);
    // Whether quads are wanted (a renderer is attached).
    bool WantsQuads() const { return renderer_ != nullptr; }
    // A quad of `texture` to fill in place (starts a new batch when the page changes).
    // Only when WantsQuads(). Slots are reused as they are: the caller fills in every
    // field but the texture.
    Quad& NewQuad(const Texture* texture) {
        uint32_t page = PageOf(texture);
        if (page != batchPage_ || batchCount_ == batch_.size()) return NewQuadSlowly(texture, page);
        ++quadCount_;
        Quad& quad = batch_[batchCount_++];
        quad.texture = texture;
        return quad;
    }
    // Counts a quad of `texture` without building it.
    void CountQuad(const Texture* texture) {
        uint32_t page = PageOf(texture);
        if (page != batchPage_) return CountQuadOnNewPage(page);
        batchCount_ = 1;
        ++quadCount_;
    }
    void Flush();  // issues the pending batch, if any
    int DrawCalls() const { return drawCalls_; }
    int QuadCount() const { return quadCount_; }

private:
    // Out of line, the rare cases: a new page (the batch so far is issued), a full buffer.
    Quad& NewQuadSlowly(const Texture* texture, uint32_t page);
    void CountQuadOnNewPage(uint32_t page);

    Renderer* renderer_ = nullptr;
    std::vector<Quad> batch_;  // grown, never shrunk; the first batchCount_ are in use
    std::size_t batchCount_ = 0;
    static uint32_t PageOf(const Texture* texture) { return texture ? texture->Page() : 0; }
    uint32_t batchPage_ = 0;
    int drawCalls_ = 0;
    int quadCount_ = 0;
};

class Program : public Object {
public:
    explicit Program(std::vector<std::string> uniformNames);

    virtual void Use() {}
    // -1 for a name the program does not have.
    virtual int UniformLocation(const std::string& name) const;
    void SetUniform4f(int location, float v0, float v1, float v2, float v3);
    // The projection from design units to the screen; a renderer's program overrides it.
    virtual void SetBuiltinUniforms() {}
    // The last value given to a location; zeros when never set or unknown.
    std::array<float, 4> Uniform4f(int location) const;

protected:
    virtual void OnUniform4f(int location, const std::array<float, 4>& value) {}

private:
    std::vector<std::string> names_;
    std::vector<std::array<float, 4>> values_;
};

class Programs {
public:
    enum Kind { PositionUniformColor = 0, KindCount };

    // The built-in program of a kind, created on first use (by the renderer when one is
    // attached, else a program that only records). The cache holds one reference.
    static Program* Get(Kind kind);
    static void Clear();  // when the renderer goes away
};

}  // namespace eng
