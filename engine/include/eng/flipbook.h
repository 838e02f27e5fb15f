// Frame-by-frame animation of a sprite: a Flipbook is a list of frames, each shown for
// the same time, played a number of times over; PlayFlipbook is the timed action that
// shows them on the sprite it runs on.
//
// The action lasts frames × seconds per frame × loops. Its first step shows the first
// frame; frame k of the whole run (counting on through the loops) is shown from the
// step at which k × seconds per frame have elapsed, and the last step shows the last
// frame, so a long frame of the game skips frames rather than falling behind. Each
// time another frame is shown, OnFrameShown hears its index in the list. When the
// action ends or is stopped the sprite keeps the frame shown last, or gets back the
// frame it had before, as the flipbook says.
// Depends on action.h, sprite.h, texture.h.
#pragma once

#include <vector>

#include "eng/action.h"
#include "eng/object.h"
#include "eng/sprite.h"
#include "eng/texture.h"

namespace eng {

class Flipbook : public Object {
public:
    // Null frames are left out; `loops` below 1 counts as 1. Handed to the frame-end
    // release.
    static Flipbook* Create(const std::vector<Frame*>& frames, float secondsPerFrame, int loops = 1);
    Flipbook(const std::vector<Frame*>& frames, float secondsPerFrame, int loops);

    const std::vector<Held<Frame>>& GetFrames() const { return frames_; }
    float SecondsPerFrame() const { return secondsPerFrame_; }
    int Loops() const { return loops_; }
    float Duration() const;
    // Whether the sprite gets its own frame back when the animation ends (off at first).
    bool RestoresFrame() const { return restoresFrame_; }
    void SetRestoresFrame(bool restores) { restoresFrame_ = restores; }

private:
    std::vector<Held<Frame>> frames_;
    float secondsPerFrame_;
    int loops_;
    bool restoresFrame_ = false;
};

class PlayFlipbook : public TimedAction {
public:
    // Holds the flipbook. Handed to the frame-end release.
    static PlayFlipbook* Create(Flipbook* flipbook);
    explicit PlayFlipbook(Flipbook* flipbook);

    // On anything but a sprite the action only lets its time pass, with one log line.
    void Start(Node* target) override;
    void Update(float t) override;
    void Stop() override;

    Flipbook* GetFlipbook() const { return flipbook_.get(); }
    // The index in the flipbook's list of the frame shown, -1 before the first step.
    int ShownIndex() const { return shown_; }

protected:
    virtual void OnFrameShown(int index) {}

private:
    Held<Flipbook> flipbook_;
    Sprite* sprite_ = nullptr;  // the target while running
    Held<Frame> original_;
    int shownStep_ = -1;  // the frame of the whole run, loops counted on
    int shown_ = -1;
};

}  // namespace eng
