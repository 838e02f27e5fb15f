// Runtime: the frame loop and everything global to it — the running scene and scene
// changes, per-frame handlers, running actions, the main-thread task queue, input
// routing, the dialog overlay, the design resolution, the draw-call counter.
//
// One frame (RunFrame), in this order:
//   1. frame number + 1, frame time taken;
//   2. tasks posted since the last frame run (in posting order; a task posted while
//      they run waits for the next frame);
//   3. a requested scene change is applied (ReplaceScene always takes effect here, at
//      the start of the frame after the request);
//   4. input: the back end delivers touches, text and keys (touch listeners, the
//      attached text field);
//   5. per-frame handlers by priority, lower first (-100 before 0), ties in the order
//      they were added; node updates run among the handlers of priority 0;
//   6. actions, in the order they were run;
//   7. end-of-frame release (creation references handed over during the frame);
//   8. draw: the running scene, then the dialog overlay, then (when shown) the frame
//      statistics; the renderer presents.
// A stopped runtime (in the background) runs no frames until Resume().
//
// Screen: the design resolution is scaled uniformly to cover the whole frame without
// borders (scale = the larger of the two ratios), so part of the design area may fall
// outside the frame; VisibleSize() is the part that shows, centred. Fit (the smaller
// ratio) shows the whole design area instead, with bars beside it, so that no button is
// cut off: for a desktop window that the user resized to another shape, until the game
// has laid its screens out for it, and for a frame whose shape they are not laid out
// for. Drawing is clipped to the design area, and so the frame statistics are drawn in
// the part of it that shows, never in a bar.
// Depends on node.h, action.h, touch.h, render.h, keys.h, text_input.h, dialogs.h,
// frame_stats.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "eng/action.h"
#include "eng/dialogs.h"
#include "eng/draw_list.h"
#include "eng/frame_stats.h"
#include "eng/geometry.h"
#include "eng/keys.h"
#include "eng/node.h"
#include "eng/render.h"
#include "eng/text_input.h"
#include "eng/touch.h"

namespace eng {

class Backend;

class Runtime {
public:
    static Runtime& Inst();
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Drops scenes, handlers, actions, tasks, listeners and dialogs and starts again at
    // frame 0 (tests).
    void Reset();

    // --- screen ---
    void SetFrameSize(Size pixels);
    Size FrameSize() const { return frameSize_; }
    void SetDesignResolution(Size design);
    enum class ScalePolicy { Cover, Fit };
    void SetScalePolicy(ScalePolicy policy);
    ScalePolicy GetScalePolicy() const { return scalePolicy_; }
    Size DesignSize() const { return designSize_; }
    Size VisibleSize() const;
    Vec2 VisibleOrigin() const;  // design units, bottom left of what shows
    float Scale() const;         // pixels per design unit
    Vec2 PixelToView(Vec2 pixel) const;
    Vec2 ViewToWorld(Vec2 view) const;
    Vec2 WorldToView(Vec2 world) const;
    View CurrentView() const;

    // --- scenes ---
    // The first scene runs at once; later calls act like ReplaceScene.
    void RunWithScene(Scene* scene);
    // The scene becomes the running scene at the start of the next frame; the old one
    // leaves the running scene, is cleaned up and released. A later request before
    // then wins. A transition as the new scene takes the old one over instead.
    void ReplaceScene(Scene* scene);
    Scene* RunningScene() const { return running_; }
    Scene* PendingScene() const { return pending_; }
    // Called by Transition::Finish.
    void FinishTransition(Scene* transition, Scene* in);

    // --- the loop ---
    void SetFrameInterval(double seconds) { interval_ = seconds; }
    double FrameInterval() const { return interval_; }
    void Stop() { stopped_ = true; }     // going to the background
    void Resume() { stopped_ = false; }  // back to the foreground
    bool Stopped() const { return stopped_; }
    void RunFrame(float dt);
    // Runs frames until the back end has no more or Quit() is called; returns 0.
    int Run(Backend& backend);
    // Run in three steps, for a platform that calls back once per frame (a browser)
    // instead of letting a loop wait: Start attaches the back end and opens it (false:
    // nothing to run), each Step runs one frame (false once the run is over), Finish
    // closes and detaches it.
    bool Start(Backend& backend);
    bool Step();
    void Finish();
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }
    // The user asks to end the program (closing the window, a script's `quit`). With no
    // guard set the run ends as by Quit(); a guard is asked first and may hold the end
    // (returns false), for example to ask about unsaved work, and call Quit() later
    // itself. True when the run ends.
    bool RequestQuit();
    // The one guard (empty: none); the screen that sets it clears it when it goes.
    void SetQuitGuard(std::function<bool()> guard) { quitGuard_ = std::move(guard); }
    bool HasQuitGuard() const { return static_cast<bool>(quitGuard_); }
    uint64_t FrameNumber() const { return frame_; }
    float DeltaTime() const { return dt_; }
    double TotalTime() const { return totalTime_; }
    Backend* GetBackend() const { return backend_; }
    Renderer* GetRenderer() const;

    // --- per-frame handlers ---
    using HandlerId = uint64_t;
    HandlerId AddFrameHandler(int priority, std::function<void(float dt)> handler);
    void RemoveFrameHandler(HandlerId id);
    void PauseFrameHandler(HandlerId id, bool paused);
    // Used by Node::ScheduleUpdate / UnscheduleUpdate.
    void AddNodeUpdate(Node* node);
    void RemoveNodeUpdate(Node* node);

    // --- actions (used by Node) ---
    void AddAction(Node* target, Action* action);
    void RemoveAction(Action* action);
    void RemoveActionsOf(Node* target);
    void RemoveActionByTag(Node* target, int tag);
    Action* FindAction(const Node* target, int tag) const;
    int RunningActionCount() const;

    // --- tasks: any thread may post; they run on the main thread at the next frame ---
    void Post(std::function<void()> task);

    // --- work handed to other threads, counted so that a scripted run can wait for it
    // (the script's "wait"): whoever hands work to a thread begins it on the main thread
    // and ends it, from any thread, once the work is done and its answer, if any, posted.
    void BeginBackgroundWork();
    void EndBackgroundWork();
    int BackgroundWorkCount() const;
    // Blocks until no work is counted, or `seconds` of real time have passed (false).
    bool WaitForBackgroundWork(double seconds);

    // --- input ---
    TouchDispatch& Touches() { return touches_; }
    // Where the pointer was last seen, in world units: the last touch, or a mouse that
    // moves over the window with no button down (InjectPointer). False before any.
    bool PointerLocation(Vec2& world) const;
    void InjectPointer(Vec2 view);
    void InjectTouches(TouchPhase phase, const std::vector<TouchDispatch::Point>& points);
    void InjectTouch(TouchPhase phase, int id, Vec2 view) { InjectTouches(phase, {{id, view}}); }
    TextInput* KeyboardTarget() const { return keyboardTarget_; }
    void SetKeyboardTarget(TextInput* field);  // used by TextInput
    void InjectText(const std::string& utf8);
    // A key press. While a text field is being edited it takes Return, Escape and
    // BackSpace without Control (letters reach it as typed text) and no handler hears
    // anything. An open dialog takes Return (its default button) and Escape (its
    // cancel), and no handler hears anything. Otherwise every key handler hears the
    // press, in the order they were added, unless a host's full-screen view is open or a
    // scene transition runs: whenever nothing could be touched either.
    void InjectKey(KeyPress press);
    using KeyHandlerId = uint64_t;
    KeyHandlerId AddKeyHandler(std::function<void(const KeyPress&)> handler);
    // A handler removed while a press is delivered hears nothing more; one added then
    // hears the next press.
    void RemoveKeyHandler(KeyHandlerId id);
    std::size_t KeyHandlerCount() const { return keyHandlers_.size(); }

    // --- dialogs: an overlay drawn over the running scene, hearing touches first ---
    Node* Overlay();
    Dialogs& GetDialogs() { return dialogs_; }
    // A host's full-screen view on the overlay (a stand-in for a native window, such as
    // a video) takes every touch while it is shown, as an open dialog does.
    void SetOverlayModal(bool modal) { overlayModal_ = modal; }
    bool OverlayModal() const { return overlayModal_; }

    // --- drawing ---
    void AddDrawCalls(int count);
    int DrawCallsLastFrame() const { return drawCallsLastFrame_; }
    uint64_t DrawCallsTotal() const { return drawCallsTotal_; }
    int QuadsLastFrame() const { return quadsLastFrame_; }
    // The on-screen frame statistics (frame time, draw calls, quads): hidden until shown.
    void SetStatsShown(bool shown) { stats_.SetShown(shown); }
    bool StatsShown() const { return stats_.Shown(); }
    FrameStats& Stats() { return stats_; }
    // Direct polygons (debug drawing) with the program in use: forwarded to the
    // renderer; nothing is drawn without one. The caller counts its draw calls.
    void DrawLineLoop(const Vec2* points, int count);
    void DrawTriangleFan(const Vec2* points, int count);

private:
    struct Handler {
        HandlerId id;
        int priority;
        std::function<void(float)> fn;
        Node* node;  // a node update when set
        bool paused;
        bool removed;
    };
    struct Running {
        Node* target;
        Action* action;  // null once removed
    };

    void ApplyPendingScene();
    void RunHandlers(float dt);
    void InsertHandler(Handler handler);
    void RunActions(float dt);
    void RunTasks();
    void Draw();
    void UpdateTouchRoots();
    // The running scene may be touched and hears keys: no dialog, modal overlay or
    // transition stands in front of it.
    bool SceneTakesInput() const;
    void LeaveScene(Scene* scene);
    // After the frame, the design area or the policy changed: the overlay and the open
    // dialogs follow what shows.
    void ScreenChanged();

    Size frameSize_{1136, 640};
    Size designSize_{1136, 640};
    ScalePolicy scalePolicy_ = ScalePolicy::Cover;

    Scene* running_ = nullptr;
    Scene* pending_ = nullptr;

    double interval_ = 1.0 / 60.0;
    bool stopped_ = false;
    bool quit_ = false;
    std::function<bool()> quitGuard_;
    uint64_t frame_ = 0;
    float dt_ = 0.0f;
    double totalTime_ = 0.0;
    Backend* backend_ = nullptr;
    bool opened_ = false;  // the back end said yes to Open

    std::vector<Handler> handlers_;
    std::vector<Handler> addedDuringRun_;
    bool runningHandlers_ = false;
    bool handlersNeedCompacting_ = false;
    HandlerId nextHandler_ = 1;

    std::vector<Running> actions_;
    bool actionsNeedCompacting_ = false;

    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    mutable std::mutex backgroundMutex_;
    std::condition_variable backgroundDone_;
    int backgroundWork_ = 0;
    std::vector<std::function<void()>> runningTasks_;

    TouchDispatch touches_;
    bool pointerKnown_ = false;
    Vec2 pointerView_;
    TextInput* keyboardTarget_ = nullptr;
    struct KeyHandler {
        KeyHandlerId id;
        std::function<void(const KeyPress&)> fn;
    };
    std::vector<KeyHandler> keyHandlers_;
    KeyHandlerId nextKeyHandler_ = 1;

    Node* overlay_ = nullptr;
    Dialogs dialogs_;
    bool overlayModal_ = false;

    DrawContext draw_;
    DrawList drawList_;
    FrameStats stats_;
    int drawCallsThisFrame_ = 0;
    int drawCallsLastFrame_ = 0;
    uint64_t drawCallsTotal_ = 0;
    int quadsLastFrame_ = 0;
};

}  // namespace eng
