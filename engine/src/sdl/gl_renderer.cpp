#include "gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/runtime.h"

namespace eng::sdl {
namespace {

// Attribute slots, bound before linking so that every program agrees.
constexpr GLuint kPosition = 0;
constexpr GLuint kTexCoord = 1;
constexpr GLuint kColor = 2;

// Text textures kept for reuse; one typed character makes a new one.
constexpr std::size_t kTextCacheSize = 32;

// u_transform carries the scale in xy and the shift in zw, as BeginFrame fills them. The untinted
// fragment shader does not declare v_color, which GLSL allows for a varying that only the vertex
// shader writes.
const char* const kSpriteVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
uniform vec4 u_transform;
varying highp vec2 v_texcoord;
varying lowp vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
    v_texcoord = a_texcoord;
    v_color = a_color;
}
)";

// Texture coordinates into a 2048 page need more than mediump's ten bits. Built twice:
// with TINTED the image is multiplied by the quad's colour; without it, for the many
// sprites drawn white and opaque as their image is, a software rasteriser interpolates
// and multiplies a quarter less per pixel.
const char* const kSpriteFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texcoord;
#ifdef TINTED
varying lowp vec4 v_color;
#endif
void main() {
    gl_FragColor = texture2D(u_texture, v_texcoord);
#ifdef TINTED
    gl_FragColor *= v_color;
#endif
}
)";

// Uses the same a_position name and u_transform layout as the sprite shader, so the same attribute
// slot and the same four transform values serve both.
const char* const kColorVertex = R"(
attribute vec2 a_position;
uniform vec4 u_transform;
void main() {
    gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
}
)";

// The colour arrives straight, as the game gives it; the blend wants it premultiplied.
const char* const kColorFragment = R"(
precision mediump float;
uniform vec4 u_color;
void main() {
    gl_FragColor = vec4(u_color.rgb * u_color.a, u_color.a);
}
)";

// `prefix` comes first in the source: the #defines of a variant.
GLuint Compile(GLenum type, const char* prefix, const char* source) {
    GLuint shader = glCreateShader(type);
    const char* parts[2] = {prefix, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

// A compile's verdict; the compiler's words in `error` when it failed.
bool Compiled(GLuint shader, std::string& error) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char text[512] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    error = text;
    return false;
}

}  // namespace

// The GL works on a program while the caller goes on; asking how it went waits for it.
GlRenderer::PendingProgram GlRenderer::StartLink(const char* vertexSource, const char* fragmentSource,
                                                 const char* defines) {
    return LinkShaders(Compile(GL_VERTEX_SHADER, defines, vertexSource),
                       Compile(GL_FRAGMENT_SHADER, defines, fragmentSource));
}

GlRenderer::PendingProgram GlRenderer::LinkShaders(GLuint vertex, GLuint fragment) {
    PendingProgram pending;
    pending.vertex = vertex;
    pending.fragment = fragment;
    pending.program = glCreateProgram();
    glAttachShader(pending.program, vertex);
    glAttachShader(pending.program, fragment);
    glBindAttribLocation(pending.program, kPosition, "a_position");
    glBindAttribLocation(pending.program, kTexCoord, "a_texcoord");
    glBindAttribLocation(pending.program, kColor, "a_color");
    glLinkProgram(pending.program);
    return pending;
}

// The linked program, or 0 with the compiler's words in `error`.
GLuint GlRenderer::FinishLink(PendingProgram& pending, std::string& error) {
    GLuint program = pending.program;
    bool ok = Compiled(pending.vertex, error) && Compiled(pending.fragment, error);
    if (ok) {
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char text[512] = {};
            glGetProgramInfoLog(program, sizeof text, nullptr, text);
            error = text;
            ok = false;
        }
    }
    glDeleteShader(pending.vertex);
    glDeleteShader(pending.fragment);
    if (!ok) glDeleteProgram(program);
    pending = PendingProgram();
    return ok ? program : 0;
}

// At once, each step checked before the next: where nothing goes on beside the GL (the
// desktop), waiting for it is no loss.
GLuint GlRenderer::Link(const char* vertexSource, const char* fragmentSource, const char* defines,
                        std::string& error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, defines, vertexSource);
    if (!Compiled(vertex, error)) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, defines, fragmentSource);
    if (!Compiled(fragment, error)) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    PendingProgram pending = LinkShaders(vertex, fragment);
    return FinishLink(pending, error);
}

namespace {

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Acts on whatever texture is bound, and the setting stays with that texture until changed.
void SetFilter(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Leaves the texture bound, which callers rely on for the glTexImage2D that follows. The filter
// has to be set because GL's default minifying filter wants mipmaps, and none are made here.
void SetSampling(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    SetFilter(GL_LINEAR);
    // Non-power-of-two textures in ES 2.0 need clamping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The built-in program for positions with a uniform colour. It outlives nothing: once
// the renderer is gone (`alive` false) it keeps recording uniforms and touches no GL.
class GlProgram : public Program {
public:
    // u_color is the one name passed to the base, and OnUniform4f accepts location 0 only. The GL
    // locations are looked up separately and kept in color_ and transform_.
    GlProgram(GLuint id, std::shared_ptr<bool> alive, GlRenderer* renderer)
        : Program({"u_color"}), id_(id), alive_(std::move(alive)), renderer_(renderer) {
        color_ = glGetUniformLocation(id_, "u_color");
        transform_ = glGetUniformLocation(id_, "u_transform");
    }
    ~GlProgram() override {
        // The flag is shared with the renderer, whose destructor clears it. renderer_ may be
        // followed only while it is true; afterwards the pointer dangles.
        if (!*alive_) return;
        renderer_->ForgetProgram(id_);
        glDeleteProgram(id_);
    }

    void Use() override {
        if (!*alive_) return;
        glUseProgram(id_);
        renderer_->SetPolygonProgram(id_);
    }
    void SetBuiltinUniforms() override {
        if (!*alive_) return;
        // glUniform calls write to the program in use, so this one has to be made current first;
        // OnUniform4f does the same.
        Use();
        glUniform4fv(transform_, 1, renderer_->Transform());
    }

protected:
    void OnUniform4f(int location, const std::array<float, 4>& value) override {
        if (!*alive_ || location != 0) return;
        Use();
        glUniform4f(color_, value[0], value[1], value[2], value[3]);
    }

private:
    GLuint id_;
    std::shared_ptr<bool> alive_;
    GlRenderer* renderer_;
    GLint color_ = -1;
    GLint transform_ = -1;
};

}  // namespace

GlRenderer::GlRenderer() : alive_(std::make_shared<bool>(true)) {}

GlRenderer::~GlRenderer() {
    for (std::size_t i = textCache_.size(); i-- > 0;) DropText(i);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].live && entries_[i].atlasPage < 0) glDeleteTextures(1, &entries_[i].texture);
    }
    if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
    if (white_) glDeleteTextures(1, &white_);
    GLuint buffers[3] = {quadBuffer_, indexBuffer_, pointBuffer_};
    glDeleteBuffers(3, buffers);
    if (tinted_.id) glDeleteProgram(tinted_.id);
    if (plain_.id) glDeleteProgram(plain_.id);
    if (plainPending_.program) {
        glDeleteShader(plainPending_.vertex);
        glDeleteShader(plainPending_.fragment);
        glDeleteProgram(plainPending_.program);
    }
    *alive_ = false;
}

bool GlRenderer::LinkSpriteProgram(SpriteProgram& program) {
    std::string error;
    program.id = Link(kSpriteVertex, kSpriteFragment, &program == &tinted_ ? "#define TINTED\n" : "", error);
    return SpriteProgramMade(program, error);
}

bool GlRenderer::FinishSpriteProgram(SpriteProgram& program, PendingProgram& pending) {
    std::string error;
    program.id = FinishLink(pending, error);
    return SpriteProgramMade(program, error);
}

bool GlRenderer::SpriteProgramMade(SpriteProgram& program, const std::string& error) {
    if (!program.id) {
        log::Console("GlRenderer: the sprite program does not build: " + OneLine(error), log::Priority::Warn);
        return false;
    }
    program.transform = glGetUniformLocation(program.id, "u_transform");
    program.sampler = glGetUniformLocation(program.id, "u_texture");
    return true;
}

const GlRenderer::SpriteProgram& GlRenderer::Tinted() {
    // Linked when first needed: a first frame of plain images (a menu) does without it,
    // and linking is a good part of a software rasteriser's start.
    if (!tinted_.id && !tintedFailed_) tintedFailed_ = !LinkSpriteProgram(tinted_);
    // A failed link is remembered and not tried again; tinted quads are then drawn with plain_,
    // that is, without their colour.
    return tintedFailed_ ? plain_ : tinted_;
}

bool GlRenderer::Init() {
    if (!LinkSpriteProgram(plain_)) return false;
    return Prepare() && FinishInit();
}

bool GlRenderer::BeginInit() {
    plainPending_ = StartLink(kSpriteVertex, kSpriteFragment, "");
    if (!Prepare()) return false;
    // Under way now, while the caller goes on.
    glFlush();
    return true;
}

// Everything but the plain program: the buffers, the white texel, the pixel packing.
bool GlRenderer::Prepare() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    if (maxTextureSize_ < kPageSize) {
        log::Console("GlRenderer: textures of " + std::to_string(kPageSize) +
                         " pixels are needed, this GL allows " + std::to_string(maxTextureSize_),
                     log::Priority::Warn);
        return false;
    }

    // Two triangles per quad, the same for every batch.
    std::vector<uint16_t> indices(static_cast<std::size_t>(kMaxQuadsPerDraw) * 6);
    for (int q = 0; q < kMaxQuadsPerDraw; ++q) {
        auto base = static_cast<uint16_t>(q * 4);
        uint16_t* at = &indices[static_cast<std::size_t>(q) * 6];
        at[0] = base;
        at[1] = static_cast<uint16_t>(base + 1);
        at[2] = static_cast<uint16_t>(base + 2);
        at[3] = base;
        at[4] = static_cast<uint16_t>(base + 2);
        at[5] = static_cast<uint16_t>(base + 3);
    }
    GLuint buffers[3];
    glGenBuffers(3, buffers);
    quadBuffer_ = buffers[0];
    indexBuffer_ = buffers[1];
    pointBuffer_ = buffers[2];
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);

    // Plain colour quads sample one white texel.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    SetSampling(white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    vertices_.reserve(4096);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

bool GlRenderer::FinishInit() {
    if (started_) return true;
    if (!plain_.id && (!plainPending_.program || !FinishSpriteProgram(plain_, plainPending_))) return false;
    GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        log::Console("GlRenderer: GL error " + std::to_string(status) + " while starting",
                     log::Priority::Warn);
        glDeleteProgram(plain_.id);
        plain_ = SpriteProgram();
        return false;
    }
    started_ = true;
    return true;
}

// --- frames ---

void GlRenderer::BeginFrame(const View& view) {
    ++frame_;
    view_ = view;
    // Design units to clip space: pixel = offset + world · scale, clip = pixel / frame · 2 − 1.
    transform_[0] = 2.0f * view.scale / view.frame.width;
    transform_[1] = 2.0f * view.scale / view.frame.height;
    transform_[2] = 2.0f * view.offset.x / view.frame.width - 1.0f;
    transform_[3] = 2.0f * view.offset.y / view.frame.height - 1.0f;
    glViewport(0, 0, static_cast<GLsizei>(view.frame.width), static_cast<GLsizei>(view.frame.height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    // Nothing draws with depth or stencil: clearing them would only cost time.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    // When the design area does not reach the frame's edges (a window fitted to another
    // shape), drawing stays inside it and the bars beside it stay black.
    const float left = std::max(view.offset.x, 0.0f);
    const float bottom = std::max(view.offset.y, 0.0f);
    const float right = std::min(view.offset.x + view.design.width * view.scale, view.frame.width);
    const float top = std::min(view.offset.y + view.design.height * view.scale, view.frame.height);
    if (left > 0.5f || bottom > 0.5f || right < view.frame.width - 0.5f || top < view.frame.height - 0.5f) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::lround(left)), static_cast<GLint>(std::lround(bottom)),
                  static_cast<GLsizei>(std::lround(right - left)),
                  static_cast<GLsizei>(std::lround(top - bottom)));
    }
}

void GlRenderer::EndFrame() {
    // The copy is made while the frame is still in the framebuffer, and it stays bottom row first;
    // ReadFrame turns it over.
    if (keepFrames_) {
        keptWidth_ = static_cast<int>(view_.frame.width);
        keptHeight_ = static_cast<int>(view_.frame.height);
        kept_.resize(static_cast<std::size_t>(keptWidth_) * static_cast<std::size_t>(keptHeight_) * 4);
        glReadPixels(0, 0, keptWidth_, keptHeight_, GL_RGBA, GL_UNSIGNED_BYTE, kept_.data());
        haveKept_ = true;
    }
}

void GlRenderer::SetKeepFrames(bool keep) {
    keepFrames_ = keep;
    if (!keep) {
        // Cleared along with the pixels, so that after keeping is switched on again ReadFrame
        // fails until the next EndFrame instead of reading an empty buffer.
        haveKept_ = false;
        kept_.clear();
        kept_.shrink_to_fit();
    }
}

// --- quads ---

void GlRenderer::DrawQuads(const Quad* quads, int count) {
    if (count <= 0) return;
    // All quads of one call must share a GL texture: each drawn quad overwrites this, and the
    // whole batch is drawn with the last value.
    GLuint texture = 0;
    vertices_.clear();
    int drawn = 0;
    // These describe the batch as a whole, so a single quad can clear them: one translucent colour
    // or one image with transparency makes every quad of the call blend.
    bool opaque = true, untinted = true, exact = true;
    for (int i = 0; i < count; ++i) {
        const Quad& quad = quads[i];
        exact = exact && PixelExact(quad);
        float u0 = 0.5f, v0 = 0.5f, u1 = 0.5f, v1 = 0.5f;  // the white texel
        if (quad.texture) {
            uintptr_t handle = quad.texture->Handle();
            // An image whose pixels never loaded draws nothing (its load was logged).
            if (handle == 0 || handle > entries_.size()) continue;
            const Entry& entry = entries_[handle - 1];
            // A freed entry keeps its slot in entries_ until it is reused, so being in range is
            // not enough.
            if (!entry.live) continue;
            texture = entry.texture;
            opaque = opaque && entry.opaque;
            // The source rectangle is in image pixels, and the origin moves it to the image's
            // place on the page. With origin 10 and a source from 0 to 32 on a 2048 page, u runs
            // from 10 / 2048 to 42 / 2048.
            u0 = (static_cast<float>(entry.originX) + quad.source.MinX()) * entry.invWidth;
            u1 = (static_cast<float>(entry.originX) + quad.source.MaxX()) * entry.invWidth;
            v0 = (static_cast<float>(entry.originY) + quad.source.MinY()) * entry.invHeight;  // image top
            v1 = (static_cast<float>(entry.originY) + quad.source.MaxY()) * entry.invHeight;
        } else {
            texture = white_;
        }
        unsigned a = quad.color.a;
        opaque = opaque && a == 255;
        untinted = untinted && quad.color == Color4{255, 255, 255, 255};
        // Premultiplies, with 127 added so that the integer division rounds to nearest: 255 at
        // alpha 128 gives 32767 / 255 = 128, and at alpha 255 a channel keeps its value.
        auto r = static_cast<uint8_t>((quad.color.r * a + 127) / 255);
        auto g = static_cast<uint8_t>((quad.color.g * a + 127) / 255);
        auto b = static_cast<uint8_t>((quad.color.b * a + 127) / 255);
        auto alpha = static_cast<uint8_t>(a);
        // Corners: bottom left, bottom right, top right, top left; image rows run down.
        vertices_.push_back({quad.corners[0].x, quad.corners[0].y, u0, v1, r, g, b, alpha});
        vertices_.push_back({quad.corners[1].x, quad.corners[1].y, u1, v1, r, g, b, alpha});
        vertices_.push_back({quad.corners[2].x, quad.corners[2].y, u1, v0, r, g, b, alpha});
        vertices_.push_back({quad.corners[3].x, quad.corners[3].y, u0, v0, r, g, b, alpha});
        ++drawn;
    }
    if (drawn == 0) return;
    // Tinted() is called only when some quad has a colour, which is what keeps its program
    // unlinked until then.
    DrawVertices(texture, drawn, !opaque, exact, untinted ? plain_ : Tinted());
}

bool GlRenderer::PixelExact(const Quad& quad) const {
    if (!quad.texture) return true;  // the white texel reads the same either way
    const Vec2* c = quad.corners;
    const float s = view_.scale;
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < kPixelSlack; };
    auto same = [](float a, float b) { return std::fabs(a - b) < kPixelSlack; };
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x &&
           same((c[1].x - c[0].x) * s, quad.source.size.width) &&
           same((c[3].y - c[0].y) * s, quad.source.size.height) && whole(view_.offset.x + c[0].x * s) &&
           whole(view_.offset.y + c[0].y * s) && whole(quad.source.origin.x) && whole(quad.source.origin.y);
}

void GlRenderer::DrawVertices(GLuint texture, int quads, bool blend, bool exact,
                              const SpriteProgram& program) {
    if (blend) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glUseProgram(program.id);
    glUniform4fv(program.transform, 1, transform_);
    glUniform1i(program.sampler, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetFilter(exact ? GL_NEAREST : GL_LINEAR);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    for (int first = 0; first < quads; first += kMaxQuadsPerDraw) {
        int n = std::min(kMaxQuadsPerDraw, quads - first);
        const Vertex* data = vertices_.data() + static_cast<std::size_t>(first) * 4;
        // A fresh store each time, so the driver never waits for the last draw to finish.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(static_cast<std::size_t>(n) * 4 * sizeof(Vertex)), data,
                     GL_STREAM_DRAW);
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, r)));
        glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
        // The core counted this batch as one call; a batch too big for one draw is more.
        if (first > 0) Runtime::Inst().AddDrawCalls(1);
    }
}

// --- polygons, with the program the caller put in use ---

void GlRenderer::DrawPoints(GLenum mode, const Vec2* points, int count) {
    if (!points || count < 2 || !polygonProgram_) return;
    glUseProgram(polygonProgram_);
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, pointBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<std::size_t>(count) * sizeof(Vec2)),
                 points, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kTexCoord);
    glDisableVertexAttribArray(kColor);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glDrawArrays(mode, 0, count);
}

void GlRenderer::DrawLineLoop(const Vec2* points, int count) {
    DrawPoints(GL_LINE_LOOP, points, count);
}

void GlRenderer::DrawTriangleFan(const Vec2* points, int count) {
    // DrawPoints accepts two points, enough for a line but not for a triangle.
    if (count >= 3) DrawPoints(GL_TRIANGLE_FAN, points, count);
}

// --- textures ---

int GlRenderer::AtlasPageHeight(int page) const {
    return page >= 0 && page < static_cast<int>(pageHeights_.size())
               ? pageHeights_[static_cast<std::size_t>(page)]
               : 0;
}

GLuint GlRenderer::PageTexture(int page, int height) {
    while (static_cast<int>(pages_.size()) <= page) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        SetSampling(texture);
        const int made = !pagesGrow_ ? kPageSize : pages_.empty() ? firstPageHeight_ : kFirstPageHeight;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPageSize, made, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        pages_.push_back(texture);
        pageHeights_.push_back(made);
    }
    if (pageHeights_[static_cast<std::size_t>(page)] < height) GrowPage(page, height);
    return pages_[static_cast<std::size_t>(page)];
}

// Whether the bound framebuffer, an image texture's, can be read from. Asked of the GL
// until it says yes: the answer is the same for every texture of that format, and in a
// browser each question waits for the GL to catch up.
bool GlRenderer::ImageFramebufferComplete() {
    if (!framebuffersWork_)
        framebuffersWork_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return framebuffersWork_;
}

// A taller texture for the page with the rows it holds copied over on the GL side
// (through a framebuffer holding the old one), and every image on it pointed there.
bool GlRenderer::GrowPage(int page, int height) {
    const auto index = static_cast<std::size_t>(page);
    const int oldHeight = pageHeights_[index];
    int grown = oldHeight;
    while (grown < height) grown *= 2;
    grown = std::min(grown, kPageSize);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    SetSampling(texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPageSize, grown, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pages_[index], 0);
    const bool complete = ImageFramebufferComplete();
    if (complete) glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kPageSize, oldHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    if (!complete) {
        // Nothing to copy with: this page keeps what it has and is made whole, and the
        // pages after it are made whole from the start.
        log::Console("GlRenderer: an atlas page cannot be copied here; pages are made whole");
        pagesGrow_ = false;
        glDeleteTextures(1, &texture);
        return false;
    }
    glDeleteTextures(1, &pages_[index]);
    pages_[index] = texture;
    pageHeights_[index] = grown;
    ++pageGrowths_;
    for (Entry& entry : entries_) {
        if (!entry.live || entry.atlasPage != page) continue;
        entry.texture = texture;
        entry.invHeight = 1.0f / static_cast<float>(grown);
    }
    return true;
}

// Growing entries_ can move its elements, so no Entry reference may be held across this call. The
// entry comes back not live; Upload marks it once its pixels are in place.
int GlRenderer::NewEntry() {
    if (!freeEntries_.empty()) {
        int index = freeEntries_.back();
        freeEntries_.pop_back();
        return index;
    }
    entries_.emplace_back();
    return static_cast<int>(entries_.size()) - 1;
}

void GlRenderer::FreeEntry(int index) {
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    // Stops a second call from putting the same index on the free list twice, which would give two
    // textures one entry.
    if (!entry.live) return;
    if (entry.atlasPage >= 0) {
        atlas_.Free(entry.place);
    } else {
        glDeleteTextures(1, &entry.texture);
    }
    entry = Entry();
    freeEntries_.push_back(index);
}

void GlRenderer::DecodeAhead(const std::vector<const Texture*>& textures) {
    std::vector<std::string> paths;
    // Where the atlas as it stands would put them (in their order here, which need not
    // be the order of the uploads: a page still grows when the guess falls short).
    Atlas trial = atlas_;
    int firstPageRows = 0;
    for (const Texture* texture : textures) {
        paths.push_back(texture->Path());
        const auto w = static_cast<int>(texture->PixelSize().width);
        const auto h = static_cast<int>(texture->PixelSize().height);
        if (w > kMaxAtlasImage || h > kMaxAtlasImage) continue;
        const AtlasPlace place = trial.Allocate(w + 2 * kExtrude, h + 2 * kExtrude);
        if (place.page == 0) firstPageRows = std::max(firstPageRows, place.y + place.height);
    }
    if (pages_.empty()) {
        while (firstPageHeight_ < std::min(firstPageRows, kPageSize)) firstPageHeight_ *= 2;
    }
    loader_.Start(paths);
}

bool GlRenderer::LoadPixels(Texture& texture) {
    if (texture.Handle() != 0) return true;
    GlImage ready;
    if (imageSource_ && imageSource_(texture.Path(), ready)) {
        const Size size = texture.PixelSize();
        if (static_cast<float>(ready.width) == size.width &&
            static_cast<float>(ready.height) == size.height && Upload(texture, ready))
            return true;
        log::Console(
            "GlRenderer: the image made ready for " + texture.Path() + " does not upload; decoding it here",
            log::Priority::Warn);
    }
    Image image;
    std::string error;
    const bool loaded = loader_.Has(texture.Path()) ? loader_.Take(texture.Path(), image, error)
                                                    : LoadImageFile(texture.Path(), image, error);
    if (!loaded) {
        log::Console("GlRenderer: " + error, log::Priority::Warn);
        return false;
    }
    return Upload(texture, image);
}

template <typename OnPage, typename Own>
bool GlRenderer::Place(Texture& texture, int w, int h, bool opaque, bool allowAtlas, const OnPage& onPage,
                       const Own& own) {
    if (texture.Handle() != 0) FreePixels(texture);
    int index = NewEntry();
    Entry& entry = entries_[static_cast<std::size_t>(index)];
    entry.opaque = opaque;

    AtlasPlace place;
    if (allowAtlas && w <= kMaxAtlasImage && h <= kMaxAtlasImage)
        place = atlas_.Allocate(w + 2 * kExtrude, h + 2 * kExtrude);
    bool put = false;
    if (place.Valid()) {
        const GLuint page = PageTexture(place.page, place.y + place.height);
        glBindTexture(GL_TEXTURE_2D, page);
        put = onPage(page, place);
        entry.texture = pages_[static_cast<std::size_t>(place.page)];
        entry.atlasPage = place.page;
        entry.place = place;
        entry.originX = place.x + kExtrude;
        entry.originY = place.y + kExtrude;
        entry.invWidth = 1.0f / static_cast<float>(kPageSize);
        entry.invHeight = 1.0f / static_cast<float>(pageHeights_[static_cast<std::size_t>(place.page)]);
        texture.SetPage(kAtlasPageBase + static_cast<uint32_t>(place.page));
    } else {
        if (w > maxTextureSize_ || h > maxTextureSize_) {
            log::Console("GlRenderer: image " + texture.Path() + " of " + std::to_string(w) + "x" +
                             std::to_string(h) + " is bigger than this GL's textures (" +
                             std::to_string(maxTextureSize_) + ")",
                         log::Priority::Warn);
            entry = Entry();
            freeEntries_.push_back(index);
            return false;
        }
        glGenTextures(1, &entry.texture);
        SetSampling(entry.texture);
        put = own();
        entry.atlasPage = -1;
        entry.invWidth = 1.0f / static_cast<float>(w);
        entry.invHeight = 1.0f / static_cast<float>(h);
        texture.SetPage(kOwnPageBase + static_cast<uint32_t>(index));
    }
    GLenum status = glGetError();
    if (!put || status != GL_NO_ERROR) {
        if (status != GL_NO_ERROR)
            log::Console("GlRenderer: GL error " + std::to_string(status) + " uploading " + texture.Path(),
                         log::Priority::Warn);
        entry.live = true;
        FreeEntry(index);
        return false;
    }
    entry.live = true;
    texture.SetHandle(static_cast<uintptr_t>(index) + 1);
    return true;
}

bool GlRenderer::Upload(Texture& texture, const Image& image, bool allowAtlas) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        if (texture.Handle() != 0) FreePixels(texture);
        log::Console("GlRenderer: no pixels for " + texture.Path(), log::Priority::Warn);
        return false;
    }
    bool opaque = true;
    for (std::size_t i = 3; i < image.rgba.size() && opaque; i += 4) opaque = image.rgba[i] == 255;
    const auto onPage = [&](GLuint, const AtlasPlace& place) {
        // The image with its edge rows and columns repeated kExtrude times around it.
        const int pw = place.width, ph = place.height;
        const auto rowBytes = static_cast<std::size_t>(pw) * 4;
        scratch_.resize(rowBytes * static_cast<std::size_t>(ph));
        // Row by row: the image's row between copies of its first and last pixel (the
        // rows above and below the image repeat its first and last row).
        for (int y = 0; y < ph; ++y) {
            uint8_t* out = &scratch_[static_cast<std::size_t>(y) * rowBytes];
            const int sy = std::clamp(y - kExtrude, 0, h - 1);
            const uint8_t* in = &image.rgba[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) * 4];
            const uint8_t* last = in + static_cast<std::size_t>(w - 1) * 4;
            for (int x = 0; x < kExtrude; ++x) std::memcpy(out + static_cast<std::size_t>(x) * 4, in, 4);
            std::memcpy(out + static_cast<std::size_t>(kExtrude) * 4, in, static_cast<std::size_t>(w) * 4);
            for (int x = kExtrude + w; x < pw; ++x)
                std::memcpy(out + static_cast<std::size_t>(x) * 4, last, 4);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, place.x, place.y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE,
                        scratch_.data());
        return true;
    };
    const auto own = [&] {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        return true;
    };
    return Place(texture, w, h, opaque, allowAtlas, onPage, own);
}

bool GlRenderer::Upload(Texture& texture, const GlImage& image, bool allowAtlas) {
    if (image.width <= 0 || image.height <= 0 || !image.fill) {
        if (texture.Handle() != 0) FreePixels(texture);
        log::Console("GlRenderer: no pixels for " + texture.Path(), log::Priority::Warn);
        return false;
    }
    const auto onPage = [&](GLuint page, const AtlasPlace& place) {
        return CopyOntoPage(image, page, place);
    };
    return Place(texture, image.width, image.height, image.opaque, allowAtlas, onPage, image.fill);
}

// The image filled into a texture of its own, read through a framebuffer and copied
// onto the page: itself, then its edge rows and columns kExtrude times around it, as
// the upload from memory lays them out.
bool GlRenderer::CopyOntoPage(const GlImage& image, GLuint page, const AtlasPlace& place) {
    const int w = image.width, h = image.height, b = kExtrude;
    GLuint source = 0;
    glGenTextures(1, &source);
    SetSampling(source);
    if (!image.fill()) {
        glDeleteTextures(1, &source);
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    const bool complete = ImageFramebufferComplete();
    if (complete) {
        glBindTexture(GL_TEXTURE_2D, page);
        // Page (x, y) from the image's (sx, sy), a block of cw x ch.
        const auto copy = [&](int x, int y, int sx, int sy, int cw, int ch) {
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, place.x + x, place.y + y, sx, sy, cw, ch);
        };
        copy(b, b, 0, 0, w, h);
        for (int i = 0; i < b; ++i) {
            copy(i, b, 0, 0, 1, h);
            copy(b + w + i, b, w - 1, 0, 1, h);
            copy(b, i, 0, 0, w, 1);
            copy(b, b + h + i, 0, h - 1, w, 1);
            for (int j = 0; j < b; ++j) {
                copy(i, j, 0, 0, 1, 1);
                copy(b + w + i, j, w - 1, 0, 1, 1);
                copy(i, b + h + j, 0, h - 1, 1, 1);
                copy(b + w + i, b + h + j, w - 1, h - 1, 1, 1);
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, page);
    return complete;
}

bool GlRenderer::ReadBack(const Texture& texture, int border, Image& out) {
    const uintptr_t handle = texture.Handle();
    if (handle == 0 || handle > entries_.size()) return false;
    const Entry& entry = entries_[handle - 1];
    const int w = static_cast<int>(texture.PixelSize().width) + 2 * border;
    const int h = static_cast<int>(texture.PixelSize().height) + 2 * border;
    if (!entry.live || (entry.atlasPage < 0 && border != 0)) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        out.width = w;
        out.height = h;
        out.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        // The framebuffer's rows are the texture's: the image's top row comes first.
        glReadPixels(entry.originX - border, entry.originY - border, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                     out.rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return complete;
}

void GlRenderer::FreePixels(Texture& texture) {
    uintptr_t handle = texture.Handle();
    if (handle == 0 || handle > entries_.size()) return;
    FreeEntry(static_cast<int>(handle - 1));
    texture.SetHandle(0);
}

Program* GlRenderer::MakeProgram(int kind) {
    if (kind != Programs::PositionUniformColor) return nullptr;
    std::string error;
    GLuint id = Link(kColorVertex, kColorFragment, "", error);
    if (!id) {
        log::Console("GlRenderer: the polygon program does not build: " + OneLine(error),
                     log::Priority::Warn);
        return nullptr;
    }
    return new GlProgram(id, alive_, this);
}

// --- text ---

void GlRenderer::DropText(std::size_t index) {
    Texture* texture = textCache_[index].texture;
    FreePixels(*texture);  // before the release, so the texture asks nobody to free it
    texture->Release();
    textCache_.erase(textCache_.begin() + static_cast<std::ptrdiff_t>(index));
}

const Texture* GlRenderer::TextTexture(const std::string& font, int pixels, const std::string& utf8) {
    if (utf8.empty()) return nullptr;
    std::string key = font + '\n' + std::to_string(pixels) + '\n' + utf8;
    for (TextEntry& entry : textCache_) {
        if (entry.key == key) {
            entry.lastUsed = frame_;
            return entry.texture;
        }
    }
    Coverage coverage;
    if (!text_.Render(font, pixels, utf8, coverage) || coverage.width == 0) return nullptr;
    Image image;
    image.width = coverage.width;
    image.height = coverage.height;
    image.rgba.resize(coverage.alpha.size() * 4);
    for (std::size_t i = 0; i < coverage.alpha.size(); ++i)
        std::memset(&image.rgba[i * 4], coverage.alpha[i], 4);
    auto* texture =
        new Texture("text:" + font, Size(static_cast<float>(image.width), static_cast<float>(image.height)));
    // Own textures: text changes with every key and would riddle the pages with holes.
    if (!Upload(*texture, image, false)) {
        texture->Release();
        return nullptr;
    }
    // Make room, oldest first, keeping what this frame and the last one drew.
    while (textCache_.size() >= kTextCacheSize) {
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < textCache_.size(); ++i) {
            if (textCache_[i].lastUsed < textCache_[oldest].lastUsed) oldest = i;
        }
        if (textCache_[oldest].lastUsed + 1 >= frame_) break;
        DropText(oldest);
    }
    textCache_.push_back({key, texture, frame_});
    return texture;
}

// --- screenshots ---

bool GlRenderer::ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) {
    const uint8_t* bottomUp = nullptr;
    std::vector<uint8_t> read;
    if (keepFrames_) {
        if (!haveKept_) return false;
        width = keptWidth_;
        height = keptHeight_;
        bottomUp = kept_.data();
    } else {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
        if (width <= 0 || height <= 0) return false;
        read.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        bottomUp = read.data();
    }
    // GL reads the bottom row first; images start at the top.
    std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                    bottomUp + static_cast<std::size_t>(height - 1 - y) * row, row);
    return true;
}

bool GlRenderer::Screenshot(const std::string& path) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!ReadFrame(width, height, rgba)) {
        log::Console("GlRenderer: screenshot " + path + " not written: no frame has been drawn yet",
                     log::Priority::Warn);
        return false;
    }
    // The frame is opaque: keep colour only.
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) std::memcpy(&rgb[i], &rgba[j], 3);
    std::string png, error;
    if (!EncodePng(width, height, 3, rgb.data(), png, error)) {
        log::Console("GlRenderer: screenshot " + path + " not written: " + error, log::Priority::Warn);
        return false;
    }
    if (!Files::WriteAtomic(path, png, &error)) {
        log::Console("GlRenderer: screenshot " + path + " not written: " + error, log::Priority::Warn);
        return false;
    }
    return true;
}

}  // namespace eng::sdl
