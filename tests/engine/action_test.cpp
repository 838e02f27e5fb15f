/*
 * Runs actions and flipbooks on nodes of a live engine and checks what they have done after a
 * known number of frames. Nearly all the numbers rest on one timing rule: the frame that starts an
 * action reports 0, and later ones add 1/60 s each, so N frames give N - 1 steps. A test hands an
 * action to a node in the running scene, advances with Frames, then reads back the node, the
 * sprite or values captured by reference.
 */
#include "eng/action.h"

#include <gtest/gtest.h>

#include <cmath>

#include "eng/flipbook.h"
#include "eng/sprite.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using eng::Vec2;
using enginetest::EngineTest;

// Puts an empty node into the running scene before each test, because actions of a node outside
// the scene do not advance.
class ActionTest : public EngineTest {
protected:
    Node* node = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::Create();
        RunScene()->AddChild(node);
    }
};

// Records every fraction it is told.
class Probe : public eng::TimedAction {
public:
    Probe(float duration, std::vector<float>* seen) : TimedAction(duration), seen_(seen) {}
    void Update(float t) override { seen_->push_back(t); }

private:
    // Borrowed from the test, so the vector has to outlive the action that writes to it.
    std::vector<float>* seen_;
};

TEST_F(ActionTest, FirstStepReportsZeroThenElapsedOverDurationClampedToOne) {
    std::vector<float> seen;
    auto* probe = eng::MakeAtFrameEnd<Probe>(0.05f, &seen);
    node->RunAction(probe);
    Frames(5);
    // The fifth frame must add nothing, as a finished action is no longer updated. The fractions
    // are 0, 1/3, 2/3 and 1.
    ASSERT_EQ(seen.size(), 4u);  // done on the fourth frame: 3 steps of 1/60 reach 0.05
    EXPECT_FLOAT_EQ(seen[0], 0.0f);
    EXPECT_NEAR(seen[1], (1.0f / 60) / 0.05f, 1e-6);
    EXPECT_NEAR(seen[2], (2.0f / 60) / 0.05f, 1e-6);
    EXPECT_FLOAT_EQ(seen[3], 1.0f);
    EXPECT_EQ(node->RunningActionCount(), 0);
}

// One step of 1/60 s (about 0.0167) already exceeds 0.01 s, but the starting frame adds no time,
// so the call has to wait for the second frame. The three further frames show that it is not
// repeated.
TEST_F(ActionTest, ATenMillisecondCallFinishesOnTheSecondFrame) {
    int calls = 0;
    auto* seq =
        eng::Sequence::Create({eng::Delay::Create(0.01f), eng::CallNode::Create([&](Node*) { ++calls; })});
    node->RunAction(seq);
    Frames(1);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, AOneAndAHalfSecondDelayEndsOnTheFirstFrameAt1_5Seconds) {
    // The engine's own frame number is stored, which equals the frames counted here only while
    // nothing has run before Frames(100).
    int frameOfCall = 0;
    node->RunAction(eng::Sequence::Create({eng::Delay::Create(1.5f), eng::CallNode::Create([&](Node*) {
                                               frameOfCall =
                                                   static_cast<int>(eng::Runtime::Inst().FrameNumber());
                                           })}));
    Frames(100);
    // Frame 1 reports 0; frames 2..91 add 90 steps of 1/60 s = 1.5 s.
    EXPECT_EQ(frameOfCall, 91);
}

TEST_F(ActionTest, SequenceOfMoveThenCallNodeCallsWithTheNodeAtTheEndPosition) {
    Node* calledWith = nullptr;
    Vec2 positionAtCall;
    node->SetPosition(0, 0);
    node->RunAction(
        eng::Sequence::Create({eng::MoveTo::Create(0.5f, {30, 60}), eng::CallNode::Create([&](Node* n) {
                                   calledWith = n;
                                   positionAtCall = n->Position();
                               })}));
    // Half of the 0.5 s move, so half of (30, 60) is expected: (15, 30).
    Frames(16);  // 15 steps after the first: 0.25 s
    EXPECT_EQ(calledWith, nullptr);
    EXPECT_NEAR(node->Position().x, 15.0f, 1e-3);
    EXPECT_NEAR(node->Position().y, 30.0f, 1e-3);
    Frames(15);  // 0.5 s
    EXPECT_EQ(calledWith, node);
    // Compared exactly: the move must have been set to its very end before the next part of the
    // sequence runs, not to a rounded value close to it.
    EXPECT_EQ(positionAtCall, Vec2(30, 60));
}

TEST_F(ActionTest, ASequenceStepJumpingOverAShortPartStillRunsIt) {
    std::vector<float> first, second;
    node->RunAction(eng::Sequence::Create(
        {eng::MakeAtFrameEnd<Probe>(0.001f, &first), eng::MakeAtFrameEnd<Probe>(1.0f, &second)}));
    // The second frame goes from 0 to about 0.0167 s, past the whole 0.001 s of the first part.
    // That part must still be told 1, and the second gets the rest, about 0.0157 of its 1 s.
    Frames(2);
    ASSERT_FALSE(first.empty());
    EXPECT_FLOAT_EQ(first.back(), 1.0f);
    ASSERT_FALSE(second.empty());
    EXPECT_GT(second.back(), 0.0f);
}

struct EaseCase {
    float t;
    float expoOut;
    float rateOut;  // rate 1.5
};

TEST_F(ActionTest, EaseCurvesAtAFewPoints) {
    const EaseCase cases[] = {
        {0.0f, 0.0f, 0.0f},
        {0.1f, 0.5f, std::pow(0.1f, 1.0f / 1.5f)},
        {0.5f, 1.0f - 1.0f / 32.0f, std::pow(0.5f, 1.0f / 1.5f)},
        {1.0f, 1.0f, 1.0f},
    };
    // Ease is called directly and no frame runs; the delays only give the easings something to
    // wrap.
    auto* expo = eng::EaseExpoOut::Create(eng::Delay::Create(1));
    auto* rate = eng::EaseOutRate::Create(eng::Delay::Create(1), 1.5f);
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(expo->Ease(c.t), c.expoOut, 1e-6) << "expo out at " << c.t;
        EXPECT_NEAR(rate->Ease(c.t), c.rateOut, 1e-6) << "rate out at " << c.t;
    }
}

TEST_F(ActionTest, EasedMoveReachesItsEndAndIsAheadOfLinearOnTheWay) {
    Node* linear = Node::Create();
    node->Parent()->AddChild(linear);
    node->RunAction(eng::EaseExpoOut::Create(eng::MoveTo::Create(1.0f, {100, 0})));
    linear->RunAction(eng::MoveTo::Create(1.0f, {100, 0}));
    // Twelve steps of a 1 s move: the linear node is at 20, the eased one at 100 * (1 - 2^-2) =
    // 75. The next 60 frames bring both past the end.
    Frames(13);  // 0.2 s
    EXPECT_NEAR(linear->Position().x, 20.0f, 1e-3);
    EXPECT_NEAR(node->Position().x, 100.0f * (1.0f - std::pow(2.0f, -2.0f)), 1e-2);
    Frames(60);
    EXPECT_EQ(node->Position(), Vec2(100, 0));
}

TEST_F(ActionTest, FadeToGoesFromTheCurrentOpacity) {
    node->SetOpacity(200);
    node->RunAction(eng::FadeTo::Create(0.5f, 0));
    Frames(16);  // half way
    EXPECT_EQ(node->Opacity(), 100);
    Frames(15);
    EXPECT_EQ(node->Opacity(), 0);
}

TEST_F(ActionTest, PausedNodesAndNodesOutsideTheSceneDoNotAdvance) {
    node->RunAction(eng::MoveTo::Create(1.0f, {60, 0}));
    Frames(2);
    // Taken after a step has moved the node, so that a pause which reset the action would show as
    // well as one which let it run on.
    float x = node->Position().x;
    node->Pause();
    Frames(10);
    EXPECT_EQ(node->Position().x, x);
    node->Resume();
    Frames(1);
    EXPECT_GT(node->Position().x, x);

    Node* loose = Node::Create();
    // No parent holds this node, so the test needs its own reference to keep it alive through the
    // frames, given back at the end.
    loose->Retain();
    loose->RunAction(eng::MoveTo::Create(0.1f, {10, 0}));
    Frames(20);
    EXPECT_EQ(loose->Position(), Vec2(0, 0));
    // The action is still waiting, although 20 frames would have been ample for its 0.1 s.
    EXPECT_EQ(loose->RunningActionCount(), 1);
    loose->Release();
}

TEST_F(ActionTest, ANodeDestroyedBeforeTheTimeIsUpNeverCalls) {
    int calls = 0;
    node->RunAction(
        eng::Sequence::Create({eng::Delay::Create(0.1f), eng::CallNode::Create([&](Node*) { ++calls; })}));
    Frames(2);
    node->RemoveFromParent();  // the last reference: destroyed
    // Checked before another frame runs: the removal itself has to drop the action, not a later
    // update that finds the node gone.
    EXPECT_EQ(eng::Runtime::Inst().RunningActionCount(), 0);
    Frames(20);
    EXPECT_EQ(calls, 0);
}

// Both calls take no time and could run in the same step, so the sequence must notice between them
// that it was stopped. The checks go through the runtime and not through node, which may no longer
// exist.
TEST_F(ActionTest, ACallbackMayRemoveItsOwnNodeAndTheSequenceStopsThere) {
    int after = 0;
    node->RunAction(eng::Sequence::Create({eng::CallNode::Create([](Node* n) { n->RemoveFromParent(true); }),
                                           eng::CallNode::Create([&](Node*) { ++after; })}));
    Frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(eng::Runtime::Inst().RunningActionCount(), 0);
}

TEST_F(ActionTest, StopByTagAndFindByTag) {
    auto* move = eng::MoveTo::Create(1.0f, {100, 0});
    move->SetTag(7);
    node->RunAction(move);
    // Untagged, so it must survive the stop by tag and account for the one action left.
    node->RunAction(eng::Delay::Create(1.0f));
    EXPECT_EQ(node->ActionByTag(7), move);
    node->StopActionByTag(7);
    EXPECT_EQ(node->ActionByTag(7), nullptr);
    EXPECT_EQ(node->RunningActionCount(), 1);
    Frames(5);
    // Stopped before its first frame, the move never touches the position.
    EXPECT_EQ(node->Position(), Vec2(0, 0));
}

TEST_F(ActionTest, AnActionRunTwiceIsRefused) {
    auto* move = eng::MoveTo::Create(1.0f, {100, 0});
    node->RunAction(move);
    Node* other = Node::Create();
    // The second node is in the scene too, so only the action's being in use can be the reason for
    // the refusal.
    node->Parent()->AddChild(other);
    other->RunAction(move);
    EXPECT_EQ(other->RunningActionCount(), 0);
    EXPECT_TRUE(LogContains("already runs"));
}

// --- frame animation ---

class FlipbookTest : public EngineTest {
protected:
    // Cuts four 16x16 pictures side by side from the top row, at x = 0, 16, 32 and 48, and a wider
    // one from the row below as the sprite's own frame.
    void SetUp() override {
        EngineTest::SetUp();
        eng::Texture* sheet = eng::Textures::Inst().Get("sheet.png");
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < 4; ++i)
            frames.push_back(eng::Frame::Create(sheet, eng::Rect(16.0f * i, 0, 16, 16)));
        own = eng::Frame::Create(sheet, eng::Rect(0, 16, 32, 16));
        keep.assign(frames.begin(), frames.end());
        keep.emplace_back(own);
        sprite = eng::Sprite::Create(own);
        RunScene()->AddChild(sprite);
    }
    // Which of `frames` the sprite shows, -1 for its own, -2 for any other.
    int Shown() const {
        // Frames are told apart by pointer, not by their rectangle, so the fixture's frames must
        // stay the same objects throughout a test.
        if (sprite->GetFrame() == own) return -1;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (sprite->GetFrame() == frames[i]) return static_cast<int>(i);
        return -2;
    }
    // Plain pointers that own nothing; the references in keep make them valid. The position here
    // is the number Shown returns.
    std::vector<eng::Frame*> frames;
    std::vector<eng::Held<eng::Frame>> keep;  // alive between the flipbooks of a table
    eng::Frame* own = nullptr;
    eng::Sprite* sprite = nullptr;
};

// 0.1 s a frame is six frames of the game: each picture shows for six of them, through
// the loops, and the last stays when the run is over (or the sprite's own comes back).
TEST_F(FlipbookTest, EachFrameShowsForItsTimeThroughTheLoops) {
    struct Case {
        const char* what;
        int loops;
        bool restores;
        std::vector<int> shown;  // after each game frame, the first one starting the action
    };
    // Entry i is the state after i steps, so picture i / 6 is due: entry 6 is at 0.1 s and shows
    // 1. The 0.4 s are over at entry 24, and the last two entries show what remains after the run.
    const std::vector<int> once{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    // Drops the two entries after the end, since at entry 24 a second round starts again with
    // picture 0. The end is then at entry 48, or 0.8 s.
    std::vector<int> twice(once.begin(), once.begin() + 24);  // the first round, then once more
    for (int value : once) twice.push_back(value);
    std::vector<int> restored = once;
    restored[24] = restored[25] = -1;
    const Case cases[] = {
        {"once", 1, false, once},
        {"twice over", 2, false, twice},
        {"giving the sprite its own frame back", 1, true, restored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may leave picture 3 on the sprite, and a restoring run needs the own
        // frame in place at its start to give it back.
        sprite->SetFrame(own);
        eng::Flipbook* book = eng::Flipbook::Create(frames, 0.1f, c.loops);
        book->SetRestoresFrame(c.restores);
        eng::PlayFlipbook* play = eng::PlayFlipbook::Create(book);
        EXPECT_FLOAT_EQ(play->Duration(), 0.4f * c.loops);
        sprite->RunAction(play);
        std::vector<int> shown;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            Frames(1);
            shown.push_back(Shown());
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(sprite->RunningActionCount(), 0) << "done with the last frame's time";
    }
}

TEST_F(FlipbookTest, ALongFrameSkipsPicturesAndAStoppedRunKeepsWhatItShowed) {
    eng::PlayFlipbook* play = eng::PlayFlipbook::Create(eng::Flipbook::Create(frames, 0.1f));
    sprite->RunAction(play);
    Frames(1);
    // One step of 0.25 s at 0.1 s a picture lands at 2.5, so index 2; picture 1 is never shown.
    eng::Runtime::Inst().RunFrame(0.25f);  // straight into the third picture
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(play->ShownIndex(), 2);
    sprite->StopAllActions();
    // Long enough for the rest of the 0.4 s, had the run not been stopped.
    Frames(30);
    EXPECT_EQ(Shown(), 2);
}

TEST_F(FlipbookTest, NothingToShowOnANodeThatIsNoSpriteOrWithoutFrames) {
    eng::Node* plain = eng::Node::Create();
    sprite->AddChild(plain);
    // Held by the test, so that ShownIndex can still be read after the node has finished with the
    // action.
    eng::Held<eng::PlayFlipbook> onPlain(eng::PlayFlipbook::Create(eng::Flipbook::Create(frames, 0.1f)));
    plain->RunAction(onPlain.get());
    // The complaint comes once, from RunAction, before any frame has run.
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines.back().find("only be shown on a sprite"), std::string::npos);
    Frames(30);
    EXPECT_EQ(plain->RunningActionCount(), 0) << "its time passes all the same";
    EXPECT_EQ(onPlain->ShownIndex(), -1);

    // A list with nothing but a null counts as empty. Had the null taken its 0.1 s in each of
    // three loops, the action would still be running after two frames.
    sprite->RunAction(eng::PlayFlipbook::Create(eng::Flipbook::Create({nullptr}, 0.1f, 3)));
    Frames(2);
    EXPECT_EQ(Shown(), -1);
    EXPECT_EQ(sprite->RunningActionCount(), 0) << "no frames take no time";
}

}  // namespace
