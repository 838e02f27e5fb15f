// Level selection's page marks and its dimmed end arrows: the mark of the page one is
// on, on the first, a middle and the last page, after a page turn, and the arrows that
// still do nothing at either end.
#include <gtest/gtest.h>

#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "ZorbelGame/LuaLoader/LevelPack.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "screens_fixture.h"

namespace {

using screenstest::ScreensTest;

class PageMarksTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        static const float kNow = 100.0f;
        TotalTimeCounter::SetRealTimeForTests(&kNow);
    }
    ZorbelSelectLevelLayer* Select() { return Screen<ZorbelSelectLevelLayer>(); }

    // Exactly one mark, that of `page`, is bright and full size; only an arrow with no
    // page behind it is dimmed.
    void ExpectMarked(int page, int pageCount = 10) {
        const auto& marks = Select()->GetPageMarks();
        ASSERT_EQ(marks.size(), static_cast<size_t>(pageCount));
        ASSERT_EQ(Select()->GetPages()->getStepCount(), pageCount);
        for (int i = 0; i < pageCount; ++i) {
            ASSERT_NE(marks[i], nullptr);
            const bool current = i == page;
            EXPECT_FLOAT_EQ(marks[i]->ScaleX(), current ? ZorbelSelectLevelLayer::kCurrentMarkScale
                                                        : ZorbelSelectLevelLayer::kOtherMarkScale)
                << "mark " << i << " on page " << page;
            EXPECT_EQ(marks[i]->Opacity(), current ? 255 : ZorbelSelectLevelLayer::kOtherMarkOpacity)
                << "mark " << i << " on page " << page;
            EXPECT_TRUE(marks[i]->Visible());
        }
        auto opacity = [this](int tag) { return ButtonWithTag(Select(), tag)->GetNormalImage()->Opacity(); };
        EXPECT_EQ(opacity(ZorbelSelectLevelLayer::kPreviousPageTag),
                  page == 0 ? ZorbelSelectLevelLayer::kDimArrowOpacity : 255);
        EXPECT_EQ(opacity(ZorbelSelectLevelLayer::kNextPageTag),
                  page == pageCount - 1 ? ZorbelSelectLevelLayer::kDimArrowOpacity : 255);
    }
};

TEST_F(PageMarksTest, TheFirstAMiddleAndTheLastPageAreMarked) {
    struct Case {
        int unlockedIndex, page;
    } cases[] = {{0, 0}, {9, 4}, {20, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SeedProgress(0, c.unlockedIndex);
        Start(ZorbelSelectLevelLayer::GetScene());
        ASSERT_NE(Select(), nullptr);
        ASSERT_EQ(Select()->GetPages()->getCurrentStep(), c.page);
        ExpectMarked(c.page);
    }
}

TEST_F(PageMarksTest, TheMarksSitInARowBetweenThePreviewsAndTheBottomButtons) {
    Start(ZorbelSelectLevelLayer::GetScene());
    const auto& marks = Select()->GetPageMarks();
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float bottomRow = ButtonWithTag(Select(), ZorbelSelectLevelLayer::kBackTag)->BoundingBox().MaxY();
    for (size_t i = 0; i < marks.size(); ++i) {
        const eng::Rect box = marks[i]->BoundingBox();
        EXPECT_GT(box.MinY(), bottomRow) << i;
        EXPECT_FLOAT_EQ(marks[i]->Position().y, window.height * ZorbelSelectLevelLayer::kPageMarksY);
        if (i > 0) {
            EXPECT_GT(box.MinX(), marks[i - 1]->BoundingBox().MaxX()) << "apart";
        }
    }
    // The row is centred under the pages.
    EXPECT_NEAR(marks.front()->Position().x + marks.back()->Position().x, window.width, 0.01f);
    // No preview board reaches down to them.
    for (const auto& preview : Select()->GetPreviews()) {
        if (!preview.first->Visible()) continue;
        const eng::Rect extent = preview.first->GetScreenExtent();
        const eng::Vec2 bottom = preview.first->ToWorld(eng::Vec2(extent.MinX(), extent.MinY()));
        EXPECT_GT(bottom.y, marks.front()->BoundingBox().MaxY());
    }
}

TEST_F(PageMarksTest, TheMarkFollowsThePageAndTheDimmedArrowsStillDoNothing) {
    Start(ZorbelSelectLevelLayer::GetScene());
    ExpectMarked(0);
    // The arrow with no page before it takes its press and nothing moves.
    Press(Select(), ZorbelSelectLevelLayer::kPreviousPageTag);
    EXPECT_EQ(Select()->GetPages()->getCurrentStep(), 0);
    ExpectMarked(0);

    Press(Select(), ZorbelSelectLevelLayer::kNextPageTag);
    ASSERT_EQ(Select()->GetPages()->getCurrentStep(), 1);
    ExpectMarked(1);

    // To the end and one press beyond it.
    for (int page = 2; page <= 10; ++page) Press(Select(), ZorbelSelectLevelLayer::kNextPageTag);
    EXPECT_EQ(Select()->GetPages()->getCurrentStep(), 9);
    ExpectMarked(9);

    // The marks leave with the pages when the unlock-points window opens.
    Press(Select(), ZorbelSelectLevelLayer::kUnlockPointsTag);
    ASSERT_NE(Select()->GetUnlockPointsWindow(), nullptr);
    for (eng::Sprite* mark : Select()->GetPageMarks()) EXPECT_FALSE(mark->Visible());
}

// The pages follow the level pack: two levels to a page, the last one half full when the
// count is odd, and a long pack's marks close up to stay between the arrows.
TEST_F(PageMarksTest, ThePagesAndTheirMarksFollowTheLevelCountOfThePack) {
    std::vector<std::string> shipped;
    LevelInfo::GetLevelNames(shipped);
    ASSERT_EQ(shipped.size(), 20u);
    struct Case {
        int levels, pages;
    } cases[] = {{1, 1}, {5, 3}, {21, 11}, {100, 50}};
    const float w = InputHelper::GetUnscaledWindowSize().width;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        std::vector<std::string> names;
        for (int i = 0; i < c.levels; ++i) names.push_back(shipped[static_cast<size_t>(i % 20)]);
        LevelPack::Use(names);
        SeedProgress(0, c.levels - 1);  // every level open: the last page shows
        Start(ZorbelSelectLevelLayer::GetScene());
        ASSERT_NE(Select(), nullptr);
        EXPECT_EQ(Select()->GetPreviews().size(), static_cast<size_t>(c.levels));
        ASSERT_EQ(Select()->GetPages()->getCurrentStep(), c.pages - 1);
        ExpectMarked(c.pages - 1, c.pages);
        const auto& marks = Select()->GetPageMarks();
        EXPECT_NEAR(marks.front()->Position().x + marks.back()->Position().x, w, 0.01f);
        EXPECT_LE(marks.back()->Position().x - marks.front()->Position().x,
                  w * ZorbelSelectLevelLayer::kPageMarksWidthShare + 0.01f);
        for (size_t i = 1; i < marks.size(); ++i)
            EXPECT_GT(marks[i]->BoundingBox().MinX(), marks[i - 1]->BoundingBox().MaxX()) << "apart";
        // Close-set marks each answer a tap in their own share of the row, not a
        // neighbour's: a tap left of a mark's middle, still nearer it than the next one.
        if (c.pages < 3) continue;
        const float spacing = marks[1]->Position().x - marks[0]->Position().x;
        const int aim = c.pages / 2;
        Tap(marks[static_cast<size_t>(aim)]->Position() - eng::Vec2(spacing * 0.4f, 0.0f));
        Frames(60);
        EXPECT_EQ(Select()->GetPages()->getCurrentStep(), aim);
    }
}

// A tap on a page's mark turns to that page, however far; the marks and the previews
// drawn follow it.
TEST_F(PageMarksTest, ATapOnAMarkTurnsToItsPage) {
    Start(ZorbelSelectLevelLayer::GetScene());
    ASSERT_NE(Select(), nullptr);
    for (int page : {6, 9, 0, 3}) {
        SCOPED_TRACE(page);
        Tap(Select()->GetPageMarks()[static_cast<size_t>(page)]->Position());
        Frames(60);
        EXPECT_EQ(Select()->GetPages()->getCurrentStep(), page);
        ExpectMarked(page);
        EXPECT_TRUE(Select()->GetPreviews()[static_cast<size_t>(page * 2)].first->Visible());
    }
    EXPECT_EQ(TraceOf("transition").size(), 0u) << "no level was started";
}

}  // namespace
