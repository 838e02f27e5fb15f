// Level selection and the unlock-points window: the page it opens on, previews in
// colour or gray with a lock, what counts as a tap on a preview, unlocking with
// points, the dialog and the window, the page arrows and which previews are drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Bridges/Helper.h"
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/GetUnlockPointsLayer.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "screens_fixture.h"

namespace {

using screenstest::ScreensTest;

class SelectLevelTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The wall clock of a tap stands still unless a test moves it.
        TotalTimeCounter::SetRealTimeForTests(&now);
    }

    // Looks the screen up again on each call instead of caching it, so it stays right after Fresh
    // or a scene change. Once another screen has replaced level selection, expect null.
    ZorbelSelectLevelLayer* Select() { return Screen<ZorbelSelectLevelLayer>(); }
    // Progress has to be seeded before this call, because the opening page and the locks are
    // checked right after it. The assertion inside returns from this helper only, so the calling
    // test carries on after a failure.
    void Open() {
        Start(ZorbelSelectLevelLayer::GetScene());
        ASSERT_NE(Select(), nullptr);
    }

    // The world point of a level's node, where a tap on its preview lands. Without
    // the screen or that level, a failure and a point beside the screen, which no
    // tap hits.
    eng::Vec2 LevelPoint(int level) {
        // The screen is tested before its preview list is read, and negative levels before the
        // size, which is cast to int so that the comparison stays signed.
        ZorbelSelectLevelLayer* select = Select();
        if (!select || level < 0 || level >= static_cast<int>(select->GetPreviews().size())) {
            ADD_FAILURE() << "no level " << level << " on " << (select ? "level selection" : "the screen");
            return {-1000.0f, -1000.0f};
        }
        // The preview's parent is the level's node. That node's position is in the space of its
        // own parent, so the parent converts it to the world. The result therefore follows the
        // scrolled pages: take it after turning to the level's page, not before.
        const eng::Node* node = select->GetPreviews()[level].first->Parent();
        return node->Parent()->ToWorld(node->Position());
    }

    // A clean screen for the next case of a table.
    void Fresh() {
        // Runs the fixture's tear-down and set-up by hand inside one test; the framework still
        // does its own tear-down at the end. Pointers taken from the previous screen must be
        // fetched again. The clock member is not reset here, so a case that depends on it sets it
        // itself.
        TearDown();
        trace.clear();
        hostCalls.clear();
        SetUp();
    }

    // Searches the whole trace since it was last cleared, and an index below 0 means no such
    // record. A test that has already caused a transition must clear the trace first.
    bool SceneChangeRequested() const { return TraceIndex("\"type\":\"transition\"") >= 0; }

    // One flag per preview in level order, taken from the board itself. The level's node keeps its
    // own flag, which this does not look at.
    std::vector<bool> VisiblePreviews() {
        std::vector<bool> visible;
        for (const auto& preview : Select()->GetPreviews()) visible.push_back(preview.first->Visible());
        return visible;
    }

    float now = 100.0f;
};

TEST_F(SelectLevelTest, AFreshInstallOpensOnPageZeroWithOnlyLevelOneOpen) {
    Open();
    ZorbelSelectLevelLayer* select = Select();
    EXPECT_EQ(select->GetPages()->getCurrentStep(), 0);
    ASSERT_EQ(select->GetPreviews().size(), 20u);
    ASSERT_EQ(select->GetLevels().size(), 20u);
    EXPECT_FALSE(select->GetPreviews()[0].first->IsGray());
    EXPECT_EQ(select->GetPreviews()[0].second, nullptr);
    // Preview indices count from 0, so this loop covers levels 2 to 20.
    for (int i = 1; i < 20; ++i) {
        EXPECT_TRUE(select->GetPreviews()[i].first->IsGray()) << i;
        EXPECT_NE(select->GetPreviews()[i].second, nullptr) << i;
    }
    // Each preview shows its level's target arrangement.
    EXPECT_EQ(select->GetLevels()[0]->workingGrid, LevelInfo::WorkingGrid::Target);
    // Compares the addresses: the preview must show the very record the screen holds, not an equal
    // copy.
    EXPECT_EQ(select->GetPreviews()[0].first->GetLevelInfo().get(), select->GetLevels()[0].get());
    EXPECT_EQ(select->GetUnlockPointsLabel()->Text(), "UNLOCK POINTS: 0");

    // A locked level gives no feedback at all.
    trace.clear();
    Tap(LevelPoint(1));
    // Waits as long as a whole scene change takes, so that a late change would be caught as well.
    Frames(screenstest::kSceneChangeFrames);
    EXPECT_FALSE(SceneChangeRequested());
    EXPECT_EQ(Select(), select);
}

// The screen read from the live screen, with levels 1 to 5 open: the five buttons by
// their tags, and, page by page, the two levels that stand on it, each with its board,
// its caption and (while locked) its lock. Other elements may come and go; these stay.
TEST_F(SelectLevelTest, TheButtonsAndTheLevelsOfEachPageStandWhereTheyBelong) {
    // The first argument is the unlock points, the second the index of the highest open level.
    // Index 4 opens levels 1 to 5.
    SeedProgress(2, 4);
    Open();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // Common factor of the expected button scales. The back button, for example, must have
    // 0.85333335 * 0.72, about 0.6144.
    const float base = 0.85333335f;
    // Click at release: a page turns as the finger lifts.
    const std::vector<ButtonRow> buttons = {
        {"previous page", ZorbelSelectLevelLayer::kPreviousPageTag, 0.05f, 0.5f, base * 0.65f,
         "textures/gui/left.png", 0, true},
        {"next page", ZorbelSelectLevelLayer::kNextPageTag, 0.95f, 0.5f, base * 0.65f,
         "textures/gui/right.png", 0, true},
        {"back", ZorbelSelectLevelLayer::kBackTag, 0.05f, 0.1f, base * 0.72f, "textures/gui/back_menu.png", 0,
         false},
        {"unlock points", ZorbelSelectLevelLayer::kUnlockPointsTag, 0.32f, 0.1f, base * 0.71f,
         "textures/gui/orange.png \"UNLOCK POINTS: 2\"", 0, false},
        {"unlock next level", ZorbelSelectLevelLayer::kUnlockNextLevelTag, 0.77f, 0.1f, base * 0.71f,
         "textures/gui/green.png \"UNLOCK NEXT LEVEL\"", 0, false},
    };
    ExpectButtons(Select(), buttons);

    struct Page {
        int page;
        int left, right;  // the level numbers on it
    };
    // Page p carries levels 2p + 1 and 2p + 2, so page 4 has 9 and 10. The table spells them out
    // rather than computing them.
    const Page pages[] = {{0, 1, 2},   {1, 3, 4},   {2, 5, 6},   {3, 7, 8},   {4, 9, 10},
                          {5, 11, 12}, {6, 13, 14}, {7, 15, 16}, {8, 17, 18}, {9, 19, 20}};
    for (const Page& p : pages) {
        Select()->GetPages()->SetCurrentStepImmediately(p.page);
        // The page jump runs no frame, so the boards' visibility is refreshed by hand. Without
        // this the boards of a far page could still be hidden when they are checked.
        Select()->UpdateBoxControllersVisibility();
        for (auto [level, x] : {std::pair{p.left, 0.3f}, std::pair{p.right, 0.7f}}) {
            SCOPED_TRACE("page " + std::to_string(p.page) + ", level " + std::to_string(level));
            // The level node standing at that place of the screen now.
            const eng::Node* node = nullptr;
            // The node is found by where it stands on the screen, not by its index. Levels of the
            // other pages lie outside the tolerance, so a level put on the wrong page fails here.
            for (const eng::Node* child : Select()->GetPages()->Children()) {
                const eng::Vec2 at = Fraction(child);
                if (std::fabs(at.x - x) < 1e-3f && std::fabs(at.y - 0.55f) < 1e-3f) node = child;
            }
            ASSERT_NE(node, nullptr) << "no level stands there";
            // With index 4 open, page 2 is the mixed one: level 5 is open and level 6 is locked.
            const bool locked = level > 5;
            const BoxController* preview = nullptr;
            const eng::Node* caption = nullptr;
            const eng::Node* lock = nullptr;
            // Children are told apart by type or by what they show, so their order and any extra
            // children do not matter.
            for (const eng::Node* child : node->Children()) {
                if (auto* board = dynamic_cast<const BoxController*>(child)) preview = board;
                if (Shows(child) == "\"LEVEL " + std::to_string(level) + "\"") caption = child;
                if (Shows(child) == "textures/gui/lock.png") lock = child;
            }
            ASSERT_NE(preview, nullptr);
            EXPECT_TRUE(preview->Visible());
            EXPECT_EQ(preview->Position(), eng::Vec2(0, 0));
            EXPECT_EQ(preview->Z(), 0);
            EXPECT_FLOAT_EQ(preview->GetBoardSize(), 200.0f);
            EXPECT_NEAR(preview->GetProjectionOrigin().x, 0.0f, 1e-3f);
            EXPECT_NEAR(preview->GetProjectionOrigin().y, window.height + 102.0f, 1e-3f);
            EXPECT_EQ(preview->IsGray(), locked);
            // Captions count from 1 and levelIndex from 0, so LEVEL 6 must carry index 5.
            EXPECT_EQ(preview->GetLevelInfo()->levelIndex, level - 1);
            ASSERT_NE(caption, nullptr) << "no caption LEVEL " << level;
            EXPECT_EQ(caption->Position(), eng::Vec2(0, 100));
            EXPECT_FLOAT_EQ(caption->ScaleX(), 0.7f);
            EXPECT_EQ(caption->Z(), 0);
            if (!locked) {
                EXPECT_EQ(lock, nullptr);
                // An open level has no lock, so the checks of the lock's place below would read
                // through null.
                continue;
            }
            ASSERT_NE(lock, nullptr);
            EXPECT_EQ(lock->Position(), eng::Vec2(120, 105));
            EXPECT_FLOAT_EQ(lock->ScaleX(), 0.6f);
            EXPECT_EQ(lock->Z(), 0);
        }
    }
}

TEST_F(SelectLevelTest, EachLevelWonShowsItsMostStarsUnderItsCaption) {
    LevelProgress& progress = *LevelProgress::Inst();
    ASSERT_TRUE(progress.RecordWin(0, {3, 3}));
    ASSERT_TRUE(progress.RecordWin(1, {9, 1}));
    ASSERT_TRUE(progress.RecordWin(1, {6, 2}));  // the better win counts
    ASSERT_TRUE(progress.RecordWin(1, {12, 1}));
    ASSERT_TRUE(progress.RecordWin(2, {5, 0}));  // won before its par was known: nothing to show
    Open();
    const int expected[] = {3, 2, 0, 0};
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        const std::vector<eng::Sprite*> stars = Select()->GetResultStars(level);
        if (expected[level] == 0) {
            EXPECT_TRUE(stars.empty());
            continue;
        }
        ASSERT_EQ(stars.size(), 3u);
        const BoxController* preview = Select()->GetPreviews()[static_cast<size_t>(level)].first;
        const eng::Node* node = preview->Parent();
        for (int i = 0; i < 3; ++i) {
            eng::Sprite* star = stars[static_cast<size_t>(i)];
            EXPECT_EQ(star->Parent(), node) << "with the level's node, on its page";
            const std::string image = star->GetTexture()->Path();
            EXPECT_NE(image.find(i < expected[level] ? "/star.png" : "/star_empty.png"), std::string::npos)
                << image;
            // Under the caption (100 above the node), over none of the preview's boxes.
            EXPECT_LT(star->Position().y, 100.0f);
            EXPECT_GT(star->Position().y - star->ContentSize().height * star->ScaleY() / 2,
                      preview->GetScreenExtent().MaxY());
        }
        EXPECT_LT(stars[0]->Position().x, stars[1]->Position().x);
        EXPECT_LT(stars[1]->Position().x, stars[2]->Position().x);
    }
    // A second visit shows the same: the results come from the store.
    Fresh();
    Open();
    EXPECT_EQ(Select()->GetResultStars(1).size(), 3u);
}

TEST_F(SelectLevelTest, TappingAnOpenLevelStartsItOnTheSameLevelRecord) {
    Open();
    // Held as a shared pointer so that the record outlives the level selection screen, which is
    // gone when the grids are compared at the end.
    MemoryManagement::shared_ptr<LevelInfo> first = Select()->GetLevels()[0];
    Tap(LevelPoint(0));
    Frames(screenstest::kSceneChangeFrames);
    ZorbelGameplayLayer* game = Screen<ZorbelGameplayLayer>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetLevel()->levelIndex, 0);
    EXPECT_TRUE(game->GetLevel()->startGrid == first->startGrid);
}

// One row of the table below: the index of the highest open level and the page the screen must
// open on.
struct PageCase {
    int unlockedIndex;
    int page;
};

// Test names may hold only letters, digits and underscores and must be unique in the suite, hence
// names such as Unlocked8OnPage4.
std::string PageCaseName(const PageCase& c) {
    return "Unlocked" + std::to_string(c.unlockedIndex) + "OnPage" + std::to_string(c.page);
}
// The test framework finds this through the type's namespace, so it has to stay beside the struct.
// It makes a failed case print in words instead of raw bytes.
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << "unlocked index " << c.unlockedIndex << ", page " << c.page;
}

// Adds the table's parameter to the common fixture, so the helpers work unchanged in the
// parameterised test.
class SelectLevelPageTest : public SelectLevelTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SelectLevelPageTest, OpensOnThePageOfTheHighestOpenLevel) {
    SeedProgress(0, GetParam().unlockedIndex);
    Open();
    EXPECT_EQ(Select()->GetPages()->getCurrentStep(), GetParam().page);
    EXPECT_FLOAT_EQ(Select()->GetPages()->Position().x,
                    -GetParam().page * InputHelper::GetUnscaledWindowSize().width);
    for (int i = 0; i < 20; ++i) {
        bool open = i <= GetParam().unlockedIndex;
        EXPECT_EQ(Select()->GetPreviews()[i].first->IsGray(), !open) << i;
        EXPECT_EQ(Select()->GetPreviews()[i].second == nullptr, open) << i;
    }
}

// Two levels share a page, so the page is the index divided by 2: 1 stays on page 0, 2 starts page
// 1, 8 gives 4. Index 20 is one past the last level; it must open everything and stay on page 9,
// not go to a page 10.
INSTANTIATE_TEST_SUITE_P(Progress, SelectLevelPageTest,
                         ::testing::Values(PageCase{0, 0}, PageCase{1, 0}, PageCase{2, 1}, PageCase{8, 4},
                                           PageCase{19, 9}, PageCase{20, 9}),
                         [](const auto& param) { return PageCaseName(param.param); });

TEST_F(SelectLevelTest, OnlyAShortQuickTouchStartsALevel) {
    // How long a touch is down is counted in the game's frames (1/60 s each here).
    struct Case {
        const char* what;
        float moved;
        int frames;
        bool starts;
    } cases[] = {
        {"still and quick", 0.0f, 1, true}, {"5 points and 29 frames (0.48 s)", 5.0f, 29, true},
        {"6 points", 6.0f, 1, false},       {"31 frames (0.52 s)", 0.0f, 31, false},
        {"two seconds", 0.0f, 120, false},
    };
    for (const Case& c : cases) {
        Fresh();
        Open();
        eng::Vec2 down = LevelPoint(0);
        // Straight up, so that the pages see no sideways drag.
        eng::Vec2 up(down.x, down.y + c.moved);
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(eng::TouchPhase::Began, 0, ToView(down));
        Frames(c.frames);
        runtime.InjectTouch(eng::TouchPhase::Moved, 0, ToView(up));
        runtime.InjectTouch(eng::TouchPhase::Ended, 0, ToView(up));
        Frames(2);
        EXPECT_EQ(SceneChangeRequested(), c.starts) << c.what;
    }
}

// The wall clock has no say: a quick tap while the process stood still for a second (or
// while the wall clock wrapped round) starts the level, as the same frames always do.
TEST_F(SelectLevelTest, AStallOfTheWallClockDuringATapChangesNothing) {
    const struct {
        const char* what;
        float downAt, upAt;
    } stalls[] = {
        {"a second's pause", 10.0f, 11.0f}, {"the clock's wrap", 999.9f, 0.1f}, {"none", 5.0f, 5.0f}};
    for (const auto& stall : stalls) {
        SCOPED_TRACE(stall.what);
        Fresh();
        Open();
        now = stall.downAt;
        const eng::Vec2 at = LevelPoint(0);
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(eng::TouchPhase::Began, 0, ToView(at));
        Frames(1);
        now = stall.upAt;
        runtime.InjectTouch(eng::TouchPhase::Ended, 0, ToView(at));
        Frames(2);
        EXPECT_TRUE(SceneChangeRequested());
    }
}

// A tap on a locked level answers: its lock shakes, the refusal's sound plays, and the
// words under it say which win opens it; they go again after a while.
TEST_F(SelectLevelTest, ATapOnALockedLevelShakesItsLockAndSaysWhatOpensIt) {
    const struct {
        int unlocked;
        int tapped;
        const char* says;
    } cases[] = {
        {0, 1, "WIN LEVEL 1 TO OPEN IT\nOR SPEND 3 UNLOCK POINTS"},
        {2, 7, "WIN LEVEL 7 TO OPEN IT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Fresh();
        SeedProgress(0, c.unlocked);
        Open();
        Select()->GetPages()->SetCurrentStepImmediately(c.tapped / 2);
        Select()->UpdateBoxControllersVisibility();
        eng::Sprite* lock = Select()->GetPreviews()[static_cast<size_t>(c.tapped)].second;
        ASSERT_NE(lock, nullptr);
        const eng::Vec2 home = lock->Position();
        audio.Clear();
        Tap(LevelPoint(c.tapped));
        EXPECT_FALSE(SceneChangeRequested());
        ASSERT_EQ(Requests("effect").size(), 1u);
        EXPECT_TRUE(Requests("effect")[0].ends_with("/sound/denied.ogg"));
        ASSERT_EQ(TraceOf("locked").size(), 1u);
        EXPECT_NE(TraceOf("locked")[0].find("\"level\":" + std::to_string(c.tapped) +
                                            ",\"opened_by\":" + std::to_string(c.tapped - 1)),
                  std::string::npos);
        ASSERT_NE(Select()->GetUnderPreviewLabel(c.tapped), nullptr);
        EXPECT_EQ(Select()->GetUnderPreviewLabel(c.tapped)->Text(), c.says);
        float widest = 0.0f;
        for (int frame = 0; frame < 30; ++frame) {
            widest = std::max(widest, std::fabs(lock->Position().x - home.x));
            Frames(1);
        }
        EXPECT_GT(widest, 5.0f) << "the lock shakes";
        EXPECT_EQ(lock->Position(), home) << "and comes to rest where it was";
        Frames(180);
        EXPECT_EQ(Select()->GetUnderPreviewLabel(c.tapped)->Text(), "") << "the words go again";
    }
}

TEST_F(SelectLevelTest, UnlockNextLevelWithFivePointsOpensLevelTwo) {
    SeedProgress(5, 0);
    Open();
    Press(Select(), ZorbelSelectLevelLayer::kUnlockNextLevelTag);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 2);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 1);
    const auto& preview = Select()->GetPreviews()[1];
    EXPECT_FALSE(preview.first->IsGray());
    EXPECT_EQ(preview.second, nullptr);
    for (eng::Node* child : preview.first->Parent()->Children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        EXPECT_FALSE(sprite && sprite->GetTexture() &&
                     sprite->GetTexture()->Path().find("lock") != std::string::npos)
            << "the lock picture is gone from the level's node";
    }
    EXPECT_EQ(Select()->GetUnlockPointsLabel()->Text(), "UNLOCK POINTS: 2");
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    ASSERT_TRUE(dialogs.Open());
    EXPECT_EQ(dialogs.Message(), "Level 2 is unlocked!");
    EXPECT_EQ(dialogs.Title(), "");
    EXPECT_TRUE(CallsOf("sharedShowDialogBox").empty());

    // The newly opened level plays.
    dialogs.Press(0);
    Tap(LevelPoint(1));
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Screen<ZorbelGameplayLayer>(), nullptr);
    EXPECT_EQ(Screen<ZorbelGameplayLayer>()->GetLevel()->levelIndex, 1);
}

TEST_F(SelectLevelTest, WithAllLevelsOpenNothingIsSpent) {
    // Seven points are more than the five that open a level in the test above, so an unchanged 7
    // shows that spending stops because no level is left, not for lack of points.
    SeedProgress(7, 19);
    Open();
    Press(Select(), ZorbelSelectLevelLayer::kUnlockNextLevelTag);
    EXPECT_EQ(eng::Runtime::Inst().GetDialogs().Message(), "All levels are unlocked!");
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 7);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 19);
}

TEST_F(SelectLevelTest, ADamagedLevelFileStillGetsItsPreviewAndPlaysAsAnEmptyBoard) {
    // Found before the shipped one: the first search path that has the file wins.
    dir.Write("override/levels/level3.lvl", "MaxLayerCount = 5\nSideSize = 4\nL0_0 = { 1, 99, 0, 0, }\n");
    // Only level3.lvl exists in the override directory, so the other levels still come from
    // assets.
    eng::Files::Inst().SetSearchPaths({dir / "override", "assets"});
    // Index 2 is level 3, the damaged one. It has to be open for the second half of the test to
    // play it.
    SeedProgress(0, 2);
    Open();
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "Error loading file level3.lvl"));
    ASSERT_EQ(Select()->GetPreviews().size(), 20u);
    BoxController* broken = Select()->GetPreviews()[2].first;
    // The preview exists but holds no gems: a failed load must not shorten the list, or later
    // levels would shift to wrong indices.
    EXPECT_TRUE(broken->GetAllGems().empty());
    EXPECT_FALSE(Select()->GetPreviews()[3].first->GetAllGems().empty()) << "the next level is untouched";

    // Open, so it plays: an empty board that reports its level and never wins.
    Select()->GetPages()->SetCurrentStepImmediately(1);
    Tap(LevelPoint(2));
    Frames(screenstest::kSceneChangeFrames);
    ZorbelGameplayLayer* game = Screen<ZorbelGameplayLayer>();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->GetPlayBoard()->GetAllGems().empty());
    // A board without gems has nothing out of place, so a careless win check could succeed at
    // once. The overlay is therefore checked on entry and again after a tap.
    EXPECT_EQ(game->GetOverlay(), nullptr);
    Tap(eng::Vec2(534, 384));
    Frames(2);
    EXPECT_EQ(game->GetOverlay(), nullptr);
    EXPECT_TRUE(TraceOf("win").empty());
}

// Adds the exchange with the host to the common fixture. Both answers start from the same
// question, so a test only picks the answer and checks what the screen does with it.
class UnlockDialogTest : public SelectLevelTest {
protected:
    // With too few points: the host is asked; its answer comes back as the host
    // would send it, through the bridge, at the next frame.
    void AskAndAnswer(sk::Helper::DialogBoxButtons answer) {
        SeedProgress(2, 0);
        Open();
        Press(Select(), ZorbelSelectLevelLayer::kUnlockNextLevelTag);
        // Stops here if the host was not asked exactly once, because the next line indexes the
        // list.
        ASSERT_EQ(CallsOf("sharedShowDialogBox").size(), 1u);
        const std::vector<sk::HostArg> args = CallsOf("sharedShowDialogBox")[0].args;
        EXPECT_EQ(args[0].text, "");
        EXPECT_EQ(args[1].text,
                  "You need 3 more unlock points to unlock next level.\nDo you want to get unlock points?");
        // The first label belongs to DialogBoxButton1 and the second to DialogBoxButton2, which is
        // how the two tests below choose their answer.
        EXPECT_EQ(args[2].text, "Yes");
        EXPECT_EQ(args[3].text, "No");
        EXPECT_EQ(args[4].text, "");
        // Asking must spend nothing; the points are read before any answer is given.
        EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 2);
        sk::Helper::shared()->onDialogBoxCallback(answer);
        Frames(2);
    }
};

TEST_F(UnlockDialogTest, YesOpensTheUnlockPointsWindow) {
    AskAndAnswer(sk::Helper::DialogBoxButton1);
    ZorbelSelectLevelLayer* select = Select();
    ASSERT_NE(select->GetUnlockPointsWindow(), nullptr);
    EXPECT_FALSE(select->GetPages()->Visible());
    for (int tag = ZorbelSelectLevelLayer::kPreviousPageTag;
         tag <= ZorbelSelectLevelLayer::kUnlockNextLevelTag; ++tag) {
        ig_interface::Button* button = ButtonWithTag(select, tag);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->Visible()) << tag;
        EXPECT_FALSE(button->IsRegistered()) << tag;
    }
}

TEST_F(UnlockDialogTest, NoLeavesTheScreenAsItWas) {
    AskAndAnswer(sk::Helper::DialogBoxButton2);
    ZorbelSelectLevelLayer* select = Select();
    EXPECT_EQ(select->GetUnlockPointsWindow(), nullptr);
    EXPECT_TRUE(select->GetPages()->Visible());
    for (int tag = ZorbelSelectLevelLayer::kPreviousPageTag;
         tag <= ZorbelSelectLevelLayer::kUnlockNextLevelTag; ++tag) {
        EXPECT_TRUE(ButtonWithTag(select, tag)->Visible()) << tag;
        EXPECT_TRUE(ButtonWithTag(select, tag)->IsRegistered()) << tag;
    }
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 0);
}

TEST_F(UnlockDialogTest, AnAnswerAfterTheScreenWasLeftIsIgnored) {
    SeedProgress(2, 0);
    Open();
    Press(Select(), ZorbelSelectLevelLayer::kUnlockNextLevelTag);
    Press(Select(), ZorbelSelectLevelLayer::kBackTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Screen<ZorbelMainMenuLayer>(), nullptr);
    // Yes is the answer that would open the window, so it is the one that shows a late answer
    // being dropped. No would leave the screen alone even if it were handled.
    sk::Helper::shared()->onDialogBoxCallback(sk::Helper::DialogBoxButton1);
    Frames(2);
    EXPECT_NE(Screen<ZorbelMainMenuLayer>(), nullptr);
}

// Back tapped and, while its click is on its way, a level: the two screen changes come
// a few frames apart. The newest wins; level selection is left once, the main menu
// entered once, and the gameplay screen, never entered, is never left either.
TEST_F(SelectLevelTest, BackAndALevelTappedFramesApartLeaveOneScreenAndEnterOne) {
    Open();
    ig_interface::Button* back = ButtonWithTag(Select(), ZorbelSelectLevelLayer::kBackTag);
    ASSERT_NE(back, nullptr);
    // Cleared after opening, so the counts of scene records below cover this change only.
    trace.clear();
    Tap(WorldOf(back));
    // Ten frames is less than the fifteen the release animation takes, so the click on back is
    // still pending when the level is tapped. The level's change is requested first and the menu's
    // a few frames later, which makes the menu the newest.
    Frames(10);  // the click comes when the release animation ends, 15 frames on
    Tap(LevelPoint(0));
    // Leaves time for the pending click and then for the complete fade.
    Frames(screenstest::kClickFrames + screenstest::kSceneChangeFrames);

    ASSERT_NE(Screen<ZorbelMainMenuLayer>(), nullptr);
    EXPECT_EQ(TraceOf("scene_leave").size(), 1u);
    EXPECT_EQ(TraceOf("scene_enter").size(), 1u);
    EXPECT_GE(TraceIndex("\"scene_leave\",\"name\":\"ZorbelSelectLevelLayer\""), 0);
    EXPECT_GE(TraceIndex("\"scene_enter\",\"name\":\"ZorbelMainMenuLayer\""), 0);
    // The position of the first record naming the gameplay screen. It is compared with the
    // redirect below, so the order of the records is what counts here.
    const int gameplay = TraceIndex("ZorbelGameplayLayer\"");
    EXPECT_GE(gameplay, 0) << "the fade went to the gameplay screen first";
    EXPECT_LT(gameplay, TraceIndex("\"phase\":\"redirect\""))
        << "the gameplay screen is only asked for, before the fade turns to the menu";
    EXPECT_EQ(TraceIndex("\"started\""), -1) << "no level was started";
    EXPECT_LT(TraceIndex("\"phase\":\"redirect\""), TraceIndex("\"phase\":\"black\""));
    EXPECT_EQ(TraceOf("transition").size(), 5u) << "one fade: fade_in, redirect, black, fade_out, finish";
}

TEST_F(SelectLevelTest, ThePageArrowsTurnPagesAndDoNothingAtTheEnds) {
    struct Case {
        int startIndex;  // the highest open level, which picks the first page
        int tag;
        int page;
    } cases[] = {
        {0, ZorbelSelectLevelLayer::kPreviousPageTag, 0},
        {0, ZorbelSelectLevelLayer::kNextPageTag, 1},
        {8, ZorbelSelectLevelLayer::kPreviousPageTag, 3},
        {19, ZorbelSelectLevelLayer::kNextPageTag, 9},
    };
    // The opening page is startIndex / 2: index 8 opens page 4, and the previous arrow leads to 3.
    // Index 19 opens page 9, the last one, where the next arrow must change nothing.
    for (const Case& c : cases) {
        Fresh();
        SeedProgress(0, c.startIndex);
        Open();
        const float startX = Select()->GetPages()->Position().x;
        Press(Select(), c.tag);
        Frames(40);  // the page move
        EXPECT_EQ(Select()->GetPages()->getCurrentStep(), c.page) << c.startIndex << " " << c.tag;
        const bool moved = Select()->GetPages()->Position().x != startX;
        // The position is checked as well as the step, so that neither a step without movement nor
        // a strip shifted at an end goes unnoticed. An exact comparison is enough, as a strip that
        // never moves keeps its value.
        EXPECT_EQ(moved, c.page != c.startIndex / 2) << c.startIndex << " " << c.tag;
    }
}

TEST_F(SelectLevelTest, OnlyThePreviewsAroundTheCurrentPageAreDrawn) {
    Open();
    // Page p shows its own two boards and one neighbour on each side, indices 2p - 1 to 2p + 2,
    // cut to 0 to 19. Page 4 gives 7 to 10; page 0 loses -1 and page 9 loses 20.
    struct Case {
        int page;
        std::vector<int> visible;
    } cases[] = {
        {0, {0, 1, 2}},
        {1, {1, 2, 3, 4}},
        {4, {7, 8, 9, 10}},
        {9, {17, 18, 19}},
    };
    for (const Case& c : cases) {
        Select()->GetPages()->SetCurrentStepImmediately(c.page);
        Select()->UpdateBoxControllersVisibility();
        std::vector<bool> expected(20, false);
        for (int i : c.visible) expected[i] = true;
        EXPECT_EQ(VisiblePreviews(), expected) << "page " << c.page;
        // Captions and locks stay: only the boards are hidden.
        for (const auto& preview : Select()->GetPreviews()) {
            EXPECT_TRUE(preview.first->Parent()->Visible());
            if (preview.second) {
                EXPECT_TRUE(preview.second->Visible());
            }
        }
    }
    // The per-frame refresh catches a page that changed some other way within 10 frames.
    Select()->GetPages()->SetCurrentStepImmediately(5);
    // The update is not called by hand this time, so only the refresh that runs with the frames
    // can bring the boards of page 5 into view.
    Frames(10);
    std::vector<bool> expected(20, false);
    for (int i : {9, 10, 11, 12}) expected[i] = true;
    EXPECT_EQ(VisiblePreviews(), expected);
}

// Opens the window through the button on the screen, without seeding points, so these tests start
// with none.
class UnlockWindowTest : public SelectLevelTest {
protected:
    // Returns whatever the screen reports, which is null if the window did not open. Callers
    // assert on it before using it.
    GetUnlockPointsLayer* OpenWindow() {
        Open();
        Press(Select(), ZorbelSelectLevelLayer::kUnlockPointsTag);
        return Select()->GetUnlockPointsWindow();
    }
};

TEST_F(UnlockWindowTest, TheVideoButtonAsksTheHostEachTime) {
    GetUnlockPointsLayer* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    Press(window, GetUnlockPointsLayer::kWatchVideoTag);
    Press(window, GetUnlockPointsLayer::kWatchVideoTag);
    std::vector<screenstest::HostCall> calls = CallsOf("sharedShowRewardedVideo");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[0].number, 3);
    EXPECT_EQ(calls[1].args[0].number, 3);
    EXPECT_EQ(Select()->GetUnlockPointsWindow(), window)
        << "the window waits for the player, not for a reward";
}

TEST_F(UnlockWindowTest, ARewardWhileOpenUpdatesTheLabelBehindIt) {
    GetUnlockPointsLayer* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    // As the host reports it: through the bridge's entry, on the main thread.
    sk::Ads::shared()->onVideoRewardReceived(sk::RewardedVideoAdColony, 5);
    // No frame runs between the report and these checks, so the points and the label must both
    // change within the call itself.
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 5);
    EXPECT_EQ(Select()->GetUnlockPointsLabel()->Text(), "UNLOCK POINTS: 5");
    EXPECT_EQ(Select()->GetUnlockPointsWindow(), window);
    // The label sits on this button. Updating its text must not bring the hidden button back while
    // the window is open.
    EXPECT_FALSE(ButtonWithTag(Select(), ZorbelSelectLevelLayer::kUnlockPointsTag)->Visible());
}

TEST_F(UnlockWindowTest, BackClosesTheWindowAfterAHundredthOfASecondAndEverythingIsTouchableAgain) {
    GetUnlockPointsLayer* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ButtonWithTag(window, GetUnlockPointsLayer::kBackTag)->IsRegistered());
    // While it is open a tap on the pages starts nothing.
    Tap(LevelPoint(0));
    Frames(2);
    EXPECT_FALSE(SceneChangeRequested());

    ig_interface::Button* back = ButtonWithTag(window, GetUnlockPointsLayer::kBackTag);
    Tap(WorldOf(back));
    // The click arrives when the release animation ends; the window goes 0.01 s later.
    int frames = 0;
    while (TraceIndex("\"phase\":\"clicked\",\"tag\":2004") < 0 && frames < 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 60);
    EXPECT_NE(Select()->GetUnlockPointsWindow(), nullptr) << "still there in the frame of the click";
    Frames(2);
    EXPECT_EQ(Select()->GetUnlockPointsWindow(), nullptr);
    EXPECT_TRUE(Select()->GetPages()->Visible());
    for (int tag = ZorbelSelectLevelLayer::kPreviousPageTag;
         tag <= ZorbelSelectLevelLayer::kUnlockNextLevelTag; ++tag) {
        EXPECT_TRUE(ButtonWithTag(Select(), tag)->Visible()) << tag;
        EXPECT_TRUE(ButtonWithTag(Select(), tag)->IsRegistered()) << tag;
    }
    // Touchable again: a level starts, and the window's buttons are gone with it.
    for (const ig_interface::Button* button : ig_interface::Button::GetExistingButtons())
        EXPECT_NE(button->Tag(), GetUnlockPointsLayer::kWatchVideoTag);
    Tap(LevelPoint(0));
    Frames(2);
    EXPECT_TRUE(SceneChangeRequested());
}

TEST_F(UnlockWindowTest, TheWindowHasItsTitleAndButtonsInPlace) {
    GetUnlockPointsLayer* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const eng::Size size = InputHelper::GetUnscaledWindowSize();
    ig_interface::Button* video = ButtonWithTag(window, GetUnlockPointsLayer::kWatchVideoTag);
    ig_interface::Button* back = ButtonWithTag(window, GetUnlockPointsLayer::kBackTag);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(back, nullptr);
    // Places are given as fractions of the unscaled window size, so the expectations hold for any
    // window the fixture sets up.
    EXPECT_NEAR(video->Position().x, 0.5f * size.width, 0.01f);
    EXPECT_NEAR(video->Position().y, 0.3f * size.height, 0.01f);
    EXPECT_NEAR(back->Position().x, 0.06f * size.width, 0.01f);
    EXPECT_NEAR(back->Position().y, 0.9f * size.height, 0.01f);
    EXPECT_FLOAT_EQ(video->ScaleX(), 0.75f);
    EXPECT_FLOAT_EQ(back->ScaleX(), 0.75f);
    bool titled = false;
    // The title is found by its text among the window's direct children; a title nested deeper
    // would not be found.
    for (eng::Node* child : window->Children()) {
        auto* label = dynamic_cast<eng::TextLabel*>(child);
        if (label && label->Text() == "GET MORE UNLOCK POINTS") titled = true;
    }
    EXPECT_TRUE(titled);
    EXPECT_EQ(window->Z(), 30);
}

// Each won level shows its fewest moves under its preview; a level never won shows none.
TEST_F(SelectLevelTest, UnderEachWonLevelItsBestMoves) {
    SeedProgress(0, 3);
    eng::Store& store = eng::Store::Inst();
    store.SetInt(LevelProgress::BestMovesKey(0), 5);
    store.SetInt(LevelProgress::BestStarsKey(0), 2);
    store.SetInt(LevelProgress::BestMovesKey(1), 1);
    ASSERT_TRUE(store.Flush());
    LevelProgress::Inst()->Reload();
    Open();
    EXPECT_EQ(Select()->GetUnderPreviewLabel(0)->Text(), "BEST 5 MOVES");
    EXPECT_EQ(Select()->GetUnderPreviewLabel(1)->Text(), "BEST 1 MOVE");
    EXPECT_EQ(Select()->GetUnderPreviewLabel(2)->Text(), "");
    EXPECT_EQ(Select()->GetResultStars(0).size(), 3u);
    // Under the preview, above the page marks.
    const eng::TextLabel* words = Select()->GetUnderPreviewLabel(0);
    const eng::Vec2 at = words->Parent()->ToWorld(words->Position());
    EXPECT_LT(at.y, LevelPoint(0).y - 60.0f);
    EXPECT_GT(at.y, Select()->GetPageMarks()[0]->Position().y + 30.0f);
}

// The keyboard alone on level selection: the arrows move a frame from level to level and
// the pages follow it, Return opens an open level and answers a locked one as a tap
// does, Escape goes back; with the unlock-points window open Escape closes it.
TEST_F(SelectLevelTest, TheKeyboardFramesALevelOpensItAndGoesBack) {
    SeedProgress(0, 2);
    Open();
    auto press = [](eng::KeyPress key) {
        eng::Runtime::Inst().InjectKey(key);
        Frames(1);
    };
    EXPECT_EQ(Select()->GetFocusedLevel(), -1);
    press(eng::Key::Right);  // the frame shows on the highest open level
    EXPECT_EQ(Select()->GetFocusedLevel(), 2);
    ASSERT_NE(Select()->GetFocusRing(), nullptr);
    press(eng::Key::D);
    EXPECT_EQ(Select()->GetFocusedLevel(), 3);
    Frames(60);
    EXPECT_EQ(Select()->GetPages()->getCurrentStep(), 1);
    press(eng::Key::Return);  // level 4 is locked: it says so
    EXPECT_FALSE(SceneChangeRequested());
    EXPECT_EQ(TraceOf("locked").size(), 1u);
    press(eng::Key::Left);
    press(eng::Key::A);
    EXPECT_EQ(Select()->GetFocusedLevel(), 1);
    Frames(60);
    EXPECT_EQ(Select()->GetPages()->getCurrentStep(), 0) << "the pages follow the frame";
    EXPECT_EQ(TraceOf("level_focus").size(), 4u);
    // The window: Escape closes it, and the screen is as it was.
    Press(Select(), ZorbelSelectLevelLayer::kUnlockPointsTag);
    ASSERT_NE(Select()->GetUnlockPointsWindow(), nullptr);
    press(eng::Key::Escape);
    Frames(2);
    EXPECT_EQ(Select()->GetUnlockPointsWindow(), nullptr);
    EXPECT_FALSE(SceneChangeRequested());
    press(eng::Key::Space);
    ASSERT_TRUE(SceneChangeRequested());
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Screen<ZorbelGameplayLayer>(), nullptr);
    EXPECT_EQ(Screen<ZorbelGameplayLayer>()->GetLevel()->levelIndex, 1);

    Fresh();
    Open();
    press(eng::Key::Escape);
    Frames(screenstest::kSceneChangeFrames);
    EXPECT_NE(Screen<ZorbelMainMenuLayer>(), nullptr);
    // And Return on the main menu plays.
    press(eng::Key::Return);
    Frames(screenstest::kSceneChangeFrames);
    EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
}

// A message box on the keyboard: Escape or Return closes it, and the keys are the
// screen's again.
TEST_F(SelectLevelTest, TheKeyboardClosesAMessageBoxAndThenMovesTheFrameAgain) {
    SeedProgress(0, 19);
    Open();
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    for (eng::KeyPress key : {eng::KeyPress(eng::Key::Escape), eng::KeyPress(eng::Key::Return)}) {
        SCOPED_TRACE(eng::KeyPressName(key));
        Press(Select(), ZorbelSelectLevelLayer::kUnlockNextLevelTag);
        ASSERT_TRUE(dialogs.Open());
        EXPECT_EQ(dialogs.Message(), "All levels are unlocked!");
        eng::Runtime::Inst().InjectKey(key);
        EXPECT_FALSE(dialogs.Open());
        EXPECT_FALSE(SceneChangeRequested()) << "the key went to the message alone";
    }
    eng::Runtime::Inst().InjectKey(eng::Key::Right);
    EXPECT_EQ(Select()->GetFocusedLevel(), 19);
}

}  // namespace
