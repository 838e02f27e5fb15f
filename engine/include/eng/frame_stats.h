// FrameStats: the on-screen frame statistics, a line in the top left corner of what
// shows: the frame's time, the draw calls and the quads of the scene and the dialog
// overlay (not of the line itself). The runtime draws it last when it is shown; it is
// hidden until asked for (the desktop back end switches it with F3).
// Depends on node.h, label.h, layer.h.
#pragma once

#include <string>

#include "eng/draw_list.h"
#include "eng/geometry.h"
#include "eng/node.h"

namespace eng {

class DrawContext;
class TextLabel;

class FrameStats {
public:
    FrameStats() = default;
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    void SetShown(bool shown) { shown_ = shown; }
    bool Shown() const { return shown_; }
    // "16.7 ms  12 draws  340 quads"
    static std::string Line(float seconds, int drawCalls, int quads);
    // What the line says now (empty before the first frame shown).
    std::string Text() const;

    // Lays the line out for this frame and draws it at the top left of the visible
    // area (`origin`, `visible`: design units).
    void Draw(DrawContext& context, float seconds, int drawCalls, int quads, Vec2 origin, Size visible);

    void SetFont(const std::string& font) { font_ = font; }
    // Drops the nodes (the next frame shown makes them again) and hides the line.
    void Reset();

private:
    bool shown_ = false;
    std::string font_ = "fonts/font.fnt";
    Node* root_ = nullptr;  // holds its creation reference
    DrawList drawList_;
    TextLabel* label_ = nullptr;
    Node* back_ = nullptr;
};

}  // namespace eng
