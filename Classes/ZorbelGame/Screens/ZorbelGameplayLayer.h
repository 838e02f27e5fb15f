// ZorbelGameplayLayer: the screen on which one level is played. The play board (the
// level's start arrangement, moved by the player's taps) floats gently up and down;
// a small target board shows the arrangement to build. Buttons: back to level
// selection, restart, a quarter turn of both boards either way, undo, hint and the
// settings. Along the top: the level's number, the moves made (less those undone) and
// the level's par, the length of a shortest solution. The move that completes the
// target records the progress with the moves and the stars they earn, plays "win" and,
// 1.5 s later, hides the boards and buttons behind the level-complete panel
// (GameplayWinLayer), told the moves, the par, the star limits, the hint's cap and a new
// best. Stars go by the level's star limits (Par.h): three at par, two up to its median
// greedy game; a hint caps them at one (below).
// Every button of the screen acts as the finger lifts and is free again at once, so
// that quick taps are each counted.
//
// A gem is moved by two taps (pick up, put down) or by a drag: pressed on a free gem, it
// follows the finger and is put where the finger lets go (BoxController::DropSelected).
// The keyboard and a pad play too: the arrows (or W, A, S, D) move a cursor over the
// cells (BoardCursor), Space or Return picks up and puts down at it, Q and E turn, R
// restarts, Escape goes back, H asks for a hint; Ctrl+Z, BackSpace and Z undo. A touch
// hides the cursor. On the panel Return goes on, R plays the level again and Escape
// goes to level selection; in the settings the panel's own keys (SettingsPanel).
//
// Undo first lets go of a selected gem; otherwise it takes back the last move, back to
// the start; a restart forgets the moves. The hint searches a shortest solution from the
// board as it is, off the main thread within a budget of boards, and marks its first
// move on the board for two seconds; no move is made. A hint caps the stars of the
// level's next win at one, kept with the progress until that win (LevelProgress::
// MarkHintUsed): a restart, leaving and coming back do not lift it, and the panel says
// "HINT USED"; on a level from outside the sequence its Keeper keeps the cap the same
// way (the daily level's, per date), or it holds while the screen is open. Par and the two-star limit come
// from the table the build made (levels/par.txt); a level it does not know has its par searched in the
// background when it opens, and shows it once known, and the limit is worked out there after it (so too for a
// table written before it kept the limit). No frame ever waits on a search.
//
// On level 1, until it is first won, a guide shows how to play (LevelGuide); the
// settings show it again. The settings (SettingsPanel) switch sound, music, reduced
// motion (the board does not float, BoardMotion draws no glides or turns) and the
// high-contrast gem set; they open over the screen, which hears nothing else meanwhile.
//
// States: playing (board touches, the buttons and keys), won (nothing responds; the
// boards stay for 1.5 s), overlay (only the panel's buttons and keys).
//
// What is drawn moves: both boards follow moves and turns in motion (BoardMotion), the
// won board waves during the 1.5 s, and the panel fades and scales in. Holding a touch
// on the target board for kTargetHoldSeconds shows the target large over the play
// board, turned as the play board is, until the touch ends. None of it changes the
// rules, the timings or the trace.
//
// A level played from outside the game's sequence of levels (the level editor's
// test-play, a level file given on the command line, the daily level) comes with the
// scene to return to: back goes there. Such a play records no progress and reports no
// level start or end to the statistics; what it keeps, if anything (the daily level's
// best and its hint's cap), is the caller's, kept through the scene's Keeper. A win
// that is kept so shows the panel, titled as the level is (GameplayWinLayer::
// SetOutsideSequence): RETRY plays it again, the menu button goes back. A win that
// keeps nothing goes back by itself, 1.5 s after it, instead.
// Trace: "win" with the level index, the moves, the par (0 while not known) and the
// stars (0 when they could not be judged); "hint" with the move's two columns (from_x,
// from_y, to_x, to_y), or with "result" "budget" (the search gave up), "none" (the
// target cannot be reached) or "refused" (the solver cannot search this board);
// "cursor" with the cell (x, y) the keyboard's cursor moved to.
// Depends on TouchableLayerBase, Button, BoxController, GLPrimitiveDraw, LevelInfo,
// CCTileScroller, GameplayWinLayer, HintMarks, BoardCursor, LevelGuide, SettingsPanel,
// ScreenParts, LevelProgress, Par, BackgroundSolver, SoundManager, EventLocator
// (Event_GameplayBlockMoved), TotalTimeCounter, MathHelper, SceneManager,
// ZorbelSelectLevelLayer, sk::SWLevelUp, QFunction, the engine's key handlers and files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/CCTileScroller.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "CommonClasses/Ferrox/SharedPtr.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/GLPrimitiveDraw.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/BoardCursor.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
#include "ZorbelGame/Screens/HintMarks.h"
#include "ZorbelGame/Screens/LevelGuide.h"
#include "ZorbelGame/Screens/SceneBase.h"
#include "ZorbelGame/Screens/SettingsPanel.h"
#include "eng/keys.h"
#include "eng/label.h"
#include "eng/runtime.h"
#include "puzzle/BackgroundSolver.h"
#include "puzzle/Par.h"

class ZorbelGameplayLayer : public TouchableLayerBase, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag {
        kBackTag = 1001,
        kRestartTag = 1002,
        kTurnUpTag = 1003,
        kTurnDownTag = 1004,
        kUndoTag = 1005,
        kHintTag = 1006,
        kSettingsTag = 1007,
    };
    // A press on a free gem that moves this far becomes a drag.
    static constexpr float kDragStart = 12.0f;
    // The settings open over the screen at this drawing order.
    static constexpr int kSettingsZ = 40;
    // The play board's centre, as fractions of the window, before the float offset.
    static constexpr float kPlayBoardX = 0.47f;
    static constexpr float kPlayBoardY = 0.6f;
    // How far the play board floats up and down, in points, and how fast the phase runs.
    static constexpr float kFloatAmplitude = 5.0f;
    static constexpr float kFloatPhasePerSecond = 0.25f;
    // From the win to the panel.
    static constexpr float kOverlayDelay = 1.5f;
    // How long a hint's marks, or the hint button's word that it found none, stay.
    static constexpr float kHintSeconds = 2.0f;
    // The hint's search: the boards it may keep and the memory they may take. The
    // shipped levels need at most a tenth of it from any position a player reaches.
    static constexpr std::uint64_t kHintStates = 300'000;
    static constexpr std::size_t kHintBytes = 48u << 20;
    // The search for the par of a level the table does not know, once when it opens.
    static constexpr std::uint64_t kParStates = 1'000'000;
    static constexpr std::size_t kParBytes = 96u << 20;
    // Where the build put the par of the shipped levels.
    static constexpr const char* kParTablePath = "levels/par.txt";
    // What the hint button says when it has no move to show.
    static constexpr const char* kHintBudgetText = "NO HINT FOUND";
    static constexpr const char* kHintNoneText = "NO SOLUTION";
    static constexpr const char* kHintRefusedText = "NO HINT HERE";
    // The win wave starts once the last gem has landed.
    static constexpr float kWinWaveDelay = 0.3f;
    // How long a touch rests on the target board before the large target shows.
    static constexpr float kTargetHoldSeconds = 0.2f;
    // The large target is drawn over the play board, on a veil that dims it.
    static constexpr int kTargetPreviewZ = 5;

    // Makes the scene a level played from outside the sequence returns to.
    using ReturnScene = QFunction<SceneBase*()>;
    // What a level from outside the sequence keeps, if anything: its caller's (the daily
    // level's best and its hint's cap, per date). A part left empty keeps nothing.
    struct Keeper {
        // Told of the win: its moves and stars; answers whether the win beats every
        // earlier one kept (the panel's "NEW BEST!").
        QFunction<bool(int moves, int stars)> win;
        // Whether a hint shown on the level before still caps its next win; told of a
        // hint shown.
        QFunction<bool()> hintUsed;
        QFunction<void()> hintShown;
    };

    // A screen for a deep copy of `level` that plays from its start grid.
    static SceneBase* GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level);
    // The same for a level from outside the sequence, which goes back to `returnTo`
    // (and keeps with `keeper` what it keeps); `title`, if given, stands where the
    // level's number would.
    static SceneBase* GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level, ReturnScene returnTo,
                               Keeper keeper = Keeper(), const std::string& title = std::string());
    // A level file read as the game reads its levels and checked that it can be played
    // (the programs' --level and FILE.lvl); null with the reason in `error`, one line.
    static MemoryManagement::shared_ptr<LevelInfo> ReadLevelToPlay(const std::string& path,
                                                                   std::string& error);
    ~ZorbelGameplayLayer() override;

    void OnEnter() override;
    void OnLeave() override;
    // Everything laid out anew for the new width; the game, the panel, the settings,
    // the hint's marks, the guide and the large target stay as they were.
    void OnScreenResized() override;
    // Drifts the background and floats the play board.
    void Update(float dt) override;
    void OnTouchesBegan(const eng::TouchList& touches) override;
    void OnTouchesMoved(const eng::TouchList& touches) override;
    void OnTouchesEnded(const eng::TouchList& touches) override;
    void OnTouchesCancelled(const eng::TouchList& touches) override;

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override;
    void onClickAction(ig_interface::Button* button) override;

    // Listener of Event_GameplayBlockMoved: the win test.
    void OnBlockMoved();
    // Back to the start arrangement on both boards, unturned, no selection.
    void ButResetClick();
    void ButBackClick();
    void ButRotateClick(int quarterTurns);
    // Lets go of a selected gem, else takes back the last move; nothing once won.
    void ButUndoClick();
    // Starts the hint's search from the board as it is; nothing once won or while a
    // search is under way.
    void ButHintClick();
    // The keys of the screen, the panel and the settings (see above).
    void OnKeyPressed(const eng::KeyPress& press);
    // Back to where the level came from, as the back button goes.
    void GoBack();
    // Opens the settings over the screen; closing them brings the screen back.
    void OpenSettings();
    void CloseSettings();
    void LoadLevel();
    void GoToNextLevel();
    // A hook for what should happen once the panel is up; nothing yet.
    void OnLevelEnded() {}

    // What the screen shows, for tests.
    BoxController* GetPlayBoard() const { return playBoard_; }
    BoxController* GetTargetBoard() const { return targetBoard_; }
    GameplayWinLayer* GetOverlay() const { return overlay_; }
    // The large target while a touch is held on the small one, else null.
    BoxController* GetTargetPreview() const { return targetPreview_; }
    const MemoryManagement::shared_ptr<LevelInfo>& GetLevel() const { return level_; }
    float GetFloatPhase() const { return floatPhase_; }
    eng::Vec2 GetBoardBasePosition() const { return boardBasePosition_; }
    // The float offset for a phase: 0 at the phases 0.5, 2.5, ...; ±5 at whole numbers.
    static float FloatOffset(float phase);

    // The moves made (less those undone), the par once known, whether a hint was shown.
    int GetMoveCount() const;
    std::optional<int> GetPar() const { return par_; }
    // What each star asks of a win, once the par and the median greedy game are known.
    std::optional<StarLimits> GetStarLimits() const { return starLimits_; }
    bool HintUsed() const { return hintUsed_; }
    eng::TextLabel* GetLevelLabel() const { return levelLabel_; }
    eng::TextLabel* GetMovesLabel() const { return movesLabel_; }
    eng::TextLabel* GetParLabel() const { return parLabel_; }
    eng::TextLabel* GetHintLabel() const { return hintLabel_; }
    const HintMarks& GetHintMarks() const { return hintMarks_; }
    const BoardCursor& GetCursor() const { return cursor_; }
    const LevelGuide& GetGuide() const { return guide_; }
    SettingsPanel* GetSettings() const { return settings_; }
    bool IsDragging() const { return dragging_; }
    // The searches, for tests that wait for them (null until one is started).
    BackgroundSolver* GetHintSolver() const { return hintSolver_.get(); }
    BackgroundSolver* GetParSolver() const { return parSolver_.get(); }
    // For tests: the hint's budget.
    void SetHintBudget(std::uint64_t states, std::size_t bytes) {
        hintStates_ = states;
        hintBytes_ = bytes;
    }
    // The entry of `level` in the table of the shipped levels, read anew each time (it
    // is small): its par and, in a table that keeps it, its two-star limit; none for a
    // level it does not list, and none with one log line when the file is missing or
    // damaged, so that the par is searched instead.
    static std::optional<ParEntry> ShippedEntry(const LevelInfo& level);
    static std::optional<int> ShippedPar(const LevelInfo& level);

private:
    ZorbelGameplayLayer(MemoryManagement::shared_ptr<LevelInfo> level, ReturnScene returnTo, Keeper keeper,
                        const std::string& title)
        : level_(level), returnTo_(returnTo), keeper_(keeper), title_(title) {}
    // Whether the level is one of the game's sequence (no scene to return to).
    bool InSequence() const { return returnTo_.IsEmpty(); }
    // Won: the panel is on its way, or a level from outside the sequence is done.
    bool IsWon() const { return overlay_ || wonOutOfSequence_; }

    // Where the screen's button of `tag` stands on a screen of `window`.
    static eng::Vec2 ButtonPlace(int tag, eng::Size window);
    eng::Vec2 TargetBoardCentre() const;
    // The labels along the top and the hint button's word where they belong now.
    void PlaceLabels();
    // The play board's centre for a float offset; its size.
    eng::Vec2 PlayBoardCentre(float offset) const;
    float PlayBoardSize() const;
    // A deep copy of `level` working on `grid`.
    static MemoryManagement::shared_ptr<LevelInfo> CopyWorkingOn(const LevelInfo& level,
                                                                 LevelInfo::WorkingGrid grid);
    void ShowOverlay();
    // The screen's own buttons (its direct children), not the panel's.
    std::vector<ig_interface::Button*> ScreenButtons() const;
    // The labels along the top, from the board and the par.
    void UpdateCounter();
    // A level's file name in the level label, made to fit its place.
    void ShowFileName(const std::string& name);
    // The par and the star limits from the table, or their search.
    void FindPar();
    // The star limits of the level of par `par`, worked out now (a win that came before
    // the background's answer).
    StarLimits StarLimitsNow(int par);
    void OnHintFound(const SolveResult& result, const LevelArray3D& askedGrid);
    // The hint button's word for a while; empty hides it.
    void SayOnHintButton(const std::string& text);
    // Hides the marks and the word and forgets a search under way: the board changed.
    void DropHint();
    void ShowTargetPreview();
    void HideTargetPreview();
    // After a tap of any kind on the play board: the guide follows what it did.
    void AfterBoardTap(size_t historyBefore);
    void EndDrag();
    // The keyboard's pick or put at the cursor.
    void TapAtCursor();

    GLPrimitiveDraw* drawer_ = nullptr;   // owned
    BoxController* playBoard_ = nullptr;  // children of the screen while it is entered
    BoxController* targetBoard_ = nullptr;
    CCTileScroller* background_ = nullptr;
    eng::Vec2 boardBasePosition_;
    float laidOutWidth_ = 0.0f;  // the virtual screen's width the content was laid out for
    float floatPhase_ = 0.0f;
    MemoryManagement::shared_ptr<LevelInfo> level_;
    GameplayWinLayer* overlay_ = nullptr;

    eng::TextLabel* levelLabel_ = nullptr;  // children of the screen while it is entered
    eng::TextLabel* movesLabel_ = nullptr;
    eng::TextLabel* parLabel_ = nullptr;
    eng::TextLabel* hintLabel_ = nullptr;
    std::optional<int> par_;
    std::optional<StarLimits> starLimits_;
    bool hintUsed_ = false;
    HintMarks hintMarks_;
    float hintMarksLeft_ = 0.0f;  // seconds the marks stay
    float hintLabelLeft_ = 0.0f;  // seconds the hint button's word stays
    std::uint64_t hintStates_ = kHintStates;
    std::size_t hintBytes_ = kHintBytes;
    std::unique_ptr<BackgroundSolver> hintSolver_;
    std::unique_ptr<BackgroundSolver> parSolver_;
    eng::Runtime::KeyHandlerId keyHandler_ = 0;
    // A touch resting on the target board: for how long so far, below 0 when none.
    float targetHold_ = -1.0f;
    BoxController* targetPreview_ = nullptr;  // a child while shown
    eng::Node* targetVeil_ = nullptr;         // a child while shown
    ReturnScene returnTo_;
    Keeper keeper_;
    std::string title_;              // empty: "LEVEL N"
    bool wonOutOfSequence_ = false;  // the win of a level from outside the sequence
    BoardCursor cursor_;
    LevelGuide guide_;
    SettingsPanel* settings_ = nullptr;  // a child while open
    // A press that picked a gem up may become a drag; where it went down, how far it is.
    bool dragCandidate_ = false;
    bool dragging_ = false;
    eng::Vec2 dragStart_;
    eng::Vec2 dragOffset_;
};
