// The gameplay screen in motion: a moved gem's flight, a turn, the lifted selection,
// the shake of a refusal, the held target preview, the win wave and the panel's
// entrance; and that none of it changes the grid, the events or the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Screens/HintMarks.h"
#include "gameplay_helpers.h"

namespace {

using gameplaytest::ExpectConsistentDrawingOrder;
using gameplaytest::GemAt;
using screenstest::GameplayScreenTest;

constexpr int kFlightFrames = 15;  // 0.25 s
constexpr int kLiftFrames = 6;     // 0.1 s
constexpr int kShakeFrames = 18;   // 0.3 s

class MotionTest : public GameplayScreenTest {
protected:
    void TearDown() override {
        BoardMotion::SetAllowed(true);
        EventLocator::Inst()->UnregisterAllCallbacks(this);
        GameplayScreenTest::TearDown();
    }

    // Four cells a side, two layers: pink alone at (0, 0), a full column of green under
    // blue at (1, 0), yellow at (3, 3). The target differs, so no move here wins.
    static MemoryManagement::shared_ptr<LevelInfo> Small() {
        return gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}, {1, 0, {2, 3}}, {3, 3, {4}}},
                                       {{2, 2, {1}}, {1, 0, {2, 3}}, {3, 0, {4}}});
    }

    // Where a gem is drawn.
    static eng::Vec2 Shown(const BoxIsometric& gem) { return gem.GetSprite()->Position(); }
    static bool Flying(const BoxIsometric& gem) { return gem.View().flightTime >= 0.0f; }

    // Every gem of the play board drawn where its box is (or lifted, if selected), with
    // its own sprite, in the depth sort's order.
    void ExpectAtRest(const BoxController& board) {
        for (BoxIsometric* gem : board.GetAllGems()) {
            ASSERT_NE(gem->GetSprite(), nullptr);
            EXPECT_FALSE(Flying(*gem)) << "still flying";
            EXPECT_TRUE(gem->GetSprite()->Visible());
            EXPECT_EQ(gem->GetSpriteOffset().x, 0.0f);
            if (gem != board.GetSelectedBox()) {
                EXPECT_EQ(gem->GetSpriteOffset().y, 0.0f);
            }
        }
        EXPECT_FALSE(board.GetMotion().IsTurning());
        ExpectConsistentDrawingOrder(board);
    }

    // A clean screen for the next case of a table.
    void Fresh() {
        TearDown();
        trace.clear();
        hostCalls.clear();
        SetUp();
    }

    static void Down(eng::Vec2 world) {
        eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Began, 0, ToView(world));
    }
    static void Up(eng::Vec2 world) {
        eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Ended, 0, ToView(world));
    }

    eng::Vec2 TurnButton() { return WorldOf(ButtonWithTag(Game(), ZorbelGameplayLayer::kTurnUpTag)); }
};

TEST_F(MotionTest, AMovedGemLiftsGlidesAndSettlesOnItsCell) {
    Open(Small());
    TapGem(0, 0, 0);
    Frames(kLiftFrames);
    BoxIsometric* gem = GemAt(*Play(), 0, 0, 0);
    const eng::Vec2 start = Shown(*gem);

    // Over the full column at (1, 0).
    TapFloor(2, 0);
    // The box is on its new cell at the tap; only the picture is on its way.
    ASSERT_EQ(GemAt(*Play(), 2, 0, 0), gem);
    ASSERT_EQ(TraceOf("move").size(), 1u);
    ASSERT_TRUE(Flying(*gem));
    EXPECT_TRUE(gem->GetSprite()->Visible());

    // Halfway the gem is between its cells and above the straight line between them.
    Frames(kFlightFrames / 2 - 1);
    const eng::Vec2 end = gem->GetSpriteHome();
    const eng::Vec2 middle = Shown(*gem);
    EXPECT_GT(std::fabs(middle.x - start.x), 5.0f);
    EXPECT_GT(std::fabs(middle.x - end.x), 5.0f);
    EXPECT_LT((middle.x - start.x) * (middle.x - end.x), 0.0f) << "between the two cells";
    const float along = (middle.x - start.x) / (end.x - start.x);
    EXPECT_GT(middle.y, start.y + (end.y - start.y) * along + 5.0f) << "lifted on its way";

    Frames(kFlightFrames);
    EXPECT_EQ(Shown(*gem), gem->GetSpriteHome());
    ExpectAtRest(*Play());
}

TEST_F(MotionTest, ATapDuringAFlightActsAtOnceAndLandsTheFlight) {
    Open(Small());
    TapGem(0, 0, 0);
    TapFloor(2, 2);
    Frames(3);
    BoxIsometric* flying = GemAt(*Play(), 2, 2, 0);
    ASSERT_TRUE(Flying(*flying));

    // Select yellow while pink is in the air: the tap is not lost and pink lands.
    BoxIsometric* yellow = GemAt(*Play(), 3, 3, 0);
    const eng::Vec2 yellowTop = gameplaytest::TopCentre(*yellow);
    Down(yellowTop);
    EXPECT_EQ(Play()->GetSelectedBox(), yellow);
    ASSERT_EQ(TraceOf("select").size(), 2u);
    EXPECT_FALSE(Flying(*flying));
    EXPECT_EQ(flying->GetSprite()->Position(), flying->GetSpriteHome());
    ExpectAtRest(*Play());
    Up(yellowTop);
    Frames(1);

    // A move made during a flight starts its own; the next tap lands it as well.
    TapFloor(0, 0);
    ASSERT_TRUE(Flying(*yellow));
    ASSERT_EQ(GemAt(*Play(), 0, 0, 0), yellow);
    Down(gameplaytest::TopCentre(*flying));
    EXPECT_EQ(Play()->GetSelectedBox(), flying);
    ExpectAtRest(*Play());
    Up(gameplaytest::TopCentre(*flying));
    Frames(kFlightFrames);
    ExpectAtRest(*Play());
}

TEST_F(MotionTest, ATurnCarriesBothBoardsRoundAndATapDuringItActsOnTheNewSide) {
    Open(Small());
    BoxIsometric* yellow = GemAt(*Play(), 3, 3, 0);
    BoxIsometric* targetYellow = GemAt(*Target(), 3, 0, 0);
    const eng::Vec2 before = yellow->GetSprite()->Position();
    const eng::Vec2 targetBefore = targetYellow->GetSprite()->Position();

    Tap(TurnButton());
    ASSERT_EQ(Play()->GetRotateIndex(), 1);
    ASSERT_EQ(Target()->GetRotateIndex(), 1);
    // The boxes are turned; the pictures start where they were (the play board floats
    // a little between two frames).
    EXPECT_GT(std::hypot(yellow->GetSpriteHome().x - before.x, yellow->GetSpriteHome().y - before.y), 50.0f);
    EXPECT_NEAR(Shown(*yellow).x, before.x, 0.5f);
    EXPECT_NEAR(Shown(*yellow).y, before.y, 0.5f);
    EXPECT_NEAR(Shown(*targetYellow).x, targetBefore.x, 0.01f);
    EXPECT_NEAR(Shown(*targetYellow).y, targetBefore.y, 0.01f);

    Frames(4);
    EXPECT_TRUE(Play()->GetMotion().IsTurning());
    EXPECT_TRUE(Target()->GetMotion().IsTurning());
    const eng::Vec2 home = yellow->GetSpriteHome();
    const eng::Vec2 shown = Shown(*yellow);
    EXPECT_GT(std::hypot(shown.x - home.x, shown.y - home.y), 10.0f);
    EXPECT_GT(std::hypot(shown.x - before.x, shown.y - before.y), 10.0f);

    // Yellow's box is where the new side shows it: a tap there picks it at once.
    const eng::Vec2 top = gameplaytest::TopCentre(*yellow);
    Down(top);
    EXPECT_EQ(Play()->GetSelectedBox(), yellow);
    ASSERT_EQ(TraceOf("select").size(), 1u);
    EXPECT_NE(TraceOf("select")[0].find("\"x\":3,\"y\":3"), std::string::npos);
    ExpectAtRest(*Play());
    Up(top);
    // The target board was not tapped: it finishes its turn in its own time.
    Frames(kFlightFrames);
    ExpectAtRest(*Play());
    ExpectAtRest(*Target());
}

TEST_F(MotionTest, AWholeTurnEndsInTheDepthOrderOfTheNewSide) {
    Open(Shipped(19));
    for (int turns = 1; turns <= 4; ++turns) {
        Tap(TurnButton());
        Frames(kFlightFrames / 2);
        EXPECT_TRUE(Play()->GetMotion().IsTurning()) << turns;
        Frames(kFlightFrames);
        ExpectAtRest(*Play());
        ExpectAtRest(*Target());
    }
    EXPECT_EQ(Play()->GetRotateIndex(), 0);
}

// The hint's marks turn with the board: the arrow rides on the gem to pick as it is
// drawn, and the copy of it goes round with the gem under its cell, frame by frame.
TEST_F(MotionTest, TheHintsMarksTurnWithTheBoard) {
    // Pink at (0, 0) goes onto green at (2, 2): the one shortest way, one move.
    Open(gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}, {2, 2, {2}}}, {{2, 2, {2, 1}}}));
    PressKey(eng::Key::H);
    WaitForSearches();
    const HintMarks& marks = Game()->GetHintMarks();
    ASSERT_TRUE(marks.Shown());
    ASSERT_EQ(marks.To(), (GridCell{2, 2, 1}));
    BoxIsometric* pink = marks.Gem();
    BoxIsometric* green = GemAt(*Play(), 2, 2, 0);
    ASSERT_NE(green, nullptr);
    const auto difference = [](eng::Vec2 a, eng::Vec2 b) { return eng::Vec2(a.x - b.x, a.y - b.y); };
    const eng::Vec2 arrowOnPink = difference(marks.Arrow()->Position(), Shown(*pink));
    const eng::Vec2 copyOnGreen = difference(marks.Ghost()->GetSprite()->Position(), Shown(*green));

    Game()->ButRotateClick(1);
    float farthest = 0.0f;  // how far the turn carried pink from its new home
    for (int frame = 1; frame <= kFlightFrames + 2; ++frame) {
        Frames(1);
        SCOPED_TRACE("frame " + std::to_string(frame) + " of the turn");
        const eng::Vec2 arrow = difference(marks.Arrow()->Position(), Shown(*pink));
        EXPECT_NEAR(arrow.x, arrowOnPink.x, 0.01f);
        EXPECT_NEAR(arrow.y, arrowOnPink.y, 0.01f);
        const eng::Vec2 copy = difference(marks.Ghost()->GetSprite()->Position(), Shown(*green));
        EXPECT_NEAR(copy.x, copyOnGreen.x, 0.01f);
        EXPECT_NEAR(copy.y, copyOnGreen.y, 0.01f);
        const eng::Vec2 away = difference(Shown(*pink), pink->GetSpriteHome());
        farthest = std::max(farthest, std::hypot(away.x, away.y));
    }
    EXPECT_GT(farthest, 10.0f) << "the board did turn in motion";
    EXPECT_FALSE(Play()->GetMotion().IsTurning());
    EXPECT_EQ(marks.Ghost()->GetSpriteOffset(), eng::Vec2());
}

TEST_F(MotionTest, TheSelectedGemRisesKeepsItsTintAndSettlesWhenLetGo) {
    Open(Small());
    BoxIsometric* pink = GemAt(*Play(), 0, 0, 0);
    const float lift = BoardMotion::LiftHeight(Play()->GetLayerHeight());
    EXPECT_GE(lift, 6.0f);
    EXPECT_LE(lift, 16.0f);

    TapGem(0, 0, 0);
    EXPECT_GT(pink->GetSpriteOffset().y, 0.0f);
    EXPECT_LT(pink->GetSpriteOffset().y, lift) << "on its way up";
    Frames(kLiftFrames);
    EXPECT_FLOAT_EQ(pink->GetSpriteOffset().y, lift);
    EXPECT_EQ(pink->GetSprite()->Position(), pink->GetSpriteHome() + eng::Vec2(0.0f, lift));
    const eng::Color3 tint = pink->GetSprite()->Color();
    EXPECT_EQ(tint.r, 255);
    EXPECT_EQ(tint.g, 150);
    EXPECT_EQ(tint.b, 150);
    // Picking still uses the box: the lift is only drawn.
    EXPECT_EQ(Play()->GetBoxByTouchPointThroughProjection(gameplaytest::TopCentre(*pink)), pink);

    TapGem(0, 0, 0);
    ASSERT_EQ(Play()->GetSelectedBox(), nullptr);
    EXPECT_GT(pink->GetSpriteOffset().y, 0.0f) << "settling";
    Frames(kLiftFrames);
    EXPECT_EQ(pink->GetSprite()->Position(), pink->GetSpriteHome());
    EXPECT_EQ(pink->GetSprite()->Color().g, 255);
    ExpectAtRest(*Play());
}

TEST_F(MotionTest, EveryRefusalShakesTheSelectedGem) {
    struct Case {
        const char* reason;
        bool onTheSide;  // the covered green is tapped on its side face
        bool keepsSelection;
    } cases[] = {{"layer limit", false, true}, {"covered", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Fresh();
        Open(Small());
        TapGem(0, 0, 0);
        Frames(kLiftFrames);
        BoxIsometric* pink = GemAt(*Play(), 0, 0, 0);
        trace.clear();
        if (c.onTheSide)
            Tap(gameplaytest::FaceMaxXCentre(*GemAt(*Play(), 1, 0, 0)));
        else
            TapGem(1, 0, 1);
        ASSERT_EQ(TraceOf("denied").size(), 1u);
        EXPECT_NE(TraceOf("denied")[0].find(c.reason), std::string::npos);
        EXPECT_EQ(Play()->GetSelectedBox() == pink, c.keepsSelection);

        float widest = 0.0f;
        for (int frame = 0; frame < kShakeFrames - 2; ++frame) {
            widest = std::max(widest, std::fabs(pink->GetSpriteOffset().x));
            Frames(1);
        }
        EXPECT_GT(widest, 1.0f) << "visible with the sound off";
        EXPECT_LE(widest, BoardMotion::ShakeAmplitude(Play()->GetCellSize()));
        Frames(kLiftFrames);
        EXPECT_EQ(pink->GetSpriteOffset().x, 0.0f);
        ExpectAtRest(*Play());
    }
}

TEST_F(MotionTest, WithMotionOffEverythingJumpsAsItAlwaysDid) {
    BoardMotion::SetAllowed(false);
    Open(Small());
    TapGem(0, 0, 0);
    BoxIsometric* pink = GemAt(*Play(), 0, 0, 0);
    EXPECT_EQ(pink->GetSprite()->Position(), pink->GetSpriteHome()) << "no lift";
    TapGem(1, 0, 1);  // refused: no shake either
    EXPECT_EQ(pink->GetSpriteOffset().x, 0.0f);
    TapFloor(2, 2);
    EXPECT_FALSE(Flying(*pink));
    EXPECT_EQ(pink->GetSprite()->Position(), pink->GetSpriteHome());
    Tap(TurnButton());
    EXPECT_FALSE(Play()->GetMotion().IsTurning());
    ExpectAtRest(*Play());
}

// One scripted game on the small level: selections, moves, taps during flights, a turn
// and a tap during it, both refusals. What it leaves is recorded frame by frame.
struct Played {
    std::vector<std::string> trace;  // frames counted from the screen's first
    std::vector<std::string> grids;  // the working grid after every frame
    int events = 0;
};

class MotionScriptTest : public MotionTest {
protected:
    Played RunScript(bool motion) {
        Fresh();
        BoardMotion::SetAllowed(motion);
        const uint64_t first = eng::Runtime::Inst().FrameNumber();
        Open(Small());
        Played played;
        events = 0;
        EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this, &MotionScriptTest::CountEvent);
        auto frame = [&](int count) {
            for (int i = 0; i < count; ++i) {
                Frames(1);
                played.grids.push_back(GridText());
            }
        };
        auto tap = [&](eng::Vec2 point) {
            Down(point);
            frame(1);
            Up(point);
            frame(1);
        };
        auto gem = [&](int x, int y, int layer) {
            return gameplaytest::TopCentre(*GemAt(*Play(), x, y, layer));
        };
        auto floor = [&](int x, int y) { return gameplaytest::TopCentre(*Play()->GetFloorTile({x, y})); };

        tap(gem(0, 0, 0));
        frame(3);
        tap(floor(2, 2));  // pink flies
        frame(2);
        tap(gem(3, 3, 0));  // yellow, during pink's flight
        tap(floor(3, 1));   // yellow flies
        tap(gem(2, 2, 0));  // pink, during yellow's flight
        tap(gem(1, 0, 1));  // a full column: refused, pink stays selected
        frame(2);
        tap(gameplaytest::FaceMaxXCentre(*GemAt(*Play(), 1, 0, 0)));  // covered: refused
        frame(5);
        tap(gem(1, 0, 1));
        tap(floor(0, 0));   // blue flies
        tap(TurnButton());  // lands it; the boards turn
        frame(3);
        tap(gem(2, 2, 0));  // pink, during the turn
        frame(30);
        played.events = events;

        const std::regex frameField("\"frame\":([0-9]+)");
        const std::regex variant("(sound/gem_move/[a-z_]+/)[0-9]+\\.ogg");
        const std::regex buttonId("\"id\":[0-9]+");
        for (const std::string& line : trace) {
            std::smatch m;
            std::string rebased = line;
            if (std::regex_search(line, m, frameField))
                rebased = std::regex_replace(line, frameField,
                                             "\"frame\":" + std::to_string(std::stoull(m[1]) - first),
                                             std::regex_constants::format_first_only);
            // The move sound's variant is drawn at random, and buttons are numbered
            // across the whole process.
            rebased = std::regex_replace(rebased, variant, "$1N.ogg");
            if (rebased.find("\"type\":\"button\"") != std::string::npos)
                rebased = std::regex_replace(rebased, buttonId, "\"id\":N");
            played.trace.push_back(rebased);
        }
        return played;
    }

    void CountEvent() { ++events; }

    std::string GridText() {
        std::string text;
        const LevelArray3D& grid = Play()->GetLevelInfo()->startGrid;
        for (int layer = 0; layer < 2; ++layer)
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y) text += static_cast<char>('0' + grid.Get(layer, x, y));
        return text;
    }

    int events = 0;
};

TEST_F(MotionScriptTest, AScriptedLevelGivesTheSameGridEventsAndTraceWithMotionOnAndOff) {
    const Played moving = RunScript(true);
    const Played still = RunScript(false);
    ASSERT_EQ(moving.events, 3);
    EXPECT_EQ(moving.events, still.events);
    EXPECT_EQ(moving.grids, still.grids);
    EXPECT_EQ(moving.trace, still.trace);
    for (size_t i = 0; i < std::min(moving.trace.size(), still.trace.size()); ++i) {
        if (moving.trace[i] != still.trace[i]) {
            ADD_FAILURE() << "first difference, line " << i << ":\n"
                          << moving.trace[i] << "\n"
                          << still.trace[i];
            break;
        }
    }
    // The script did what it says: three moves, two refusals, a turn.
    int moves = 0, refusals = 0;
    for (const std::string& line : moving.trace) {
        moves += line.find("\"type\":\"move\"") != std::string::npos;
        refusals += line.find("\"type\":\"denied\"") != std::string::npos;
    }
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(Play()->GetRotateIndex(), 1);
    EXPECT_NE(moving.grids.front(), moving.grids.back());
}

TEST_F(MotionTest, HoldingTheTargetBoardShowsTheTargetLargeAndTurnedUntilTheTouchEnds) {
    Open(Shipped(19));
    Press(Game(), ZorbelGameplayLayer::kTurnUpTag);
    const LevelArray3D gridBefore = Play()->GetLevelInfo()->startGrid;
    const eng::Rect small = Target()->GetScreenExtent();
    const eng::Vec2 onTarget(small.MinX() + small.size.width * 0.5f, small.MinY() + small.size.height * 0.5f);

    // A quick tap shows nothing.
    Tap(onTarget);
    Frames(20);
    EXPECT_EQ(Game()->GetTargetPreview(), nullptr);

    Down(onTarget);
    Frames(8);
    EXPECT_EQ(Game()->GetTargetPreview(), nullptr) << "not before the touch has rested";
    Frames(6);
    BoxController* large = Game()->GetTargetPreview();
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->Visible());
    EXPECT_EQ(large->GetRotateIndex(), Play()->GetRotateIndex());
    EXPECT_EQ(large->GetBoardSize(), Play()->GetBoardSize());
    EXPECT_GT(large->Z(), Play()->Z()) << "drawn over the play board";
    // It shows the target: gem for gem the small board's arrangement.
    ASSERT_EQ(large->GetAllGems().size(), Target()->GetAllGems().size());
    for (const BoxIsometric* gem : Target()->GetAllGems()) {
        const BoxIsometric* same =
            GemAt(*large, gem->GetGridPosition().x, gem->GetGridPosition().y, gem->GetZLayer());
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->GetColorIndex(), gem->GetColorIndex());
    }
    // Large enough to read: a layer is several times as high as on the small board.
    EXPECT_GT(large->GetLayerHeight(), 2.5f * Target()->GetLayerHeight());

    Up(onTarget);
    EXPECT_EQ(Game()->GetTargetPreview(), nullptr);
    Frames(1);
    EXPECT_TRUE(Play()->GetLevelInfo()->startGrid == gridBefore);
    EXPECT_TRUE(TraceOf("move").empty());
}

TEST_F(MotionTest, TheWonBoardWavesWithinTheDelayAndThePanelFadesAndScalesIn) {
    Open(OneMoveFromTheWin(0));
    WinOneMoveLevel();
    BoxIsometric* gem = GemAt(*Play(), 3, 3, 0);
    float highest = 0.0f;
    int frames = 2;  // the winning tap's
    for (; frames < kOverlayFrames - 6; ++frames) {
        highest = std::max(highest, gem->GetSpriteOffset().y);
        Frames(1);
    }
    EXPECT_GT(highest, Play()->GetLayerHeight() * 0.5f) << "the gem hopped";
    EXPECT_EQ(gem->GetSpriteOffset().y, 0.0f) << "and landed before the panel";
    EXPECT_FALSE(Play()->GetMotion().IsWaving());

    // The panel comes on the frame at which 1.5 s have passed since the win, as ever.
    GameplayWinLayer* panel = Game()->GetOverlay();
    Frames(90 - frames);
    ASSERT_TRUE(panel->Children().empty()) << "the panel's time is unchanged";
    Frames(1);
    ASSERT_FALSE(panel->Children().empty());
    ig_interface::Button* next = ButtonWithTag(panel, GameplayWinLayer::kNextLevelTag);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsRegistered()) << "it works from the first frame";
    EXPECT_LT(panel->ScaleX(), 1.0f);
    EXPECT_LT(next->GetNormalImage()->Opacity(), 255);
    EXPECT_LT(panel->GetScoreLabel()->Opacity(), 255);
    // The panel grows about the middle of the screen: its centre stays put.
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const eng::Vec2 centre = panel->ToWorld(eng::Vec2(window.width / 2, window.height / 2));
    EXPECT_NEAR(centre.x, window.width / 2, 0.01f);
    EXPECT_NEAR(centre.y, window.height / 2, 0.01f);

    Frames(static_cast<int>(GameplayWinLayer::kEntranceSeconds * 60) + 2);
    EXPECT_FLOAT_EQ(panel->ScaleX(), 1.0f);
    EXPECT_EQ(next->GetNormalImage()->Opacity(), 255);
    EXPECT_EQ(panel->GetScoreLabel()->Opacity(), 255);
    EXPECT_NEAR(WorldOf(next).y, 0.45f * window.height, 0.01f);
}

}  // namespace
