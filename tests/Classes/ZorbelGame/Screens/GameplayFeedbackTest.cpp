// The gameplay screen answers the player: presses as quick as a player makes them each
// count, every tap on the board gets an answer that shows with the sound off, the
// selected gem keeps its colour, a gliding gem is drawn at the depth of where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "eng/audio.h"
#include "eng/backend.h"
#include "eng/render.h"
#include "eng/runtime.h"
#include "gameplay_helpers.h"

namespace {

using gameplaytest::GemAt;
using screenstest::GameplayScreenTest;

// Where a node comes in its parent's drawing order (children are drawn in list order).
int DrawIndex(const eng::Node* node) {
    const auto& siblings = node->Parent()->Children();
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
}

// The quads of the last frame in the order the draw pass issued them, by their centres:
// what the frame really drew, which the draw pass takes from a cached list of the
// tree's drawing order rather than from the tree.
class QuadOrder : public eng::Renderer {
public:
    void BeginFrame(const eng::View&) override { centres_.clear(); }
    void DrawQuads(const eng::Quad* quads, int count) override {
        for (int i = 0; i < count; ++i) centres_.push_back(Middle(quads[i].corners[0], quads[i].corners[2]));
    }
    void DrawLineLoop(const eng::Vec2*, int) override {}
    void DrawTriangleFan(const eng::Vec2*, int) override {}
    void EndFrame() override {}
    bool LoadPixels(eng::Texture&) override { return true; }
    void FreePixels(eng::Texture&) override {}
    eng::Program* MakeProgram(int) override { return nullptr; }
    bool Screenshot(const std::string&) override { return false; }

    // Where the sprite's quad came in the last frame, or -1 when it was not drawn.
    int IndexOf(const eng::Sprite* sprite) const {
        const eng::Size size = sprite->ContentSize();
        const eng::Vec2 centre = sprite->WorldTransform().Apply({size.width * 0.5f, size.height * 0.5f});
        for (size_t i = 0; i < centres_.size(); ++i)
            if (std::fabs(centres_[i].x - centre.x) < 1e-3f && std::fabs(centres_[i].y - centre.y) < 1e-3f)
                return static_cast<int>(i);
        return -1;
    }

private:
    static eng::Vec2 Middle(eng::Vec2 a, eng::Vec2 b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
    std::vector<eng::Vec2> centres_;
};

// Attaches a QuadOrder to the runtime's frames for its life; the test's sound device
// stays the one in use.
class DrawnOrder : public eng::Backend {
public:
    DrawnOrder() : sound_(eng::Audio::Inst().Device()) { eng::Runtime::Inst().Start(*this); }
    ~DrawnOrder() override {
        eng::Runtime::Inst().Finish();
        eng::Audio::Inst().SetDevice(sound_);
    }
    bool NextFrame(eng::Runtime&, float&) override { return false; }  // the test runs the frames
    void PollInput(eng::Runtime&) override {}
    eng::Renderer* GetRenderer() override { return &quads; }
    eng::AudioDevice* GetAudio() override { return sound_; }
    QuadOrder quads;

private:
    eng::AudioDevice* sound_;
};

// Whether two boxes share space (touching faces do not).
bool Meet(const WorldBox& a, const WorldBox& b) {
    return a.rect.MinX() < b.rect.MaxX() && b.rect.MinX() < a.rect.MaxX() && a.rect.MinY() < b.rect.MaxY() &&
           b.rect.MinY() < a.rect.MaxY() && a.bottom < b.top && b.bottom < a.top;
}

class FeedbackTest : public GameplayScreenTest {
protected:
    // One gem on an empty 4 x 4 board, a corner away from its target.
    static MemoryManagement::shared_ptr<LevelInfo> LoneGem() {
        auto level = gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}}, {{3, 3, {1}}});
        level->levelIndex = 0;
        level->fileName = "level1.lvl";
        return level;
    }
    // A finger down on the button, one frame, up: a tap as a player makes it.
    void TapButton(int tag) {
        ig_interface::Button* button = ButtonWithTag(Game(), tag);
        ASSERT_NE(button, nullptr) << tag;
        Tap(WorldOf(button));
    }
};

TEST_F(FeedbackTest, SixUndoTapsATenthOfASecondApartTakeSixMovesBack) {
    Open(LoneGem());
    // Six moves of the one gem round the floor, none onto its target.
    const IntPoint path[] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}};
    IntPoint at{0, 0};
    for (const IntPoint& next : path) {
        TapGem(at.x, at.y, 0);
        TapFloor(next.x, next.y);
        at = next;
    }
    ASSERT_EQ(Game()->GetMoveCount(), 6);
    trace.clear();
    for (int tap = 1; tap <= 6; ++tap) {
        TapButton(ZorbelGameplayLayer::kUndoTag);  // two frames
        EXPECT_EQ(Game()->GetMoveCount(), 6 - tap) << "tap " << tap << " took its move back at once";
        Frames(4);  // 0.1 s from one tap to the next
    }
    EXPECT_EQ(TraceOf("undo").size(), 6u);
    EXPECT_NE(gameplaytest::GemAt(*Play(), 0, 0, 0), nullptr) << "the gem is back where it started";
}

TEST_F(FeedbackTest, FiveTurnTapsThreeFramesApartTurnFiveQuarterTurns) {
    Open(Shipped(2));
    const int turnTags[] = {ZorbelGameplayLayer::kTurnUpTag, ZorbelGameplayLayer::kTurnDownTag};
    for (int tag : turnTags) {
        SCOPED_TRACE(tag);
        const int step = tag == ZorbelGameplayLayer::kTurnUpTag ? 1 : 3;
        const int before = Play()->GetRotateIndex();
        for (int tap = 1; tap <= 5; ++tap) {
            TapButton(tag);  // two frames
            EXPECT_EQ(Play()->GetRotateIndex(), (before + step * tap) % 4) << "tap " << tap;
            EXPECT_EQ(Target()->GetRotateIndex(), Play()->GetRotateIndex());
            Frames(1);  // three frames from one tap to the next
        }
    }
}

TEST_F(FeedbackTest, RestartActsAsTheFingerLifts) {
    Open(LoneGem());
    TapGem(0, 0, 0);
    TapFloor(1, 0);
    ASSERT_EQ(Game()->GetMoveCount(), 1);
    ig_interface::Button* restart = ButtonWithTag(Game(), ZorbelGameplayLayer::kRestartTag);
    ASSERT_NE(restart, nullptr);
    eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Began, 0, ToView(WorldOf(restart)));
    Frames(1);
    EXPECT_EQ(Game()->GetMoveCount(), 1) << "not while the finger is down";
    eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Ended, 0, ToView(WorldOf(restart)));
    Frames(1);
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    EXPECT_NE(gameplaytest::GemAt(*Play(), 0, 0, 0), nullptr);
}

// A gem with nothing selected that another stands on: it shakes, the gem on top of its
// column is marked, and the refusal's sound plays.
TEST_F(FeedbackTest, ATapOnABuriedGemShakesItAndMarksTheGemOnTop) {
    // A column of three at (1, 1): pink, green, blue on top.
    Open(gameplaytest::MakeLevel(3, 4, {{1, 1, {1, 2, 3}}}, {{2, 2, {1, 2, 3}}}));
    BoxIsometric* green = GemAt(*Play(), 1, 1, 1);
    BoxIsometric* blue = GemAt(*Play(), 1, 1, 2);
    ASSERT_NE(green, nullptr);
    audio.Clear();
    Tap(gameplaytest::FaceMaxXCentre(*green));
    EXPECT_EQ(Play()->GetSelectedBox(), nullptr);
    ASSERT_EQ(Requests("effect").size(), 1u);
    EXPECT_TRUE(Requests("effect")[0].ends_with("/sound/denied.ogg")) << Requests("effect")[0];
    ASSERT_EQ(TraceOf("buried").size(), 1u);
    float widest = 0.0f;
    int brightest = 0;
    for (int frame = 0; frame < 20; ++frame) {
        widest = std::max(widest, std::fabs(green->GetSpriteOffset().x));
        brightest = std::max<int>(brightest, blue->GetGlow());
        Frames(1);
    }
    EXPECT_GE(widest, 8.0f) << "the buried gem shakes";
    EXPECT_GT(brightest, 200) << "the gem on top glows";
    ASSERT_NE(blue->GetGlowSprite(), nullptr);
    EXPECT_EQ(blue->GetGlowSprite()->Color(), TextureHelper::Inst()->GetGemColour(3)) << "in its own colour";
    Frames(30);
    EXPECT_EQ(blue->GetGlow(), 0) << "and only for a moment";
    EXPECT_EQ(green->GetSpriteOffset().x, 0.0f);
}

// A refusal reads with the sound off on every board side: the gem swings at least 8
// units either way and flashes red.
TEST_F(FeedbackTest, ARefusalShakesFarAndFlashesRedOnEveryBoardSide) {
    for (int side = 4; side <= 10; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        // A full column of two at (0, 0) and a lone gem at the far corner: the lone gem
        // onto the full column is refused (the layer limit).
        Open(gameplaytest::MakeLevel(2, side, {{0, 0, {1, 2}}, {side - 1, side - 1, {3}}},
                                     {{1, 0, {1, 2}}, {0, side - 1, {3}}}));
        TapGem(side - 1, side - 1, 0);
        BoxIsometric* lone = Play()->GetSelectedBox();
        ASSERT_NE(lone, nullptr);
        Frames(8);
        TapGem(0, 0, 1);
        ASSERT_EQ(TraceOf("denied").size(), static_cast<size_t>(side - 3));
        float widest = 0.0f;
        int reddest = 255;
        for (int frame = 0; frame < 24; ++frame) {
            widest = std::max(widest, std::fabs(lone->GetSpriteOffset().x));
            reddest = std::min<int>(reddest, lone->GetSprite()->Color().g);
            Frames(1);
        }
        EXPECT_GE(widest, 8.0f);
        EXPECT_LE(widest, Play()->GetCellSize() * 0.5f) << "it stays over its own cell";
        EXPECT_LT(reddest, 120) << "red for a moment, below the selection's tint";
        EXPECT_EQ(lone->GetSprite()->Color(), (eng::Color3{255, 150, 150}))
            << "then the selection's tint again";
    }
}

// The selected gem keeps the tint that says "selected", and shows its own colour round
// it: a yellow beside an orange one is still told apart by colour.
TEST_F(FeedbackTest, TheSelectedGemShowsItsOwnColourRoundItAndRisesHigh) {
    Open(gameplaytest::MakeLevel(2, 4, {{1, 1, {4}}, {2, 1, {5}}}, {{3, 3, {4}}, {0, 3, {5}}}));
    BoxIsometric* yellow = GemAt(*Play(), 1, 1, 0);
    BoxIsometric* orange = GemAt(*Play(), 2, 1, 0);
    TapGem(1, 1, 0);
    Frames(10);
    EXPECT_EQ(yellow->GetSprite()->Color(), (eng::Color3{255, 150, 150}));
    ASSERT_NE(yellow->GetGlowSprite(), nullptr);
    EXPECT_TRUE(yellow->GetGlowSprite()->Visible());
    EXPECT_EQ(yellow->GetGlowSprite()->Color(), TextureHelper::Inst()->GetGemColour(4));
    EXPECT_NE(yellow->GetGlowSprite()->Color(), TextureHelper::Inst()->GetGemColour(5));
    EXPECT_LT(yellow->GetGlowSprite()->Z(), 0) << "behind the gem's picture, part of its own sprite";
    EXPECT_EQ(orange->GetGlowSprite(), nullptr);
    EXPECT_GE(yellow->GetSpriteOffset().y, 12.0f) << "lifted well clear on a board of four";
    TapGem(1, 1, 0);
    EXPECT_FALSE(yellow->GetGlowSprite()->Visible()) << "let go: no glow";
}

// On level 20 as it first shipped (its board of tall columns in the middle is kept with
// the level tool's tests) the top gem of (7, 7) goes to (3, 4), across the columns at
// (5, 5) and (4, 4). All the way it is its own sprite drawn among the gems, never meets
// another gem in space (it flies over what it crosses), is drawn after every gem behind
// or below it and before every gem in front (in the tree's order and in what each frame
// draws), and lands without changing places with any.
TEST_F(FeedbackTest, AGlidingGemIsDrawnAtTheDepthOfWhereItIs) {
    Open(gameplaytest::FirstShippedLevel(19));
    DrawnOrder drawn;
    const int fromLayer = Play()->TopBoxAt({7, 7})->GetZLayer();
    ASSERT_GE(fromLayer, 0);
    ASSERT_GE(Play()->TopBoxAt({5, 5})->GetZLayer(), fromLayer) << "the stack on the way is as high";
    TapGem(7, 7, fromLayer);
    TapFloor(3, 4);
    BoxIsometric* flyer = GemAt(*Play(), 3, 4, 0);
    ASSERT_NE(flyer, nullptr);
    ASSERT_GE(flyer->View().flightTime, 0.0f);
    const size_t gems = Play()->GetAllGems().size();
    std::vector<std::pair<const BoxIsometric*, bool>> lastOrder;  // drawn before the flyer?
    int frames = 0;
    while (flyer->View().flightTime >= 0.0f && frames < 40) {
        ++frames;
        ASSERT_TRUE(flyer->GetSprite()->Visible());
        EXPECT_LE(flyer->GetSprite()->Z(), static_cast<int>(gems)) << "among the gems, not over them all";
        const float t = flyer->View().flightTime / BoardMotion::kFlightSeconds;
        const WorldBox at = BoardMotion::FlightBox(flyer->View(), flyer->Extent(), t);
        const int flyerDrawn = drawn.quads.IndexOf(flyer->GetSprite());
        ASSERT_GE(flyerDrawn, 0) << "the frame drew it";
        lastOrder.clear();
        for (BoxIsometric* gem : Play()->GetAllGems()) {
            if (gem == flyer) continue;
            EXPECT_FALSE(Meet(at, gem->Extent())) << "through (" << gem->GetGridPosition().x << ","
                                                  << gem->GetGridPosition().y << ") at t " << t;
            if (!ProjectionsOverlap(at, gem->Extent())) continue;
            bool meet = false;
            const bool behind = LiesBehind(at, gem->Extent(), meet);
            EXPECT_EQ(DrawIndex(gem->GetSprite()) < DrawIndex(flyer->GetSprite()), behind)
                << "(" << gem->GetGridPosition().x << "," << gem->GetGridPosition().y << ","
                << gem->GetZLayer() << ") at t " << t;
            const int gemDrawn = drawn.quads.IndexOf(gem->GetSprite());
            ASSERT_GE(gemDrawn, 0);
            EXPECT_EQ(gemDrawn < flyerDrawn, behind)
                << "drawn by the frame: (" << gem->GetGridPosition().x << "," << gem->GetGridPosition().y
                << "," << gem->GetZLayer() << ") at t " << t;
            lastOrder.emplace_back(gem, DrawIndex(gem->GetSprite()) < DrawIndex(flyer->GetSprite()));
        }
        Frames(1);
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(flyer->View().flightTime, 0.0f) << "landed";
    ASSERT_FALSE(lastOrder.empty());
    for (const auto& [gem, before] : lastOrder)
        EXPECT_EQ(DrawIndex(gem->GetSprite()) < DrawIndex(flyer->GetSprite()), before)
            << "(" << gem->GetGridPosition().x << "," << gem->GetGridPosition().y
            << ") changed places at landing";
    gameplaytest::ExpectConsistentDrawingOrder(*Play());
}

}  // namespace
