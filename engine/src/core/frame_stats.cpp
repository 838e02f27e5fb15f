/*
 * Draws a small panel with frame time, draw calls and quads at the top left of the visible area.
 * The first Draw builds its nodes under root_, outside any scene; later calls update and draw
 * them. Reset takes them down, and the next Draw builds them anew.
 */
#include "eng/frame_stats.h"

#include <cstdio>

#include "eng/label.h"
#include "eng/layer.h"
#include "eng/render.h"

namespace eng {
namespace {

constexpr float kMargin = 6.0f;
constexpr Color4 kBacking{0, 0, 0, 180};

}  // namespace

FrameStats::~FrameStats() {
    Reset();
}

std::string FrameStats::Line(float seconds, int drawCalls, int quads) {
    char text[96];
    // 0.0167 s reads as "16.7 ms"; text beyond the buffer is cut off.
    std::snprintf(text, sizeof text, "%.1f ms  %d draws  %d quads", static_cast<double>(seconds) * 1000.0,
                  drawCalls, quads);
    return text;
}

std::string FrameStats::Text() const {
    return label_ ? label_->Text() : std::string();
}

void FrameStats::Draw(DrawContext& context, float seconds, int drawCalls, int quads, Vec2 origin,
                      Size visible) {
    if (!root_) {
        root_ = new Node;  // held here, outside any scene
        root_->OnJoinScene();
        back_ = SolidLayer::Create(kBacking, Size(1, 1));
        back_->SetAnchor({0.0f, 1.0f});
        root_->AddChild(back_, 0);
        label_ = TextLabel::Create("", font_, TextAlign::Left);
        label_->SetAnchor({0.0f, 1.0f});
        root_->AddChild(label_, 1);
    }
    label_->SetText(Line(seconds, drawCalls, quads));
    // Measured after SetText, so the backing fits the new text: 100 by 20 gets 112 by 26.
    const Size text = label_->ContentSize();
    const Vec2 corner(origin.x + kMargin, origin.y + visible.height - kMargin);
    label_->SetPosition(corner.x + kMargin, corner.y - kMargin * 0.5f);
    back_->SetContentSize(Size(text.width + 2 * kMargin, text.height + kMargin));
    back_->SetPosition(corner);
    drawList_.Draw(root_, nullptr, context);
}

void FrameStats::Reset() {
    shown_ = false;
    if (!root_) return;
    // Undoes OnJoinScene from Draw before the reference from new is released.
    root_->OnLeaveScene();
    root_->Cleanup();
    root_->Release();
    root_ = nullptr;
    label_ = nullptr;
    back_ = nullptr;
}

}  // namespace eng
