/*
 * Drives buttons with synthetic touches and stepped frames, then checks what they report, how they
 * scale and how long they live. MakeButton puts a button under the screen node, Down, Move and Up
 * feed it touches, Frames advances its animation, and RecordingDelegate keeps each report with its
 * frame number. By default a lift inside the button puts it in the clicked state, and the click
 * itself is delivered once the release animation has run. The active button and the list of
 * existing buttons are class-wide, so a press on one button can block another. Frames(1) after
 * creation drops the creation reference, which leaves the parent as owner.
 */
#include "CommonClasses/Ferrox/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "ferrox_fixture.h"

using ig_interface::Button;
using ig_interface::IBtnDelegate;
using ig_interface::TouchEvent;
using namespace ig_interface;

namespace {

// Records what a screen would hear from its buttons, with the frame it heard it in.
class RecordingDelegate : public IBtnDelegate {
public:
    // One report. Touches and clicks share this record so that a single list shows the order in
    // which they arrived.
    struct Heard {
        int tag;
        int type;  // a TouchEvent type, or kClick
        uint64_t frame;
    };
    // Stored in the same field as the TouchEvent types, so it has to differ from all of them, or
    // Clicks would count touches as clicks.
    static constexpr int kClick = 100;

    void onTouch(Button* button, const TouchEvent& event) override {
        heard.push_back({button->Tag(), event.type, eng::Runtime::Inst().FrameNumber()});
        // Each touch that a test causes also checks that the event carries the same point in both
        // of its location fields.
        EXPECT_EQ(event.location, event.location2);
    }
    // The tag and frame are recorded before the test's own handler runs, because that handler may
    // remove the button. After that call the button pointer must not be used here.
    void onClickAction(Button* button) override {
        heard.push_back({button->Tag(), kClick, eng::Runtime::Inst().FrameNumber()});
        if (onClick) onClick(button);
    }

    // One delegate serves all buttons of a test, so reports are told apart by tag, in order of
    // arrival. The result is a copy: a reference into it, such as Of(1).back(), lasts only for the
    // expression that uses it.
    std::vector<Heard> Of(int tag) const {
        std::vector<Heard> found;
        for (const Heard& h : heard) {
            if (h.tag == tag) found.push_back(h);
        }
        return found;
    }
    std::vector<int> TypesOf(int tag) const {
        std::vector<int> types;
        for (const Heard& h : Of(tag)) types.push_back(h.type);
        return types;
    }
    // Counts since the list was last cleared. Tests that loop over cases with the same tags clear
    // the list after each case, or earlier clicks would add up.
    int Clicks(int tag) const {
        auto all = TypesOf(tag);
        return static_cast<int>(std::count(all.begin(), all.end(), kClick));
    }

    std::vector<Heard> heard;
    // Optional extra action for a click. It is empty unless a test sets it, hence the check before
    // the call.
    std::function<void(Button*)> onClick;
};

constexpr int kClick = RecordingDelegate::kClick;

// The screens' set-up: a 100 x 40 image, down scale 0.95, scale 0.8, so the hit area is
// 80 x 32 around the position.
class ButtonTest : public ferroxtest::SceneTest {
protected:
    // The base set-up comes first because it provides the scene that the screen node is attached
    // to. The scene then keeps that node alive while tests step frames.
    void SetUp() override {
        SceneTest::SetUp();
        screen = eng::Node::Create();
        scene->AddChild(screen);
        image = Image("textures/gui/button.png", 100, 40);
    }

    // Returns a button owned by its parent, so the pointer is good until the button is taken off
    // the screen. With the default scale the pressed size is 0.8 * 0.95 = 0.76, the number that
    // the animation tests compare with.
    Button* MakeButton(int tag, eng::Vec2 position, float scale = 0.8f) {
        Button* button = Button::MakeButtonWithTextures(image, "", &delegate, "");
        // Attached before any frame runs: a button still without a parent at the end of a frame is
        // destroyed by the frame-end release.
        screen->AddChild(button);
        button->SetButtonDownScale(0.95f);
        button->SetScale(scale);
        button->SetPosition(position);
        button->SetTag(tag);
        return button;
    }

    // The frames until the release animation has run out and the click is due.
    static constexpr int kFramesBeforeClick = 16;

    // Buttons are handed a plain pointer to this, so it is a member of the fixture and lasts
    // through the whole test body.
    RecordingDelegate delegate;
    eng::Node* screen = nullptr;
    std::string image;
    // The two usual positions. Their hit areas span x 160..240 and 560..640, so a touch at one
    // cannot hit a button at the other.
    const eng::Vec2 a{200, 300};
    const eng::Vec2 b{600, 300};
};

TEST_F(ButtonTest, ClickArrivesWhenTheReleaseAnimationEndsAndBlocksOtherButtonsMeanwhile) {
    Button* first = MakeButton(1, a);
    Button* second = MakeButton(2, b);
    Frames(1);

    Down(a);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_GRABBED);
    EXPECT_EQ(Button::GetActiveButton(), first);
    Frames(3);
    Up(a);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_CLICKED);
    EXPECT_EQ(delegate.TypesOf(1), (std::vector<int>{TouchEvent::kBegan, TouchEvent::kEnded}));
    // With the lift at frame N this is N + 1. The 16 frames stepped below reach N + 16 without a
    // click, and one more gives the click at N + 17, which is released + 16. That is why other
    // tests wait kFramesBeforeClick + 1 frames.
    uint64_t released = FrameNumber() + 1;  // the frame that first animates the release

    Frames(5);
    Down(b);  // during the 0.25 s release animation of the first button
    Up(b);
    EXPECT_EQ(second->GetState(), BUTTON_STATE_RELEASED);
    // Five frames have already passed since the lift, so this stops exactly one frame short of the
    // click.
    Frames(kFramesBeforeClick - 5);
    EXPECT_EQ(delegate.Clicks(1), 0) << "not before 0.25 s of animation have run";
    EXPECT_EQ(first->GetState(), BUTTON_STATE_CLICKED);

    Frames(1);
    ASSERT_EQ(delegate.Clicks(1), 1);
    EXPECT_EQ(delegate.Of(1).back().frame, released + kFramesBeforeClick);
    EXPECT_GE(static_cast<float>(delegate.Of(1).back().frame - released) * ferroxtest::kStep, 0.25f);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_RELEASED);
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
    EXPECT_TRUE(delegate.Of(2).empty()) << "the refused tap was not heard at all";

    // Once the first click has run, the second button works.
    Down(b);
    Up(b);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(2), 1);
    // Long enough for a late or repeated click of either button to show up in the counts.
    Frames(30);
    EXPECT_EQ(delegate.Clicks(1), 1);
    EXPECT_EQ(delegate.Clicks(2), 1);
}

// One tap has to leave exactly three trace lines, in this order. The click line comes from the
// later frame in which the animation ends, so the frames must be stepped before the trace is read.
TEST_F(ButtonTest, TraceShowsGrabReleaseAndTheLaterClick) {
    MakeButton(7, a);
    Frames(1);
    Down(a);
    Frames(2);
    Up(a);
    Frames(kFramesBeforeClick + 1);
    std::vector<std::string> lines = TraceOf("button");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"phase\":\"grabbed\",\"tag\":7"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"phase\":\"released\",\"tag\":7"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"phase\":\"clicked\",\"tag\":7"), std::string::npos) << lines[2];
}

// Follows the scale frame by frame: the press dips below the pressed size, the release
// springs past the normal one, and each ends exactly on its target.
TEST_F(ButtonTest, PressShrinksWithOvershootAndReleaseSpringsBack) {
    struct Case {
        const char* how;
        bool liftInside;  // a click; otherwise the finger is dragged off
    };
    // Both ways of letting go must play the same spring-back; they differ only in whether a click
    // follows. The second pass makes a new button with the same tag and place.
    for (Case c : {Case{"lifted inside", true}, Case{"dragged off", false}}) {
        SCOPED_TRACE(c.how);
        Button* button = MakeButton(1, a);
        Frames(1);

        Down(a);
        // Starts above every scale the press can reach, so the first frame replaces it. The lowest
        // value is about 0.03 under the pressed size of 0.76, and 20 frames are enough to settle
        // on 0.76 itself.
        float lowest = 1.0f;
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            lowest = std::min(lowest, button->ScaleY());
            EXPECT_LE(button->ScaleX(), 0.8f);
            EXPECT_EQ(button->ScaleX(), button->ScaleY());
        }
        EXPECT_NEAR(lowest, 0.73f, 0.005f);
        EXPECT_LT(lowest, 0.76f);
        EXPECT_FLOAT_EQ(button->ScaleX(), 0.76f);
        EXPECT_FLOAT_EQ(button->ScaleY(), 0.76f);

        if (c.liftInside) {
            Up(a);
        } else {
            // The hit area reaches 40 to each side of the position, so a move of 200 is well
            // outside and lets go of the button before the finger lifts.
            Move(a + eng::Vec2(200, 0));
            Up(a + eng::Vec2(200, 0));
        }
        // Mirror of the press: the scale peaks about 0.03 above the normal 0.8 and does not fall
        // below 0.76 on the way, since the spring-back starts from the pressed size.
        float highest = 0.0f;
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            highest = std::max(highest, button->ScaleY());
            EXPECT_GE(button->ScaleX(), 0.76f);
        }
        EXPECT_NEAR(highest, 0.83f, 0.005f);
        EXPECT_GT(highest, 0.8f);
        EXPECT_FLOAT_EQ(button->ScaleX(), 0.8f);
        EXPECT_FLOAT_EQ(button->ScaleY(), 0.8f);
        EXPECT_EQ(delegate.Clicks(1), c.liftInside ? 1 : 0);
        // The normal scale is kept apart from the animated one. If the animation wrote into it,
        // each press would leave the button a little smaller.
        EXPECT_FLOAT_EQ(button->GetNormalScale(), 0.8f);

        // Leaves the position free and the counts at zero, so that the next case's button alone
        // answers the touches.
        button->RemoveFromParent();
        delegate.heard.clear();
    }
}

TEST_F(ButtonTest, EasingCurveInsteadOfThePressCurveHasNoDip) {
    Button* button = MakeButton(1, a);
    // A quadratic ease-out approaches its target without passing it, so the scale may not go under
    // 0.76. The small allowance in the loop covers float rounding.
    button->SetEasingType(MorvickGames::EASING_QUAD_OUT, 0.0f);
    Frames(1);
    Down(a);
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        EXPECT_GE(button->ScaleY(), 0.76f - 1e-6f);
    }
    EXPECT_FLOAT_EQ(button->ScaleY(), 0.76f);
}

// The width holds the normal 0.8 while the height still settles at 0.8 * 0.95 = 0.76.
TEST_F(ButtonTest, KeepWidthWhenPressedShrinksOnlyTheHeight) {
    Button* button = MakeButton(1, a);
    button->SetKeepWidthWhenPressed(true);
    Frames(1);
    Down(a);
    Frames(20);
    EXPECT_FLOAT_EQ(button->ScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(button->ScaleY(), 0.76f);
}

TEST_F(ButtonTest, DraggingOffReleasesWithoutClickAndDraggingBackDoesNotGrabAgain) {
    Button* button = MakeButton(1, a);
    Frames(1);
    Down(a);
    // An offset of (10, 5) lies within the half extents of 40 and 16, so the button stays held.
    // The later offset of 100 exceeds 40 and lets go.
    Move(a + eng::Vec2(10, 5));  // still inside: the delegate hears the move
    EXPECT_EQ(delegate.TypesOf(1), (std::vector<int>{TouchEvent::kBegan, TouchEvent::kMoved}));
    Frames(1);  // just pressed, still well above the pressed size
    // Guards the check below: were the scale already at 0.76 here, the jump to the pressed size on
    // letting go could not be seen.
    ASSERT_GT(button->ScaleY(), 0.77f);
    Move(a + eng::Vec2(100, 0));
    EXPECT_EQ(button->GetState(), BUTTON_STATE_RELEASED);
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
    // The spring-back starts from the pressed size, wherever the press had got to.
    EXPECT_FLOAT_EQ(button->ScaleX(), 0.76f);
    EXPECT_FLOAT_EQ(button->ScaleY(), 0.76f);
    // The finger is still down and back over the button, yet a grab needs a new press, so nothing
    // changes and the lift is not reported either.
    Move(a);
    EXPECT_EQ(button->GetState(), BUTTON_STATE_RELEASED);
    Up(a);
    Frames(40);
    EXPECT_EQ(delegate.Clicks(1), 0);
    EXPECT_EQ(delegate.TypesOf(1), (std::vector<int>{TouchEvent::kBegan, TouchEvent::kMoved}))
        << "nothing told after the drag-off";
}

TEST_F(ButtonTest, IgnoreBoundsWhileHeldKeepsTheButtonUntilTheFingerLifts) {
    Button* button = MakeButton(1, a);
    button->SetIgnoreBoundsWhileHeld(true);
    Frames(1);
    Down(a);
    // 300 to the right is far outside the 40 that the area reaches, so without the flag this move
    // would let go. With it, even a lift out there counts as a click.
    Move(a + eng::Vec2(300, 0));
    EXPECT_EQ(button->GetState(), BUTTON_STATE_GRABBED);
    Up(a + eng::Vec2(300, 0));
    EXPECT_EQ(button->GetState(), BUTTON_STATE_CLICKED);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(1), 1);
}

// Each case makes the button unavailable, taps it, undoes the change and taps again. The second
// tap shows that the first was refused for that reason and left nothing behind that blocks later
// presses.
TEST_F(ButtonTest, HiddenOrDisabledButtonsAreNotGrabbed) {
    struct Case {
        const char* what;
        // Plain function pointers, so the lambdas can capture nothing and get the button and its
        // parent as arguments.
        void (*make)(Button*, eng::Node*);
        void (*undo)(Button*, eng::Node*);
    };
    const Case cases[] = {
        {"hidden", [](Button* button, eng::Node*) { button->SetVisible(false); },
         [](Button* button, eng::Node*) { button->SetVisible(true); }},
        {"disabled", [](Button* button, eng::Node*) { button->setEnabled(false, false); },
         [](Button* button, eng::Node*) { button->setEnabled(true, false); }},
        {"parent hidden", [](Button*, eng::Node* parent) { parent->SetVisible(false); },
         [](Button*, eng::Node* parent) { parent->SetVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button* button = MakeButton(1, a);
        Frames(1);
        c.make(button, screen);
        // Either half may be what refuses the touch: the point may lie outside the button's
        // bounds, or the button or a node above it may be hidden.
        EXPECT_FALSE(button->isWithinBounds(a) && button->VisibleInTree());
        Down(a);
        Up(a);
        Frames(kFramesBeforeClick + 1);
        EXPECT_EQ(button->GetState(), BUTTON_STATE_RELEASED);
        EXPECT_TRUE(delegate.Of(1).empty());
        EXPECT_EQ(Button::GetActiveButton(), nullptr);

        c.undo(button, screen);  // and it works again
        Down(a);
        Up(a);
        Frames(kFramesBeforeClick + 1);
        EXPECT_EQ(delegate.Clicks(1), 1);
        button->RemoveFromParent();
        delegate.heard.clear();
    }
}

// A button hidden (or taken away) under the finger that holds it is released without a
// click when the finger lifts: it neither stays grabbed nor keeps other buttons from
// being pressed, and once shown again it clicks as before.
TEST_F(ButtonTest, AButtonHiddenWhileHeldLetsGoWhenTheFingerLifts) {
    struct Case {
        const char* what;
        void (*hide)(Button*, eng::Node*);
        void (*show)(Button*, eng::Node*);
    };
    const Case cases[] = {
        {"hidden", [](Button* button, eng::Node*) { button->SetVisible(false); },
         [](Button* button, eng::Node*) { button->SetVisible(true); }},
        {"parent hidden", [](Button*, eng::Node* parent) { parent->SetVisible(false); },
         [](Button*, eng::Node* parent) { parent->SetVisible(true); }},
        {"taken off its parent",
         [](Button* button, eng::Node*) {
             // Taking the button off its parent drops the parent's reference, so one is held here
             // to keep it alive. The matching Release is in the show step, after AddChild has
             // given it an owner again; each hide therefore needs its show.
             button->Retain();
             button->RemoveFromParent();
         },
         [](Button* button, eng::Node* parent) {
             parent->AddChild(button);
             button->Release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The held button on a parent of its own, so that hiding that parent leaves the
        // other button in view.
        eng::Node* holder = eng::Node::Create();
        screen->AddChild(holder);
        Button* held = MakeButton(1, a);
        // Moves the button from the screen to the holder. The extra reference covers the moment
        // without a parent, and is given back once the holder has taken its own.
        held->Retain();
        held->RemoveFromParent();
        holder->AddChild(held);
        held->Release();
        Button* other = MakeButton(2, b);
        Frames(1);
        Down(a);
        Frames(3);
        ASSERT_EQ(held->GetState(), BUTTON_STATE_GRABBED);
        c.hide(held, holder);
        Frames(3);
        // The touch point no longer shows a button, but the lift must still reach the one that
        // holds the finger, or it would stay the active button and block the rest.
        Up(a);
        EXPECT_EQ(held->GetState(), BUTTON_STATE_RELEASED);
        EXPECT_EQ(Button::GetActiveButton(), nullptr);

        Down(b);
        EXPECT_EQ(other->GetState(), BUTTON_STATE_GRABBED) << "the hidden button keeps no other from a press";
        Up(b);
        Frames(kFramesBeforeClick + 1);
        EXPECT_EQ(delegate.Clicks(2), 1);

        c.show(held, holder);
        Down(a);
        Up(a);
        Frames(kFramesBeforeClick + 1);
        // The count covers the whole case, so a value of 1 also proves that the lift while hidden
        // gave no click.
        EXPECT_EQ(delegate.Clicks(1), 1) << "only the tap after it was shown again clicks";
        // The holder takes its button with it, so both buttons are gone before the next case
        // builds its own.
        holder->RemoveFromParent();
        other->RemoveFromParent();
        delegate.heard.clear();
    }
}

// The lift of a finger can be lost (a window that lost the mouse, a host that dropped
// the event); the next press of that finger lets go of the held button without a click.
TEST_F(ButtonTest, AHeldButtonWhoseLiftWasLostLetsGoAtTheFingersNextPress) {
    // A held button is freed by the press itself, before the same press is offered elsewhere, so
    // one touch both ends the old grab and starts the new one.
    Button* held = MakeButton(1, a);
    Button* other = MakeButton(2, b);
    Frames(1);
    Down(a);
    Frames(3);
    ASSERT_EQ(held->GetState(), BUTTON_STATE_GRABBED);
    Down(b);  // the same finger, with no lift between
    EXPECT_EQ(held->GetState(), BUTTON_STATE_RELEASED);
    EXPECT_EQ(other->GetState(), BUTTON_STATE_GRABBED);
    Up(b);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(2), 1);
    EXPECT_EQ(delegate.Clicks(1), 0);
    EXPECT_EQ(held->GetState(), BUTTON_STATE_RELEASED);
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
}

// Unregistering in the middle of the release animation has to clean up at once: the state, the
// active button and the scale are all back to normal without another frame.
TEST_F(ButtonTest, UnregisteringWhileClickingDropsTheClick) {
    Button* button = MakeButton(1, a);
    Frames(1);
    Down(a);
    Frames(4);
    Up(a);
    Frames(3);
    ASSERT_EQ(button->GetState(), BUTTON_STATE_CLICKED);
    button->unregisterWithTouchDispatcher();
    EXPECT_EQ(button->GetState(), BUTTON_STATE_RELEASED);
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
    EXPECT_FLOAT_EQ(button->ScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(button->ScaleY(), 0.8f);
    Frames(40);
    EXPECT_EQ(delegate.Clicks(1), 0);
    Down(a);  // not listening
    EXPECT_EQ(button->GetState(), BUTTON_STATE_RELEASED);

    // Registered again, the paused animation runs out without a click, and a new tap
    // clicks once.
    button->registerWithTouchDispatcher();
    Frames(40);
    EXPECT_EQ(delegate.Clicks(1), 0);
    // Ends the press that began while the button was not listening, so that the next Down is a
    // fresh press of the finger and not a second one without a lift.
    Up(a);
    Down(a);
    Up(a);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(1), 1);
}

// With this setting the click is delivered during Up, and the class-wide active button is cleared
// there too. Only the button's own state waits for the animation.
TEST_F(ButtonTest, ClickImmediatelyDeliversOnReleaseAndFreesOtherButtons) {
    Button* first = MakeButton(1, a);
    first->SetClickImmediately(true);
    Button* second = MakeButton(2, b);
    Frames(1);
    Down(a);
    Frames(2);
    Up(a);
    // The click comes first, then the touch report of the lift.
    EXPECT_EQ(delegate.TypesOf(1), (std::vector<int>{TouchEvent::kBegan, kClick, TouchEvent::kEnded}));
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_CLICKED);  // until its animation ends

    Frames(2);
    Down(b);
    EXPECT_EQ(second->GetState(), BUTTON_STATE_GRABBED) << "no wait for the first button's animation";
    Up(b);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(1), 1) << "the end of the animation does not click again";
    EXPECT_EQ(delegate.Clicks(2), 1);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_RELEASED);
}

// Unlike SetClickImmediately, this setting puts the button back to released at the lift itself, so
// it can be grabbed again while the spring-back is still playing.
TEST_F(ButtonTest, AButtonThatActsAtOnceCountsEveryTapHoweverQuickAndFreesTheOthers) {
    Button* first = MakeButton(1, a);
    first->SetActsAtOnce(true);
    Button* second = MakeButton(2, b);
    Frames(1);
    // Five taps two frames apart, well inside one release animation each.
    for (int tap = 1; tap <= 5; ++tap) {
        // Each round is press, one frame, lift, one frame. The whole loop takes 10 frames, fewer
        // than the 17 that a single delayed click needs, so a click tied to the animation would be
        // missing from the count.
        Down(a);
        EXPECT_EQ(first->GetState(), BUTTON_STATE_GRABBED) << "tap " << tap;
        Frames(1);
        Up(a);
        EXPECT_EQ(delegate.Clicks(1), tap) << "the click comes with the lift";
        EXPECT_EQ(first->GetState(), BUTTON_STATE_RELEASED);
        EXPECT_EQ(Button::GetActiveButton(), nullptr);
        Frames(1);
    }
    EXPECT_NE(first->GetCurrentScaleEffect(), nullptr) << "the spring-back plays on";
    // Another button is free at once, and a Part-timed one keeps its own timing.
    Down(b);
    EXPECT_EQ(second->GetState(), BUTTON_STATE_GRABBED);
    Up(b);
    // The setting belongs to the one button: the other still has nothing to report at its lift and
    // clicks after the usual wait.
    EXPECT_EQ(delegate.Clicks(2), 0);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(2), 1);
    EXPECT_EQ(delegate.Clicks(1), 5) << "no animation's end clicks again";
    EXPECT_FLOAT_EQ(first->ScaleX(), 0.8f);
    // Dragged off, it still lets go without a click.
    Down(a);
    Move(a + eng::Vec2(200, 0));
    Up(a + eng::Vec2(200, 0));
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(1), 5);
}

// Being active is shared by all buttons, not kept per finger. While one is held, a press by
// another finger is refused, and that finger's lift must not disturb the held one.
TEST_F(ButtonTest, TwoFingersOnTwoButtonsOnlyTheFirstReacts) {
    Button* first = MakeButton(1, a);
    Button* second = MakeButton(2, b);
    Frames(1);
    Down(a, 0);
    Down(b, 1);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_GRABBED);
    EXPECT_EQ(second->GetState(), BUTTON_STATE_RELEASED);
    Up(b, 1);  // the second finger lifts: neither button reacts
    EXPECT_EQ(first->GetState(), BUTTON_STATE_GRABBED);
    EXPECT_EQ(second->GetState(), BUTTON_STATE_RELEASED);
    Up(a, 0);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(1), 1);
    EXPECT_TRUE(delegate.Of(2).empty());

    // Both fingers in one event: the button drawn in front hears first and takes its
    // finger; the other then finds a button active.
    eng::Runtime& runtime = eng::Runtime::Inst();
    // Touches are injected in view coordinates, so the world positions are converted first. New
    // finger numbers keep this event apart from the touches above.
    runtime.InjectTouches(eng::TouchPhase::Began, {{3, runtime.WorldToView(b)}, {4, runtime.WorldToView(a)}});
    EXPECT_EQ(second->GetState(), BUTTON_STATE_GRABBED);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_RELEASED);
}

TEST_F(ButtonTest, SecondFingerMovingOffDoesNotReleaseTheHeldButton) {
    Button* button = MakeButton(1, a);
    Frames(1);
    Down(a, 0);
    Down(b, 1);
    // This point is outside the button, so taking it for the holding finger's move would look like
    // a drag-off. The button has to compare fingers before it looks at bounds.
    Move(b + eng::Vec2(50, 50), 1);
    EXPECT_EQ(button->GetState(), BUTTON_STATE_GRABBED);
}

TEST_F(ButtonTest, CancelledTouchReleasesWithoutClick) {
    Button* first = MakeButton(1, a);
    Button* second = MakeButton(2, b);
    Frames(1);
    Down(a);
    // A cancel frees the button at once and starts no click. The later press on the other button
    // shows that the active button was cleared as well.
    Touch(eng::TouchPhase::Cancelled, a);
    EXPECT_EQ(first->GetState(), BUTTON_STATE_RELEASED);
    Frames(30);
    EXPECT_EQ(delegate.Clicks(1), 0);
    Down(b);
    EXPECT_EQ(second->GetState(), BUTTON_STATE_GRABBED);
}

// The hit area lies in the parent's space, centred on the position, sized by the normal
// scale (a pressed button keeps its area); with the flag it is the current bounding box.
TEST_F(ButtonTest, HitAreaInTheParentsSpace) {
    screen->SetPosition(100, 100);
    screen->SetScale(2.0f);
    Button* button = MakeButton(1, eng::Vec2(50, 50));  // area x 10..90, y 34..66 in the parent
    // Turns a point of the parent's space into the world point that touches use; for example (50,
    // 50) becomes a point scaled by 2 and shifted by 100.
    auto world = [&](float x, float y) { return screen->ToWorld(eng::Vec2(x, y)); };
    struct Case {
        float x, y;
        bool plain;        // normal-scale rectangle
        bool boundingBox;  // the button's box: (102 x 42) * 0.8 = 81.6 x 33.6
    };
    // Around (50, 50) the plain area ends at x 90 and y 66, and the box at x 9.2 and 90.8 and y
    // 33.2 and 66.8. So 90.5 is in the box alone, and 92 is in neither.
    const Case cases[] = {
        {50, 50, true, true},    {89.5f, 50, true, true},  {90.5f, 50, false, true}, {92, 50, false, false},
        {50, 65.5f, true, true}, {50, 66.5f, false, true}, {9.5f, 50, false, true},  {50, 30, false, false},
    };
    for (const Case& c : cases) {
        button->SetHitByBoundingBox(false);
        EXPECT_EQ(button->isWithinBounds(world(c.x, c.y)), c.plain) << c.x << "," << c.y;
        button->SetHitByBoundingBox(true);
        EXPECT_EQ(button->isWithinBounds(world(c.x, c.y)), c.boundingBox) << c.x << "," << c.y << " by box";
    }
    // Pressed, the box shrinks but the plain area does not.
    button->SetHitByBoundingBox(false);
    Frames(1);
    Down(world(50, 50));
    // Settled at 0.76 the box is 102 * 0.76 = 77.52 wide and ends at x 88.76, so 89.5 now falls
    // outside it. The plain area still ends at 90.
    Frames(20);
    EXPECT_TRUE(button->isWithinBounds(world(89.5f, 50)));
    button->SetHitByBoundingBox(true);
    EXPECT_FALSE(button->isWithinBounds(world(89.5f, 50)));
}

// The images are swapped by the touch itself, since no frame is stepped between the touches and
// the checks. The normal image is back at the lift, without waiting for the click.
TEST_F(ButtonTest, PressedImageShowsOnlyWhileGrabbed) {
    std::string pressed = Image("textures/gui/button_down.png", 100, 40);
    Button* button = Button::MakeButtonWithTextures(image, pressed, &delegate, "");
    screen->AddChild(button);
    button->SetPosition(a);
    Frames(1);
    ASSERT_NE(button->GetPressedImage(), nullptr);
    EXPECT_TRUE(button->GetNormalImage()->Visible());
    EXPECT_FALSE(button->GetPressedImage()->Visible());
    Down(a);
    EXPECT_FALSE(button->GetNormalImage()->Visible());
    EXPECT_TRUE(button->GetPressedImage()->Visible());
    Up(a);
    EXPECT_TRUE(button->GetNormalImage()->Visible());
    EXPECT_FALSE(button->GetPressedImage()->Visible());
}

TEST_F(ButtonTest, CreationVariantsTakeTheirImagesAndSize) {
    eng::Texture* texture = eng::Textures::Inst().Get(Image("textures/gui/icons.png", 256, 128));
    ASSERT_NE(texture, nullptr);
    eng::Frame* cell = eng::Frame::Create(texture, eng::Rect(128, 0, 128, 128));
    Button* fromFrame = Button::MakeButtonWithSpriteFrames(cell, nullptr, &delegate, "");
    EXPECT_FLOAT_EQ(fromFrame->GetWidth(), 128.0f);
    // The button's content is 2 larger than its 128 x 128 image in each direction, while GetWidth
    // reports the image alone. The same margin gives the 102 x 42 box of a 100 x 40 image.
    EXPECT_EQ(fromFrame->ContentSize(), eng::Size(130, 130));
    EXPECT_EQ(fromFrame->GetPressedImage(), nullptr);

    eng::Node* wide = eng::Node::Create();
    wide->SetContentSize(eng::Size(300, 60));
    wide->SetScale(0.5f);
    Button* fromNodes = Button::MakeButtonWithNodes(wide, nullptr, nullptr, "");
    EXPECT_EQ(fromNodes->GetNormalImage(), wide);
    EXPECT_EQ(wide->Parent(), fromNodes);
    EXPECT_FLOAT_EQ(fromNodes->GetWidth(), 150.0f);  // the image's bounding box
    EXPECT_FLOAT_EQ(fromNodes->GetHeight(), 30.0f);
    EXPECT_GT(fromNodes->GetId(), fromFrame->GetId());
    EXPECT_EQ(Button::GetExistingButtons().size(), 2u);
    EXPECT_EQ(fromNodes->GetState(), BUTTON_STATE_RELEASED);
    EXPECT_TRUE(fromNodes->IsRegistered());
    Frames(1);  // nobody took them: the frame-end release destroys both
    EXPECT_TRUE(Button::GetExistingButtons().empty());
}

// A missing file still yields a usable button object, so callers need no null check here. Its
// width is 0, and even a tap on its exact position is not heard.
TEST_F(ButtonTest, MissingImageIsReportedAndGivesAButtonWithNoArea) {
    Button* button = Button::MakeButtonWithTextures("textures/gui/none.png", "", &delegate, "");
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "No file textures/gui/none.png")) << log.All();
    screen->AddChild(button);
    button->SetPosition(a);
    EXPECT_FLOAT_EQ(button->GetWidth(), 0.0f);
    Frames(1);
    Down(a);
    Up(a);
    Frames(kFramesBeforeClick + 1);
    EXPECT_TRUE(delegate.heard.empty());
}

TEST_F(ButtonTest, ClickCallbackRunsBeforeTheDelegate) {
    Button* button = MakeButton(1, a);
    // The lambdas refer to this local, so the click has to be delivered before the test body ends;
    // the frames stepped below see to that.
    std::vector<std::string> order;
    button->SetClickCallback([&] { order.push_back("callback"); });
    delegate.onClick = [&](Button*) { order.push_back("delegate"); };
    Frames(1);
    Down(a);
    Up(a);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "delegate"}));
}

// Reports to a delegate are optional: with none set, the press, the animation and the callback
// must all still work.
TEST_F(ButtonTest, ButtonWithoutDelegateStillClicksItsCallback) {
    Button* button = Button::MakeButtonWithTextures(image, "", nullptr, "");
    screen->AddChild(button);
    button->SetPosition(a);
    int clicks = 0;
    button->SetClickCallback([&] { ++clicks; });
    Frames(1);
    Down(a);
    Up(a);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ClickHandlerMayRemoveTheButton) {
    MakeButton(1, a);
    MakeButton(2, b);
    // The parent holds the last reference by then, so this takes the button away during its own
    // click. It must leave the list of buttons and stop being the active one.
    delegate.onClick = [](Button* button) { button->RemoveFromParent(); };
    Frames(1);
    Down(a);
    Up(a);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(1), 1);
    EXPECT_EQ(Button::GetExistingButtons().size(), 1u);
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
    Frames(5);  // the runner drops the dead button's effect without touching the button
    Down(b);
    Up(b);
    Frames(kFramesBeforeClick + 1);
    EXPECT_EQ(delegate.Clicks(2), 1);
}

// Removes the held button first and another one later, checking after each that the class-wide
// state names only living buttons. The pointers of removed buttons must not be used again.
TEST_F(ButtonTest, ClassWideListsStayRightWhenButtonsDieInAnyOrder) {
    Button* one = MakeButton(1, a);
    Button* two = MakeButton(2, b);
    Button* three = MakeButton(3, eng::Vec2(400, 100));
    Frames(1);
    Down(b);
    ASSERT_EQ(Button::GetActiveButton(), two);
    two->RemoveFromParent();  // dies while grabbed
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
    std::vector<Button*> left = Button::GetExistingButtons();
    // Two buttons remain and their order in the list is not part of what is tested, so both lists
    // are sorted before they are compared.
    std::sort(left.begin(), left.end());
    std::vector<Button*> expected{one, three};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // The finger outlives its button. Lifting it must do no harm, and it makes the next Down a
    // fresh press.
    Up(b);
    Frames(20);
    one->RemoveFromParent();
    EXPECT_EQ(Button::GetExistingButtons(), std::vector<Button*>{three});
    Down(eng::Vec2(400, 100));
    EXPECT_EQ(three->GetState(), BUTTON_STATE_GRABBED);
}

TEST_F(ButtonTest, AutoReleaseDestroysOnlyButtonsWithoutParent) {
    Button* kept = MakeButton(1, a);
    Frames(1);
    Button* loose = Button::MakeButtonWithTextures(image, "", &delegate, "");
    Button* alsoLoose = Button::MakeButtonWithTextures(image, "", &delegate, "");
    ASSERT_EQ(Button::GetExistingButtons().size(), 3u);
    // Destroys the two buttons without a parent straight away, ahead of the frame end. Their
    // pointers are dead from here on.
    Button::checkButtonsForAutoRelease();
    EXPECT_EQ(Button::GetExistingButtons(), std::vector<Button*>{kept});
    (void)loose;
    (void)alsoLoose;
    Frames(2);  // the frame-end release must not release them a second time
    EXPECT_EQ(Button::GetExistingButtons(), std::vector<Button*>{kept});
    EXPECT_EQ(kept->GetState(), BUTTON_STATE_RELEASED);
}

TEST_F(ButtonTest, AutoReleaseLeavesAButtonHeldElsewhereAndSaysSo) {
    Button* held = Button::MakeButtonWithTextures(image, "", &delegate, "");
    // Stands for another owner. Without it the button, which has no parent, would be gone after
    // the next frame.
    held->Retain();
    Frames(1);  // its creation reference is gone; only the test holds it
    Button::checkButtonsForAutoRelease();
    EXPECT_EQ(Button::GetExistingButtons(), std::vector<Button*>{held});
    EXPECT_TRUE(log.Has(testsupport::Level::Warning, "held elsewhere")) << log.All();
    // The last reference goes here, and the destroyed button removes itself from the list without
    // another frame or check.
    held->Release();
    EXPECT_TRUE(Button::GetExistingButtons().empty());
}

TEST_F(ButtonTest, RegisterAllWithParentChoosesByParentAndVisibility) {
    Button* shown = MakeButton(1, a);
    Button* hidden = MakeButton(2, b);
    hidden->SetVisible(false);
    eng::Node* other = eng::Node::Create();
    scene->AddChild(other);
    Button* elsewhere = Button::MakeButtonWithTextures(image, "", &delegate, "");
    other->AddChild(elsewhere);

    // The first argument chooses between registering and unregistering, the second the parent
    // whose buttons are meant. With the last one true, hidden buttons are passed over; with false
    // they are included.
    Button::RegisterWithTouchDispatcherAllButtonsWithParent(false, screen, true);
    EXPECT_FALSE(shown->IsRegistered());
    EXPECT_TRUE(hidden->IsRegistered());
    EXPECT_TRUE(elsewhere->IsRegistered());
    Button::RegisterWithTouchDispatcherAllButtonsWithParent(false, screen, false);
    EXPECT_FALSE(hidden->IsRegistered());
    EXPECT_TRUE(elsewhere->IsRegistered());
    Button::RegisterWithTouchDispatcherAllButtonsWithParent(true, screen, false);
    EXPECT_TRUE(shown->IsRegistered());
    EXPECT_TRUE(hidden->IsRegistered());
}

// A label exists only while there is text: none before the first setText, and none again after an
// empty one.
TEST_F(ButtonTest, TextLabelsFollowTheTextAndTheEnabledColour) {
    Button* button = MakeButton(1, a);
    EXPECT_EQ(button->GetNormalLabel(), nullptr);
    button->setText("PLAY");
    ASSERT_NE(button->GetNormalLabel(), nullptr);
    EXPECT_EQ(button->GetNormalLabel()->Text(), "PLAY");
    // The colour moves away from white when the button is disabled and has to return to exactly
    // white when it is enabled.
    button->setEnabled(false, true);
    EXPECT_NE(button->GetNormalLabel()->Color(), (eng::Color3{255, 255, 255}));
    button->setEnabled(true, true);
    EXPECT_EQ(button->GetNormalLabel()->Color(), (eng::Color3{255, 255, 255}));
    button->setText("");
    EXPECT_EQ(button->GetNormalLabel(), nullptr);
    button->setOpactity(100);
    EXPECT_EQ(button->GetNormalImage()->Opacity(), 100);
}

}  // namespace
