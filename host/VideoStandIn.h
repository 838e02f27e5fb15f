// The desktop's stand-in for a rewarded video: a full-screen panel over the running
// scene (on the engine's overlay, taking every touch while it shows) that plays for a
// few seconds with a moving bar and a visible countdown, and a close button. Watching
// to the end reports `watched` true; closing early reports false, and pays nothing.
// Each step is written to the trace ("video": shown, closed, watched).
// Depends on the engine's nodes, layers, labels, menus, runtime and trace.
#pragma once

#include <functional>

#include "eng/geometry.h"
#include "eng/node.h"

namespace eng {
class MenuLabel;
class SolidLayer;
class TextLabel;
}  // namespace eng

namespace host {

class VideoStandIn : public eng::Node {
public:
    using Finished = std::function<void(bool watched)>;

    static constexpr float kDefaultSeconds = 5.0f;

    // Puts a new video on the overlay, makes the overlay take the touches and starts
    // it. `finished` is called once, after the video has left the overlay.
    static VideoStandIn* Show(int network, float seconds, Finished finished);

    // Whole seconds still to go, as the countdown shows them.
    int SecondsLeft() const;
    const std::string& CountdownText() const;
    // Where a tap presses the close button (world).
    eng::Vec2 CloseButtonLocation() const;
    // Ends the video as the close button does.
    void Close();

    void Update(float dt) override;

private:
    VideoStandIn(int network, float seconds, Finished finished);
    static constexpr int kGemCount = 7;

    void Build();
    void PlaceGems();
    void Finish(bool watched);

    int network_;
    float seconds_;
    float elapsed_ = 0.0f;
    bool done_ = false;
    Finished finished_;
    eng::TextLabel* countdown_ = nullptr;
    eng::SolidLayer* bar_ = nullptr;
    eng::SolidLayer* gems_[kGemCount] = {};
    eng::Size film_;
    eng::MenuLabel* close_ = nullptr;
    float barWidth_ = 0.0f;
};

}  // namespace host
