/*
 * Checks how a screen layer follows touches and what entering and leaving it do to shared state. A
 * recording layer stands at both ends of a touch: its base class reports the finger it tracks, and
 * buttons on it report to it as their delegate. Effects, the list of existing buttons and the
 * texture and frame caches are shared by the whole process, so the later tests look there for what
 * a screen clears or leaves behind.
 */
#include "CommonClasses/Ferrox/TouchableLayerBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "CommonClasses/Ferrox/effects/NodeEffectButtonScale.h"
#include "eng/sprite.h"
#include "ferrox_fixture.h"

using ig_interface::Button;

namespace {

// A screen layer that records what its base tracking reports, and is a button delegate.
class RecordingLayer : public TouchableLayerBase, public ig_interface::IBtnDelegate {
public:
    struct Report {
        TouchType::Type phase;
        eng::Vec2 view;
    };
    // Called by the base for the tracked finger. The method below differs in the case of its first
    // letter and is the delegate's, called for touches of a button.
    void OnTouch(TouchType::Type phase, const eng::Vec2& view) override { reports.push_back({phase, view}); }
    void onTouch(Button*, const ig_interface::TouchEvent& event) override {
        buttonTouches.push_back(event.type);
    }
    void onClickAction(Button*) override { ++clicks; }

    std::vector<Report> reports;
    std::vector<int> buttonTouches;
    int clicks = 0;
};

class TouchableLayerBaseTest : public ferroxtest::SceneTest {
protected:
    // Puts the layer in the scene, then initialises and enters it by hand, in that order. No
    // earlier layer is left first, so calling this twice has a new screen enter beside the old
    // one.
    RecordingLayer* EnterLayer() {
        auto* layer = eng::MakeAtFrameEnd<RecordingLayer>();
        scene->AddChild(layer);
        layer->initLayer();
        layer->OnEnter();
        return layer;
    }
    // A 100 x 40 button on the layer, with the layer as its delegate.
    Button* AddButton(RecordingLayer* layer, const std::string& image, eng::Vec2 position) {
        // The image name also serves to look the texture up again, so buttons that are checked
        // apart need different names.
        Button* button = Button::MakeButtonWithTextures(Image(image, 100, 40), "", layer, "");
        layer->AddChild(button);
        button->SetPosition(position);
        return button;
    }
    static eng::Vec2 View(eng::Vec2 world) { return eng::Runtime::Inst().WorldToView(world); }
};

TEST_F(TouchableLayerBaseTest, FollowsTheFirstFingerInViewCoordinates) {
    RecordingLayer* layer = EnterLayer();
    EXPECT_TRUE(layer->TouchEnabled());
    Down(eng::Vec2(100, 600), 0);
    Down(eng::Vec2(500, 500), 1);  // a second finger is not followed
    Move(eng::Vec2(510, 510), 1);
    Move(eng::Vec2(110, 590), 0);
    Up(eng::Vec2(500, 500), 1);
    // Six touch events with two fingers boil down to two reports so far, the start and the move of
    // the first finger.
    ASSERT_EQ(layer->reports.size(), 2u);
    EXPECT_EQ(layer->reports[0].phase, TouchType::Began);
    // World y runs upwards and view y downwards: 600 becomes 40, which puts the top of the view at
    // 640.
    EXPECT_EQ(layer->reports[0].view, eng::Vec2(100, 40)) << "view space: origin top left, y down";
    EXPECT_EQ(layer->reports[1].phase, TouchType::Moved);
    EXPECT_EQ(layer->reports[1].view, View(eng::Vec2(110, 590)));
    Up(eng::Vec2(120, 580), 0);
    ASSERT_EQ(layer->reports.size(), 3u);
    EXPECT_EQ(layer->reports[2].phase, TouchType::Ended);
    EXPECT_FALSE(layer->IsTrackingTouch());

    Down(eng::Vec2(300, 300), 2);  // after the lift, the next finger is followed
    ASSERT_EQ(layer->reports.size(), 4u);
    EXPECT_EQ(layer->reports[3].view, View(eng::Vec2(300, 300)));
}

TEST_F(TouchableLayerBaseTest, CancelledFingerIsForgottenWithoutAReport) {
    RecordingLayer* layer = EnterLayer();
    Down(eng::Vec2(100, 100), 0);
    Touch(eng::TouchPhase::Cancelled, eng::Vec2(100, 100), 0);
    // The one report is the start; the cancel adds none but does free the layer to follow another
    // finger, even one with another id.
    EXPECT_EQ(layer->reports.size(), 1u);
    EXPECT_FALSE(layer->IsTrackingTouch());
    Down(eng::Vec2(200, 200), 1);
    ASSERT_EQ(layer->reports.size(), 2u);
    EXPECT_EQ(layer->reports[1].phase, TouchType::Began);
}

TEST_F(TouchableLayerBaseTest, TheSameTouchReachesTheButtonAndTheLayerBelowIt) {
    RecordingLayer* layer = EnterLayer();
    Button* button = AddButton(layer, "b.png", eng::Vec2(300, 300));
    Frames(1);
    Down(eng::Vec2(300, 300));
    EXPECT_EQ(button->GetState(), ig_interface::BUTTON_STATE_GRABBED);
    EXPECT_EQ(layer->buttonTouches, std::vector<int>{ig_interface::TouchEvent::kBegan});
    ASSERT_EQ(layer->reports.size(), 1u);
    // The button took hold of the touch and the layer got it too, so a press on a button does not
    // hide it from the layer.
    EXPECT_EQ(layer->reports[0].phase, TouchType::Began);
    Up(eng::Vec2(300, 300));
    EXPECT_EQ(layer->reports.size(), 2u);
    // The click comes after the button's animation and not at the lift, so some frames have to
    // pass before it can be counted.
    Frames(20);
    EXPECT_EQ(layer->clicks, 1);
}

TEST_F(TouchableLayerBaseTest, EnteringClearsEffectsWithoutFinishingThem) {
    RecordingLayer* old = EnterLayer();
    AddButton(old, "b.png", eng::Vec2(300, 300));
    Frames(1);
    Down(eng::Vec2(300, 300));
    Up(eng::Vec2(300, 300));
    Frames(2);
    // Makes sure that the animation is still under way; without a running effect the rest of the
    // test would prove nothing.
    ASSERT_GT(CEffectManager::Inst()->EffectCount(), 0u);

    // The next screen enters while the old button is still springing back.
    bool finished = false;
    // A second effect, whose callback tells finishing apart from being dropped. It hangs on the
    // old layer, so the new screen must clear effects that are not its own.
    auto* watch = new NodeEffectButtonScale(old, 1.0f, 1.0f, 10.0f);
    watch->SetOnFinished([&] { finished = true; });
    watch->SetLoopCount(1);
    CEffectManager::Inst()->addGameEffect(old, watch);
    EnterLayer();
    EXPECT_EQ(CEffectManager::Inst()->EffectCount(), 0u);
    EXPECT_FALSE(finished);
    // More than the 20 frames in which the click arrives in the test before, so a click that was
    // merely late would be noticed.
    Frames(30);
    EXPECT_EQ(old->clicks, 0) << "a click whose animation was discarded never arrives";
}

TEST_F(TouchableLayerBaseTest, LeavingRemovesChildrenUnregistersLooseButtonsAndDropsCaches) {
    RecordingLayer* layer = EnterLayer();
    AddButton(layer, "b.png", eng::Vec2(300, 300));
    // A button held outside any parent while clicking: leaving resets it and drops its click.
    Button* loose = AddButton(layer, "c.png", eng::Vec2(600, 300));
    // Holds a reference of the test's own, since taking the button off the layer would otherwise
    // let go of it. It is given back at the end of the test, as is the sprite's.
    loose->Retain();
    eng::Sprite* kept = eng::Sprite::Create(eng::Textures::Inst().Get(Image("kept.png", 8, 8)));
    kept->Retain();
    // From here on the frame in the cache is what keeps this texture in use, so emptying the frame
    // cache must come before unused textures are dropped.
    eng::Frames::Inst().Add("cell", eng::Frame::Create(eng::Textures::Inst().Get(Image("cell.png", 8, 8))));
    Frames(1);
    Down(eng::Vec2(600, 300));
    Up(eng::Vec2(600, 300));
    ASSERT_EQ(loose->GetState(), ig_interface::BUTTON_STATE_CLICKED);
    // Done in the middle of the click, so removing the layer's children no longer reaches this
    // button; leaving has to find it through the list of existing buttons.
    loose->RemoveFromParent();

    layer->OnLeave();
    EXPECT_TRUE(layer->Children().empty());
    EXPECT_FALSE(layer->TouchEnabled());
    // The loose button still exists, held by the test, but is no longer registered and is back in
    // its released state.
    EXPECT_EQ(Button::GetExistingButtons(), std::vector<Button*>{loose})
        << "the child button died with the layer";
    EXPECT_FALSE(loose->IsRegistered());
    EXPECT_EQ(loose->GetState(), ig_interface::BUTTON_STATE_RELEASED);
    EXPECT_EQ(Button::GetActiveButton(), nullptr);
    EXPECT_EQ(eng::Frames::Inst().Count(), 0u);
    EXPECT_EQ(eng::Textures::Inst().Find("cell.png"), nullptr) << "only the frame cache held it";
    EXPECT_EQ(eng::Textures::Inst().Find("b.png"), nullptr);
    EXPECT_NE(eng::Textures::Inst().Find("kept.png"), nullptr) << "a live sprite still shows it";
    // Gives a click that was still pending the time to arrive; it must have been dropped with the
    // reset.
    Frames(30);
    EXPECT_EQ(layer->clicks, 0);
    loose->Release();
    kept->Release();
}

}  // namespace
