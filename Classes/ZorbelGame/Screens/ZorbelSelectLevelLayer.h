// ZorbelSelectLevelLayer: the player picks a level. The levels of the level pack are
// small live boards (BoxController previews of the target arrangement, gray with a lock
// picture while locked), two to a page on as many pages as the pack needs (ten for
// twenty levels), swiped sideways (SlideScrollLayer). A tap on an open preview starts
// that level; under the caption of a level won with its stars judged, the most stars it
// was won with, and under the preview the fewest moves of any win ("BEST 7 MOVES"). A
// tap on a locked level answers: its lock shakes, the refusal's sound plays and the
// words under it say which win opens it ("WIN LEVEL 3 TO OPEN IT"), for a few seconds.
// Along the bottom: back to the main menu, the unlock-points balance (opens
// GetUnlockPointsLayer) and "UNLOCK NEXT LEVEL", which spends points; arrows at the
// edges turn the pages.
//
// A tap is a touch that moves at most 5 points and lasts less than 0.5 s of the game's
// own time (the frames' time, clamped as every motion's is), so that a stall of the
// process or of the wall clock never turns a tap into a hold. Only the previews near
// the current page are drawn (UpdateBoxControllersVisibility), refreshed every 10th
// frame and after a page button.
//
// Between the previews and the bottom row a mark per page shows where one is among
// the pages (the current one bright and full size, the others dim and small); a tap on
// a mark turns to its page. The arrow that has no page behind it is dimmed; it still
// takes its press and does nothing visible, as at every end.
//
// The keyboard and a pad: Left and Right (or A and D) move a white frame from level to
// level, the pages following it; Return or Space opens the framed level (or answers as
// a tap on a locked one does); Escape goes back to the main menu, or closes the
// unlock-points window when it is open.
// Trace: "locked" with the level tapped (0-based) and the level whose win opens it;
// "level_focus" with the level the frame moved to.
// Depends on TouchableLayerBase, Button, SlideScrollLayer, CCTileScroller,
// BoxController, GLPrimitiveDraw, LevelInfo, CurrentGameState, LevelProgress,
// EventLocator (Event_UnlockPointsChanged), GetUnlockPointsLayer, ScreenParts,
// SceneManager, TotalTimeCounter, the gameplay and main-menu screens, sk::Helper (the
// dialog box), the engine's keys, sliced sprites and trace.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/CCTileScroller.h"
#include "CommonClasses/Ferrox/SharedPtr.h"
#include "CommonClasses/Ferrox/SlideScrollLayer.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/GLPrimitiveDraw.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/GetUnlockPointsLayer.h"
#include "ZorbelGame/Screens/SceneBase.h"
#include "eng/keys.h"
#include "eng/label.h"
#include "eng/runtime.h"
#include "eng/sprite.h"

class ZorbelSelectLevelLayer : public TouchableLayerBase, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag {
        kPreviousPageTag = 1001,
        kNextPageTag = 1002,
        kBackTag = 1003,
        kUnlockPointsTag = 1004,
        kUnlockNextLevelTag = 1005,
    };
    static constexpr int kLevelsPerPage = 2;
    // A tap: at most this far from where it went down, and shorter than kTapSeconds.
    static constexpr float kTapDistance = 5.0f;
    static constexpr float kTapSeconds = 0.5f;
    // The area around a level's node that a tap hits.
    static constexpr float kPreviewHitWidth = 270.0f;
    static constexpr float kPreviewHitHeight = 260.0f;
    // The page marks: their row's height as a share of the window, their spacing, and
    // how a mark of another page and an arrow with nothing behind it are dimmed.
    static constexpr float kPageMarksY = 0.275f;
    static constexpr float kPageMarkSpacing = 26.0f;
    // The most of the window's width the row of marks takes.
    static constexpr float kPageMarksWidthShare = 0.7f;
    static constexpr float kCurrentMarkScale = 0.6f;
    static constexpr float kOtherMarkScale = 0.4f;
    static constexpr uint8_t kOtherMarkOpacity = 110;
    static constexpr uint8_t kDimArrowOpacity = 80;
    // A tap on a page mark: this far round its middle.
    static constexpr float kPageMarkHitWidth = 26.0f;
    static constexpr float kPageMarkHitHeight = 40.0f;
    // A locked level's answer: the lock shakes this long, the words stay this long.
    static constexpr float kLockShakeSeconds = 0.4f;
    static constexpr float kLockedWordsSeconds = 2.5f;
    // The words under a preview (the best moves, or what opens a locked level): their
    // top edge, below the preview's lowest corner, however many lines they take.
    static constexpr float kUnderPreviewTop = -112.0f;

    static SceneBase* GetScene();
    // The pages for `levelCount` levels: two to a page, at least one.
    static int PageCount(int levelCount);
    // The level selection that is the scene manager's current screen and has been
    // entered, or null: where a late answer of the host's dialog goes.
    static ZorbelSelectLevelLayer* Current();
    ~ZorbelSelectLevelLayer() override;

    void OnEnter() override;
    void OnLeave() override;
    // Built anew for the new width, on the same page, with the same level framed and
    // the unlock-points window still open if it was.
    void OnScreenResized() override;
    void Update(float dt) override;
    void OnTouchesBegan(const eng::TouchList& touches) override;
    void OnTouchesEnded(const eng::TouchList& touches) override;
    void OnTouchesCancelled(const eng::TouchList& touches) override;
    // The keys of the screen (see above).
    void OnKeyPressed(const eng::KeyPress& press);

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override;
    void onClickAction(ig_interface::Button* button) override;

    // "UNLOCK POINTS: %d" with the balance.
    void OnUnlockPointsChanged();
    // Builds the level nodes and previews and shows the page of the highest open level.
    void ReloadPage();
    // Shows the previews of the current page and the one next to it on either side.
    void UpdateBoxControllersVisibility();
    void TryUnlockNextLevel();
    void RunGameplayScene(int levelIndex);
    void ShowGetUnlockPointsWindow();
    // Marks the current page and dims an arrow at either end.
    void UpdatePageMarks();
    // A tap on a level, open or locked (see above).
    void ChooseLevel(int levelIndex);
    // The keyboard's frame round `levelIndex` (the pages turn to it); -1 hides it.
    void FocusLevel(int levelIndex);

    // What the screen shows, for tests.
    const std::vector<std::pair<BoxController*, eng::Sprite*>>& GetPreviews() const { return previews_; }
    const std::vector<MemoryManagement::shared_ptr<LevelInfo>>& GetLevels() const { return levels_; }
    // The stars under a level's caption, left to right; none for a level without a result.
    std::vector<eng::Sprite*> GetResultStars(int levelIndex) const;
    SlideScrollLayer* GetPages() const { return pages_; }
    eng::TextLabel* GetUnlockPointsLabel() const { return unlockPointsLabel_; }
    GetUnlockPointsLayer* GetUnlockPointsWindow() const { return unlockPointsWindow_; }
    // One per page, in page order (a missing picture leaves null).
    const std::vector<eng::Sprite*>& GetPageMarks() const { return pageMarks_; }
    // The words under a level's preview (its best moves, or what opens it); null when none.
    eng::TextLabel* GetUnderPreviewLabel(int levelIndex) const;
    int GetFocusedLevel() const { return focused_; }
    eng::Node* GetFocusRing() const { return focusRing_; }
    int GetPageCount() const { return pageCount_; }

private:
    ZorbelSelectLevelLayer() = default;

    void SetButtonsShown(bool shown);
    // The keyboard's frame on the focused level's preview (made the first time).
    void PlaceFocusRing();

    std::vector<std::pair<BoxController*, eng::Sprite*>> previews_;  // children of the level nodes
    std::vector<std::vector<eng::Sprite*>> resultStars_;             // children of the level nodes
    std::vector<MemoryManagement::shared_ptr<LevelInfo>> levels_;
    GLPrimitiveDraw* drawer_ = nullptr;  // owned
    CCTileScroller* bgScroller_ = nullptr;
    SlideScrollLayer* pages_ = nullptr;
    eng::TextLabel* unlockPointsLabel_ = nullptr;
    GetUnlockPointsLayer* unlockPointsWindow_ = nullptr;
    std::vector<eng::Sprite*> pageMarks_;  // children of the layer
    ig_interface::Button* previousArrow_ = nullptr;
    ig_interface::Button* nextArrow_ = nullptr;
    int markedPage_ = -1;  // the page the marks show
    int pageCount_ = 1;
    std::vector<eng::TextLabel*> underPreview_;  // per level, children of the level nodes
    // A locked level answering a tap: its index, and how long ago; -1 when none.
    int shakingLock_ = -1;
    float lockTime_ = 0.0f;
    eng::Vec2 lockHome_;
    float lockedWordsLeft_ = 0.0f;
    int lockedWordsLevel_ = -1;
    int focused_ = -1;                // the keyboard's level, -1 before a key
    eng::Node* focusRing_ = nullptr;  // a child of the pages
    eng::Runtime::KeyHandlerId keyHandler_ = 0;

    // Where the touch being tracked went down and how long it has been down, in the
    // game's time.
    eng::Vec2 touchStartLocation_;
    float touchHeld_ = -1.0f;  // below 0: no touch is down
    // Shared by every instance: the frame counter of the visibility refresh.
    static int ms_frameCounter;
};
