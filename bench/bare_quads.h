// The baseline of the render benchmark: what a bare GL ES 2.0 program does to draw N
// textured quads from one texture in one call, with nothing of the engine: one
// program, one texture, one vertex buffer refilled every frame from a plain array.
// Uses the GL context current when it is made.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace bare {

struct QuadSpot {
    float x, y, width, height;  // pixels, origin bottom left
};

class BareQuads {
public:
    // `rgba` is the texture, premultiplied, `textureWidth` × `textureHeight`.
    BareQuads(int frameWidth, int frameHeight, const std::vector<uint8_t>& rgba, int textureWidth,
              int textureHeight);
    ~BareQuads();
    // Clears and draws every quad in one glDrawElements.
    void Draw(const std::vector<QuadSpot>& quads);

private:
    struct Vertex {
        float x, y, u, v;
    };
    int frameWidth_, frameHeight_;
    GLuint program_ = 0, texture_ = 0, vertices_ = 0, indices_ = 0;
    GLint transform_ = -1;
    std::vector<Vertex> data_;
};

}  // namespace bare
