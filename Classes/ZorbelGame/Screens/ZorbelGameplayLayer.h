// ZorbelGameplayLayer: the screen on which one level is played. The play board (the
// level's start arrangement, moved by the player's taps) floats gently up and down;
// a small target board shows the arrangement to build. Four buttons: back to level
// selection, restart, and a quarter turn of both boards either way. The move that
// completes the target records the progress, plays "win" and, 1.5 s later, hides the
// boards and buttons behind the level-complete panel (GameplayWinLayer).
//
// States: playing (board touches and the four buttons), won (nothing responds; the
// boards stay for 1.5 s), overlay (only the panel's buttons).
//
// What is drawn moves: both boards follow moves and turns in motion (BoardMotion), the
// won board waves during the 1.5 s, and the panel fades and scales in. Holding a touch
// on the target board for kTargetHoldSeconds shows the target large over the play
// board, turned as the play board is, until the touch ends. None of it changes the
// rules, the timings or the trace.
//
// A level played from outside the game's sequence of levels (the level editor's
// test-play, a level file given on the command line) comes with the scene to return
// to: back goes there, and so does the win, 1.5 s after it, instead of the panel. Such
// a play records no progress and reports no level start or end to the statistics.
// Trace: "win" with the level index when the target is reached.
// Depends on TouchableLayerBase, Button, BoxController, GLPrimitiveDraw, LevelInfo,
// CCTileScroller, GameplayWinLayer, ScreenParts, LevelProgress,
// SoundManager, EventLocator (Event_GameplayBlockMoved), TotalTimeCounter, MathHelper,
// SceneManager, ZorbelSelectLevelLayer, sk::SWLevelUp, QFunction.
#pragma once

#include "BoxController.h"
#include "Button.h"
#include "CCTileScroller.h"
#include "GLPrimitiveDraw.h"
#include "GameplayWinLayer.h"
#include "LevelInfo.h"
#include "QFunction.h"
#include "SceneBase.h"
#include "SharedPtr.h"
#include "TouchableLayerBase.h"

class ZorbelGameplayLayer : public TouchableLayerBase, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag { kBackTag = 1001, kRestartTag = 1002, kTurnUpTag = 1003, kTurnDownTag = 1004 };
    // The play board's centre, as fractions of the window, before the float offset.
    static constexpr float kPlayBoardX = 0.47f;
    static constexpr float kPlayBoardY = 0.6f;
    // How far the play board floats up and down, in points, and how fast the phase runs.
    static constexpr float kFloatAmplitude = 5.0f;
    static constexpr float kFloatPhasePerSecond = 0.25f;
    // From the win to the panel.
    static constexpr float kOverlayDelay = 1.5f;
    // The win wave starts once the last gem has landed.
    static constexpr float kWinWaveDelay = 0.3f;
    // How long a touch rests on the target board before the large target shows.
    static constexpr float kTargetHoldSeconds = 0.2f;
    // The large target is drawn over the play board, on a veil that dims it.
    static constexpr int kTargetPreviewZ = 5;

    // Makes the scene a level played from outside the sequence returns to.
    using ReturnScene = QFunction<SceneBase*()>;

    // A screen for a deep copy of `level` that plays from its start grid.
    static SceneBase* GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level);
    // The same for a level from outside the sequence, which goes back to `returnTo`.
    static SceneBase* GetScene(const MemoryManagement::shared_ptr<LevelInfo>& level, ReturnScene returnTo);
    ~ZorbelGameplayLayer() override;

    void OnEnter() override;
    void OnLeave() override;
    // Drifts the background and floats the play board.
    void Update(float dt) override;
    void OnTouchesBegan(const eng::TouchList& touches) override;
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
    void LoadLevel();
    void GoToNextLevel();
    // A hook for what should happen once the panel is up; nothing yet.
    void OnLevelEnded() {}

    // What the screen shows, for tests.
    BoxController* GetPlayBoard() const { return m_playBoard; }
    BoxController* GetTargetBoard() const { return m_targetBoard; }
    GameplayWinLayer* GetOverlay() const { return m_overlay; }
    // The large target while a touch is held on the small one, else null.
    BoxController* GetTargetPreview() const { return m_targetPreview; }
    const MemoryManagement::shared_ptr<LevelInfo>& GetLevel() const { return m_level; }
    float GetFloatPhase() const { return m_floatPhase; }
    eng::Vec2 GetBoardBasePosition() const { return m_boardBasePosition; }
    // The float offset for a phase: 0 at the phases 0.5, 2.5, ...; ±5 at whole numbers.
    static float FloatOffset(float phase);

private:
    ZorbelGameplayLayer(MemoryManagement::shared_ptr<LevelInfo> level, ReturnScene returnTo)
        : m_level(level), m_returnTo(returnTo) {}
    // Whether the level is one of the game's sequence (no scene to return to).
    bool InSequence() const { return m_returnTo.IsEmpty(); }

    // The play board's centre for a float offset; its size.
    eng::Vec2 PlayBoardCentre(float offset) const;
    float PlayBoardSize() const;
    // A deep copy of `level` working on `grid`.
    static MemoryManagement::shared_ptr<LevelInfo> CopyWorkingOn(const LevelInfo& level, LevelInfo::WorkingGrid grid);
    void ShowOverlay();
    void ShowTargetPreview();
    void HideTargetPreview();

    GLPrimitiveDraw* m_drawer = nullptr;       // owned
    BoxController* m_playBoard = nullptr;      // children of the screen while it is entered
    BoxController* m_targetBoard = nullptr;
    CCTileScroller* m_background = nullptr;
    eng::Vec2 m_boardBasePosition;
    float m_floatPhase = 0.0f;
    MemoryManagement::shared_ptr<LevelInfo> m_level;
    GameplayWinLayer* m_overlay = nullptr;
    // A touch resting on the target board: for how long so far, below 0 when none.
    float m_targetHold = -1.0f;
    BoxController* m_targetPreview = nullptr;  // a child while shown
    eng::Node* m_targetVeil = nullptr;          // a child while shown
    ReturnScene m_returnTo;
    bool m_wonOutOfSequence = false;  // the win of a level from outside the sequence
};
