/*
 * Gathers quads into batches, one draw call for each run of quads on the same texture page, and
 * keeps the uniform values of shader programs and the shared built-in programs. Quads are issued
 * in the order they were asked for, because a change of page flushes the batch first. Begin must
 * open each frame and a Flush must close it, or the last batch is never issued.
 */
#include "eng/render.h"

#include "eng/runtime.h"
#include "eng/texture.h"

namespace eng {

// --- DrawContext ---

void DrawContext::Begin(Renderer* renderer) {
    renderer_ = renderer;
    batchCount_ = 0;
    batchPage_ = 0;
    drawCalls_ = 0;
    quadCount_ = 0;
    // The batch must not start empty when quads are stored: it grows by doubling, and zero doubled
    // stays zero.
    if (renderer_ && batch_.size() < 1024) batch_.resize(1024);
}

Quad& DrawContext::NewQuadSlowly(const Texture* texture, uint32_t page) {
    if (page != batchPage_) Flush();
    batchPage_ = page;
    ++quadCount_;
    // Growing may move the batch, so a Quad reference from an earlier call must not be kept.
    if (batchCount_ == batch_.size()) batch_.resize(batch_.size() * 2);
    Quad& quad = batch_[batchCount_++];
    quad.texture = texture;
    return quad;
}

void DrawContext::CountQuadOnNewPage(uint32_t page) {
    Flush();
    batchPage_ = page;
    // The new batch opens with this quad counted but not stored; Flush needs only the count to
    // tally a draw call.
    batchCount_ = 1;
    ++quadCount_;
}

void DrawContext::Flush() {
    if (batchCount_ == 0) return;
    if (renderer_) renderer_->DrawQuads(batch_.data(), static_cast<int>(batchCount_));
    ++drawCalls_;
    batchCount_ = 0;
}

// --- Program ---

Program::Program(std::vector<std::string> uniformNames)
    : names_(std::move(uniformNames)), values_(names_.size(), std::array<float, 4>{0, 0, 0, 0}) {}

// Returns -1 for an unknown name, which SetUniform4f ignores and Uniform4f answers with zeros.
int Program::UniformLocation(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

void Program::SetUniform4f(int location, float v0, float v1, float v2, float v3) {
    if (location < 0 || location >= static_cast<int>(values_.size())) return;
    values_[static_cast<std::size_t>(location)] = {v0, v1, v2, v3};
    OnUniform4f(location, values_[static_cast<std::size_t>(location)]);
}

std::array<float, 4> Program::Uniform4f(int location) const {
    if (location < 0 || location >= static_cast<int>(values_.size())) return {0, 0, 0, 0};
    return values_[static_cast<std::size_t>(location)];
}

// --- Programs ---

namespace {
Program*& Slot(Programs::Kind kind) {
    static Program* programs[Programs::KindCount] = {};
    return programs[kind];
}
}  // namespace

Program* Programs::Get(Kind kind) {
    if (kind < 0 || kind >= KindCount) return nullptr;
    Program*& slot = Slot(kind);
    if (!slot) {
        Renderer* renderer = Runtime::Inst().GetRenderer();
        if (renderer) slot = renderer->MakeProgram(kind);
        // Without a renderer (or when it cannot build one) a program that only records.
        if (!slot) slot = new Program({"u_color"});
    }
    // Cached until Clear, the recording fallback included; the slot holds the reference.
    return slot;
}

void Programs::Clear() {
    for (int kind = 0; kind < KindCount; ++kind) {
        Program*& slot = Slot(static_cast<Kind>(kind));
        if (slot) slot->Release();
        // An emptied slot makes the next Get build a program for the renderer then in use.
        slot = nullptr;
    }
}

}  // namespace eng
