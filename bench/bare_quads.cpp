/*
 * Draws textured quads with plain GL calls: the constructor builds the program, the texture and a
 * fixed index buffer, and Draw refills the vertex buffer and issues one indexed call. Positions
 * stay in pixels on the CPU, and the vertex shader maps them to clip space through u_transform.
 * The context that was current at construction must also be current for Draw and for the
 * destructor, which deletes the GL objects. Draw does not present the frame; that is left to the
 * caller.
 */
#include "bare_quads.h"

#include <cstddef>

namespace bare {
namespace {

GLuint Shader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

BareQuads::BareQuads(int frameWidth, int frameHeight, const std::vector<uint8_t>& rgba, int textureWidth,
                     int textureHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight) {
    // u_transform holds the scale in xy and the offset in zw, so a position needs one multiply and
    // one add.
    const char* vertex =
        "attribute vec2 a_position; attribute vec2 a_texcoord; uniform vec4 u_transform;"
        "varying vec2 v_texcoord;"
        "void main() { gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);"
        " v_texcoord = a_texcoord; }";
    const char* fragment =
        "precision mediump float; uniform sampler2D u_texture; varying vec2 v_texcoord;"
        "void main() { gl_FragColor = texture2D(u_texture, v_texcoord); }";
    program_ = glCreateProgram();
    GLuint vs = Shader(GL_VERTEX_SHADER, vertex), fs = Shader(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations take effect only at link time, so they are bound before glLinkProgram. Draw relies
    // on 0 being the position and 1 the texture coordinate.
    glBindAttribLocation(program_, 0, "a_position");
    glBindAttribLocation(program_, 1, "a_texcoord");
    glLinkProgram(program_);
    // A shader attached to a program is only marked for deletion, and goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    transform_ = glGetUniformLocation(program_, "u_transform");

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter expects mipmaps, and with none uploaded the texture would be
    // incomplete. Clamping is also what ES 2.0 requires for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());

    std::vector<uint16_t> indices;
    // Two triangles share each quad's four corners: quad 1 gives 4, 5, 6 and 4, 6, 7. The last
    // quad, 16383, ends at index 65535, the largest a 16-bit index can hold, so one Draw takes at
    // most 16384 quads.
    for (int q = 0; q < 16384; ++q) {
        auto b = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                           static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)})
            indices.push_back(i);
    }
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                 GL_STATIC_DRAW);
}

BareQuads::~BareQuads() {
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteTextures(1, &texture_);
    glDeleteProgram(program_);
}

void BareQuads::Draw(const std::vector<QuadSpot>& quads) {
    // Clearing keeps the vector's capacity, so later frames of the same size need no new
    // allocation.
    data_.clear();
    for (const QuadSpot& q : quads) {
        // Corners run anticlockwise from the bottom left, the order the indices expect. v is 0 at
        // the top edge because the first row of the uploaded pixels lies at v = 0, so an image
        // stored top row first appears upright.
        data_.push_back({q.x, q.y, 0, 1});
        data_.push_back({q.x + q.width, q.y, 1, 1});
        data_.push_back({q.x + q.width, q.y + q.height, 1, 0});
        data_.push_back({q.x, q.y + q.height, 0, 0});
    }
    glViewport(0, 0, frameWidth_, frameHeight_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // The source factor is GL_ONE because the texture's colours are already multiplied by alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    // Pixels 0 to the frame width become -1 to 1: in a frame 1136 wide, x = 568 gives 568 * 2 /
    // 1136 - 1 = 0, the centre.
    const float transform[4] = {2.0f / static_cast<float>(frameWidth_),
                                2.0f / static_cast<float>(frameHeight_), -1, -1};
    glUniform4fv(transform_, 1, transform);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.size() * sizeof(Vertex)), data_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    // The pointer calls record the buffer bound to GL_ARRAY_BUFFER at that moment, so vertices_
    // must be bound first. The last argument is a byte offset into it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads.size() * 6), GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace bare
