/*
 * Runs a timed full-screen panel on the engine's overlay and reports whether it ran to its end.
 * Show creates the panel, fills it through Build and starts the per-frame updates. Each Update
 * adds to elapsed_, and the bar, the gems and the countdown all derive from that one value.
 * Running out of time and pressing the close button meet in Finish, where done_ shuts out a second
 * ending and the callback is called last.
 */
#include "host/VideoStandIn.h"

#include <cmath>
#include <string>

#include "eng/label.h"
#include "eng/layer.h"
#include "eng/menu.h"
#include "eng/runtime.h"
#include "eng/trace.h"

namespace host {
namespace {

std::string CountdownFor(int seconds) {
    return seconds == 1 ? "Your reward in 1 second"
                        : "Your reward in " + std::to_string(seconds) + " seconds";
}

}  // namespace

VideoStandIn* VideoStandIn::Show(int network, float seconds, Finished finished) {
    // A zero, negative or NaN length fails the comparison and becomes the default, so seconds_ is
    // above zero, as the division in Update needs.
    auto* video = new VideoStandIn(network, seconds > 0.0f ? seconds : kDefaultSeconds, std::move(finished));
    video->ReleaseAtFrameEnd();
    eng::Runtime& runtime = eng::Runtime::Inst();
    // Above every dialog, as a native full-screen view would be.
    runtime.Overlay()->AddChild(video, 1000);
    runtime.SetOverlayModal(true);
    video->Build();
    video->ScheduleUpdate();
    // Traces the length in force: a request for 0 is written as 5.
    eng::Trace::Emit("video", {{"event", "shown"}, {"network", network}, {"seconds", video->seconds_}});
    return video;
}

VideoStandIn::VideoStandIn(int network, float seconds, Finished finished)
    : network_(network), seconds_(seconds), finished_(std::move(finished)) {}

void VideoStandIn::Build() {
    eng::Runtime& runtime = eng::Runtime::Inst();
    const eng::Size visible = runtime.VisibleSize();
    // In the dialogs' font and at their text sizes, so that it reads like them.
    const eng::DialogStyle& style = runtime.GetDialogs().Style();
    const std::string& font = style.font;
    SetContentSize(visible);
    SetPosition(runtime.VisibleOrigin());

    // Opaque, as a video network's own full-screen view is.
    AddChild(eng::SolidLayer::Create(eng::Color4{8, 10, 18, 255}, visible), 0);

    // The "film": a frame in which gems of the game's seven colours drift to and fro,
    // and a bar along its bottom that runs across as the video plays.
    const eng::Size film(visible.width * 0.7f, visible.height * 0.45f);
    auto* screen = eng::SolidLayer::Create(eng::Color4{32, 44, 72, 255}, film);
    screen->SetAnchor({0.5f, 0.5f});
    screen->SetPosition(visible.width * 0.5f, visible.height * 0.58f);
    AddChild(screen, 1);
    // PlaceGems reads film_, so it must be set before the call below.
    film_ = film;
    const eng::Color4 colours[kGemCount] = {{236, 112, 168, 255}, {96, 200, 112, 255}, {72, 128, 232, 255},
                                            {240, 208, 72, 255},  {240, 144, 56, 255}, {72, 208, 224, 255},
                                            {240, 240, 240, 255}};
    for (int i = 0; i < kGemCount; ++i) {
        gems_[i] = eng::SolidLayer::Create(colours[i], eng::Size(28.0f, 28.0f));
        gems_[i]->SetAnchor({0.5f, 0.5f});
        screen->AddChild(gems_[i], 1);
    }
    PlaceGems();
    barWidth_ = film.width;
    bar_ = eng::SolidLayer::Create(eng::Color4{236, 178, 64, 255}, eng::Size(0.0f, 10.0f));
    bar_->SetPosition(0.0f, 0.0f);
    screen->AddChild(bar_, 2);

    auto* title = eng::TextLabel::Create("Rewarded video", font, eng::TextAlign::Center);
    title->SetAnchor({0.5f, 0.5f});
    title->SetScale(style.titleScale);
    title->SetPosition(film.width * 0.5f, film.height * 0.78f);
    screen->AddChild(title, 2);

    countdown_ = eng::TextLabel::Create(CountdownFor(SecondsLeft()), font, eng::TextAlign::Center);
    countdown_->SetAnchor({0.5f, 0.5f});
    countdown_->SetScale(style.messageScale);
    countdown_->SetPosition(visible.width * 0.5f, visible.height * 0.24f);
    AddChild(countdown_, 2);

    // Close, top right, where a player looks for it, on a button of its own.
    const eng::Size closeSize(140.0f, 60.0f);
    // The centre of a 140 by 60 button: 90 - 70 and 50 - 30 leave a margin of 20 at the right and
    // at the top.
    const eng::Vec2 closeAt(visible.width - 90.0f, visible.height - 50.0f);
    auto* closeBack = eng::SolidLayer::Create(eng::Color4{80, 80, 96, 255}, closeSize);
    closeBack->SetAnchor({0.5f, 0.5f});
    closeBack->SetPosition(closeAt);
    AddChild(closeBack, 2);
    auto* menu = eng::Menu::Create();
    AddChild(menu, 3);
    auto* closeText = eng::TextLabel::Create("Close", font, eng::TextAlign::Center);
    closeText->SetScale(style.buttonTextScale);
    close_ = eng::MenuLabel::Create(closeText, [this](eng::MenuItem*) { Close(); });
    // As large as the rectangle drawn behind it, so that the item covers the whole button and not
    // just the word.
    close_->SetMinimumSize(closeSize);
    close_->SetAnchor({0.5f, 0.5f});
    close_->SetPosition(closeAt);
    menu->AddItem(close_);
}

void VideoStandIn::PlaceGems() {
    // Each gem swings along its own row, a little out of step with the one before.
    for (int i = 0; i < kGemCount; ++i) {
        if (!gems_[i]) continue;
        // Seven gems divide the width into eight steps. In a film 800 wide a step is 100: the gems
        // centre on 100 to 700 and swing by up to 40, so they stay inside the frame. Odd and even
        // gems take different heights.
        const float step = film_.width / static_cast<float>(kGemCount + 1);
        const float swing = std::sin(elapsed_ * 2.0f + static_cast<float>(i) * 0.9f) * step * 0.4f;
        const float y = film_.height * (0.25f + 0.3f * static_cast<float>(i % 2));
        gems_[i]->SetPosition(step * static_cast<float>(i + 1) + swing, y);
    }
}

int VideoStandIn::SecondsLeft() const {
    // Rounds up, so 4.2 seconds left reads 5. The small allowance absorbs float error: 4.00005
    // left gives 4, where a plain ceil would give 5.
    float left = seconds_ - elapsed_;
    return left <= 0.0f ? 0 : static_cast<int>(std::ceil(left - 1e-4f));
}

const std::string& VideoStandIn::CountdownText() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return countdown_ ? countdown_->Text() : none;
}

eng::Vec2 VideoStandIn::CloseButtonLocation() const {
    if (!close_) return {};
    const eng::Size size = close_->ContentSize();
    return close_->ToWorld(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

void VideoStandIn::Update(float dt) {
    if (done_) return;
    elapsed_ += dt;
    // The last frame can overshoot the length, so the share is capped at 1 and the bar never
    // outgrows the film.
    if (bar_) bar_->SetContentSize(eng::Size(barWidth_ * std::fmin(elapsed_ / seconds_, 1.0f), 10.0f));
    PlaceGems();
    // Summed frame times may land just short of the length; the tolerance ends the video now
    // instead of a frame later.
    if (elapsed_ + 1e-4f >= seconds_) {
        // Finish may drop the last reference to this object, so nothing here may touch a member
        // afterwards.
        Finish(true);
        return;
    }
    const std::string text = CountdownFor(SecondsLeft());
    if (countdown_ && countdown_->Text() != text) countdown_->SetText(text);
}

void VideoStandIn::Close() {
    if (!done_) Finish(false);
}

void VideoStandIn::Finish(bool watched) {
    // Set before anything else, so that a Close or Update arriving during the steps below, even
    // from the callback, does nothing.
    done_ = true;
    UnscheduleUpdate();
    eng::Trace::Emit(
        "video",
        {{"event", watched ? "watched" : "closed"}, {"network", network_}, {"seconds_watched", elapsed_}});
    // Kept alive through the report: the overlay held the only reference.
    Retain();
    RemoveFromParent(true);
    // Lifted before the callback runs: a callback that shows another video makes the overlay modal
    // again, and lifting it later would undo that.
    eng::Runtime::Inst().SetOverlayModal(false);
    // Moved to a local, so the callback no longer depends on the member while it runs.
    Finished finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(watched);
    Release();
}

}  // namespace host
