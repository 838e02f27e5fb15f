/*
 * Drives the engine one frame at a time. RunFrame runs posted tasks, applies a requested scene
 * change, polls input, runs per-frame handlers and then actions, drops frame-end references and
 * draws. A scene asked for through ReplaceScene waits in pending_ until the next frame, and each
 * scene held in running_ or pending_ carries one reference. The handler and action lists can
 * change while they are being walked, so removal only marks or empties an entry and the pass
 * erases it afterwards. Start, Step and Finish wrap this loop around a backend, in that order.
 */
#include "eng/runtime.h"

#include <algorithm>
#include <chrono>

#include "eng/audio.h"
#include "eng/backend.h"
#include "eng/layer.h"
#include "eng/log.h"
#include "eng/texture.h"
#include "eng/trace.h"
#include "eng/transition.h"

namespace eng {

Runtime& Runtime::Inst() {
    // Never destroyed: nodes released during process exit still reach it.
    static Runtime* instance = new Runtime;
    return *instance;
}

Runtime::Runtime() {
    // Reserving up front lets the lists grow to these sizes without reallocating; they can still
    // grow past them.
    handlers_.reserve(64);
    addedDuringRun_.reserve(16);
    actions_.reserve(256);
}

Runtime::~Runtime() = default;

// Clears scenes, lists, input state and counters, but keeps the frame size, the design size and
// the backend. The overlay and the scenes go first, so that what their teardown hands to the
// frame-end list is released by ReleasePending before the remaining handlers and actions are
// dropped.
void Runtime::Reset() {
    dialogs_.CloseAll();
    stats_.Reset();
    overlayModal_ = false;
    scalePolicy_ = ScalePolicy::Cover;
    if (overlay_) {
        overlay_->OnLeaveScene();
        overlay_->Cleanup();
        overlay_->Release();
        overlay_ = nullptr;
    }
    if (pending_) {
        pending_->Release();
        pending_ = nullptr;
    }
    if (running_) {
        // running_ is emptied before the scene is torn down, so code called from its teardown
        // finds no running scene.
        Scene* old = running_;
        running_ = nullptr;
        LeaveScene(old);
    }
    Object::ReleasePending();
    // nextHandler_ is not rewound, so an id kept from before the reset does not match a handler
    // added later.
    handlers_.clear();
    addedDuringRun_.clear();
    // An entry with a null action was already removed, and its count and reference were given back
    // then. The others still owe both.
    for (Running& entry : actions_) {
        if (entry.action) {
            entry.target->AdjustActionCount(-1);
            entry.action->Stop();
            entry.action->Release();
        }
    }
    actions_.clear();
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks_.clear();
    }
    touches_.Clear();
    keyboardTarget_ = nullptr;
    keyHandlers_.clear();
    stopped_ = false;
    quit_ = false;
    quitGuard_ = nullptr;
    pointerKnown_ = false;
    frame_ = 0;
    dt_ = 0.0f;
    totalTime_ = 0.0;
    interval_ = 1.0 / 60.0;
    drawCallsThisFrame_ = drawCallsLastFrame_ = 0;
    drawCallsTotal_ = 0;
    quadsLastFrame_ = 0;
    Trace::SetFrame(0);
}

// --- screen ---

void Runtime::SetFrameSize(Size pixels) {
    // Scale multiplies out of these sizes and VisibleSize divides by the scale, so a zero here
    // would end in a division by zero.
    if (pixels.width <= 0 || pixels.height <= 0) {
        log::Console("Runtime::SetFrameSize: a frame needs a positive width and height", log::Priority::Warn);
        return;
    }
    frameSize_ = pixels;
    ScreenChanged();
}

void Runtime::SetDesignResolution(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        log::Console("Runtime::SetDesignResolution: a design size needs a positive width and height",
                     log::Priority::Warn);
        return;
    }
    designSize_ = design;
    ScreenChanged();
}

void Runtime::SetScalePolicy(ScalePolicy policy) {
    scalePolicy_ = policy;
    ScreenChanged();
}

void Runtime::ScreenChanged() {
    // An overlay that does not exist yet needs nothing: Overlay() gives it the visible size of
    // that moment when it creates it.
    if (overlay_) overlay_->SetContentSize(VisibleSize());
    dialogs_.FollowScreen();
}

float Runtime::Scale() const {
    // For a 1920x1080 frame and a 960x640 design the ratios are 2 and 1.6875. Cover takes 2, so
    // the design is 1280 pixels high and 200 of them are cut off. Otherwise 1.6875 is taken, the
    // design is 1620 pixels wide and 300 pixels are left for bars.
    float byWidth = frameSize_.width / designSize_.width;
    float byHeight = frameSize_.height / designSize_.height;
    return scalePolicy_ == ScalePolicy::Cover ? std::max(byWidth, byHeight) : std::min(byWidth, byHeight);
}

Size Runtime::VisibleSize() const {
    // The frame measured in design units: 1920x1080 at scale 2 shows 960x540, and at 1.6875 about
    // 1137.8x640.
    float s = Scale();
    return Size(frameSize_.width / s, frameSize_.height / s);
}

Vec2 Runtime::VisibleOrigin() const {
    // Positive where the design is cropped, negative where bars are left. With a 960x640 design, a
    // visible 960x540 gives (0, 50), and a visible 1137.8x640 gives about (-88.9, 0).
    Size visible = VisibleSize();
    return Vec2((designSize_.width - visible.width) * 0.5f, (designSize_.height - visible.height) * 0.5f);
}

Vec2 Runtime::PixelToView(Vec2 pixel) const {
    float s = Scale();
    // The design area is centred on the frame; its top left may lie outside it.
    float left = (frameSize_.width - designSize_.width * s) * 0.5f;
    // For a 1080 pixel high frame and a 640 high design at scale 2 this is (1080 - 1280) / 2 =
    // -100, so pixel row 0 maps to view y 50, the first row of the design that shows.
    float top = (frameSize_.height - designSize_.height * s) * 0.5f;
    return Vec2((pixel.x - left) / s, (pixel.y - top) / s);
}

Vec2 Runtime::ViewToWorld(Vec2 view) const {
    // View y grows downwards from the top of the design area and world y upwards from its bottom:
    // with a height of 640, view y 50 is world y 590. The flip is its own inverse, so WorldToView
    // uses the same formula.
    return Vec2(view.x, designSize_.height - view.y);
}

Vec2 Runtime::WorldToView(Vec2 world) const {
    return Vec2(world.x, designSize_.height - world.y);
}

View Runtime::CurrentView() const {
    View view;
    view.design = designSize_;
    view.frame = frameSize_;
    // Scale and offset must stay the same as in PixelToView, or touches would land beside what is
    // drawn.
    view.scale = Scale();
    view.offset = Vec2((frameSize_.width - designSize_.width * view.scale) * 0.5f,
                       (frameSize_.height - designSize_.height * view.scale) * 0.5f);
    return view;
}

// --- scenes ---

void Runtime::RunWithScene(Scene* scene) {
    if (!scene) return;
    // Only the first scene starts at once. With one running or waiting, the change goes through
    // ReplaceScene and happens at the start of a frame.
    if (running_ || pending_) {
        ReplaceScene(scene);
        return;
    }
    scene->Retain();
    running_ = scene;
    running_->OnJoinScene();
    Trace::Emit("scene", {{"name", scene->Name()}, {"transition", false}});
    UpdateTouchRoots();
}

void Runtime::ReplaceScene(Scene* scene) {
    if (!scene) {
        log::Console("Runtime::ReplaceScene: no scene given", log::Priority::Warn);
        return;
    }
    // Retained before the waiting scene is released, so asking twice for the same scene cannot
    // drop its last reference in between. The latest request wins.
    scene->Retain();
    if (pending_) pending_->Release();
    pending_ = scene;
}

void Runtime::LeaveScene(Scene* scene) {
    // A scene that did not join is not told to leave, but it is still cleaned up. The Release
    // comes last because it may destroy the scene.
    if (scene->InRunningScene()) scene->OnLeaveScene();
    scene->Cleanup();
    scene->Release();
}

void Runtime::ApplyPendingScene() {
    if (!pending_) return;
    Scene* next = pending_;
    // Emptied before any scene code runs, so a ReplaceScene made from the callbacks below is kept
    // for the next frame instead of being overwritten.
    pending_ = nullptr;
    // A change asked for during a transition first completes the transition.
    if (auto* transition = dynamic_cast<Transition*>(running_)) transition->Finish();
    // Read only after Finish, because completing a transition through FinishTransition puts its
    // incoming scene into running_.
    Scene* old = running_;
    running_ = next;  // the pending reference becomes the running one
    if (auto* transition = dynamic_cast<Transition*>(next)) {
        // There is no Release here: the reference that running_ held on the old scene passes to
        // the transition. old is null if no scene was running.
        transition->TakeOver(old);  // the outgoing scene stays in the running scene
        next->OnJoinScene();
        Trace::Emit("scene", {{"name", transition->InScene() ? transition->InScene()->Name() : ""},
                              {"transition", true}});
    } else {
        // In a plain change the old scene is torn down before the new one joins, though running_
        // already names the new one.
        if (old) LeaveScene(old);
        next->OnJoinScene();
        Trace::Emit("scene", {{"name", next->Name()}, {"transition", false}});
    }
    UpdateTouchRoots();
}

void Runtime::FinishTransition(Scene* transition, Scene* in) {
    // A transition that no longer runs is ignored, so a late or repeated call changes nothing.
    if (running_ != transition || !in) return;
    // The runtime needs its own reference before LeaveScene below, which may destroy the
    // transition along with the references it holds.
    in->Retain();
    running_ = in;
    Trace::Emit("scene", {{"name", in->Name()}, {"transition", false}});
    // The transition leaves, and with it goes the outgoing scene it holds.
    LeaveScene(transition);
    UpdateTouchRoots();
}

bool Runtime::SceneTakesInput() const {
    // Also true when no scene runs, since dynamic_cast of a null pointer gives null.
    // UpdateTouchRoots then sets a null root.
    return !dialogs_.Open() && !overlayModal_ && dynamic_cast<Transition*>(running_) == nullptr;
}

void Runtime::UpdateTouchRoots() {
    if (dialogs_.Open() || overlayModal_) {
        // A dialog or modal overlay takes touches away from the scene altogether. Overlay()
        // creates the node if this is its first use.
        touches_.SetRoot(Overlay(), false);
    } else {
        // During a transition neither scene is touched.
        const bool takes = SceneTakesInput();
        touches_.SetRoot(takes ? running_ : nullptr, takes);
    }
}

// --- the loop ---

Renderer* Runtime::GetRenderer() const {
    return backend_ ? backend_->GetRenderer() : nullptr;
}

void Runtime::RunFrame(float dt) {
    // While stopped, a frame does nothing at all: the counter and the time stand still, and posted
    // tasks and a pending scene wait.
    if (stopped_) return;
    ++frame_;
    dt_ = dt;
    totalTime_ += dt;
    Trace::SetFrame(frame_);
    drawCallsThisFrame_ = 0;

    // The order matters: a scene change asked for by a task takes effect in this same frame, and
    // input polled afterwards meets the new scene. Handlers come before actions, so an action
    // added by a handler already gets its first step in this frame.
    RunTasks();
    ApplyPendingScene();
    UpdateTouchRoots();
    if (backend_) backend_->PollInput(*this);
    RunHandlers(dt);
    RunActions(dt);
    // Placed after handlers and actions, so an object they handed over with ReleaseAtFrameEnd
    // keeps that reference until both passes are done.
    Object::ReleasePending();
    Draw();
    if (backend_) backend_->Present();
}

int Runtime::Run(Backend& backend) {
    if (Start(backend)) {
        while (Step()) {
        }
    }
    // Runs even when Start failed, because Start attaches the renderer and audio device before it
    // tries to open the backend.
    Finish();
    return 0;
}

bool Runtime::Start(Backend& backend) {
    backend_ = &backend;
    quit_ = false;
    Textures::Inst().AttachRenderer(backend.GetRenderer());
    Audio::Inst().SetDevice(backend.GetAudio());
    opened_ = backend.Open(*this);
    return opened_;
}

bool Runtime::Step() {
    if (!backend_ || !opened_) return false;
    float dt = 0.0f;
    // quit_ is tested first, so after a quit the backend is not asked for another frame. NextFrame
    // fills in dt.
    if (quit_ || !backend_->NextFrame(*this, dt)) return false;
    RunFrame(dt);
    return true;
}

void Runtime::Finish() {
    if (!backend_) return;
    // Close is called only if Open succeeded. backend_ is cleared at the very end, which also
    // makes a second Finish do nothing.
    if (opened_) backend_->Close(*this);
    opened_ = false;
    Audio::Inst().SetDevice(nullptr);
    Textures::Inst().AttachRenderer(nullptr);
    Programs::Clear();
    backend_ = nullptr;
}

// --- per-frame handlers ---

void Runtime::InsertHandler(Handler handler) {
    // Sorted by priority; a new handler goes after those of the same priority.
    auto at = std::upper_bound(handlers_.begin(), handlers_.end(), handler.priority,
                               [](int priority, const Handler& h) { return priority < h.priority; });
    handlers_.insert(at, std::move(handler));
}

Runtime::HandlerId Runtime::AddFrameHandler(int priority, std::function<void(float)> fn) {
    Handler handler{nextHandler_++, priority, std::move(fn), nullptr, false, false};
    HandlerId id = handler.id;
    // Inserting into handlers_ now would shift the indexes RunHandlers walks by and could move the
    // closure that is being called.
    if (runningHandlers_) {
        addedDuringRun_.push_back(std::move(handler));  // runs from the next frame on
    } else {
        InsertHandler(std::move(handler));
    }
    return id;
}

void Runtime::RemoveFrameHandler(HandlerId id) {
    for (auto* list : {&handlers_, &addedDuringRun_}) {
        for (Handler& h : *list) {
            if (h.id == id && !h.removed) {
                // The entry and whatever its closure captured stay in memory until the next
                // RunHandlers pass erases them.
                h.removed = true;
                handlersNeedCompacting_ = true;
            }
        }
    }
}

void Runtime::PauseFrameHandler(HandlerId id, bool paused) {
    for (auto* list : {&handlers_, &addedDuringRun_}) {
        for (Handler& h : *list) {
            if (h.id == id) h.paused = paused;
        }
    }
}

void Runtime::AddNodeUpdate(Node* node) {
    // Node updates share the list with the function handlers, at priority 0. The node is not
    // retained, so RemoveNodeUpdate has to be called before it is destroyed.
    Handler handler{nextHandler_++, 0, nullptr, node, false, false};
    if (runningHandlers_) {
        addedDuringRun_.push_back(std::move(handler));
    } else {
        InsertHandler(std::move(handler));
    }
}

void Runtime::RemoveNodeUpdate(Node* node) {
    for (auto* list : {&handlers_, &addedDuringRun_}) {
        for (Handler& h : *list) {
            if (h.node == node && !h.removed) {
                h.removed = true;
                // The marked entry may outlast the node, so it must not go on naming it.
                h.node = nullptr;
                handlersNeedCompacting_ = true;
            }
        }
    }
}

void Runtime::RunHandlers(float dt) {
    runningHandlers_ = true;
    // By index: a handler may remove handlers (marked, not erased) while this runs.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        // This reference is used across the call, so handlers_ must not gain or lose elements
        // until the loop ends.
        Handler& h = handlers_[i];
        if (h.removed || h.paused) continue;
        if (h.node) {
            Node* node = h.node;
            if (!node->Ticking()) continue;
            node->Retain();  // an update may remove its own node
            node->Update(dt);
            node->Release();
        } else if (h.fn) {
            // Removal only marks the entry, so the closure outlives a call that removes it.
            h.fn(dt);
        }
    }
    runningHandlers_ = false;
    if (handlersNeedCompacting_) {
        std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
        handlersNeedCompacting_ = false;
    }
    // A handler both added and removed during the pass was only marked in this list, and is
    // dropped here without being inserted.
    for (Handler& h : addedDuringRun_) {
        if (!h.removed) InsertHandler(std::move(h));
    }
    addedDuringRun_.clear();
}

// --- actions ---

void Runtime::AddAction(Node* target, Action* action) {
    if (!target || !action) return;
    if (action->Target()) {
        log::Console("Runtime::AddAction: the action already runs; make a new one", log::Priority::Warn);
        return;
    }
    // The entry owns a reference to the action but not to the target, so a node's actions must be
    // removed before the node is destroyed.
    action->Retain();
    target->AdjustActionCount(1);
    actions_.push_back({target, action});
    action->Start(target);
}

void Runtime::RemoveAction(Action* action) {
    for (Running& entry : actions_) {
        if (entry.action == action) {
            entry.target->AdjustActionCount(-1);
            // Emptied rather than erased, because RunActions may be walking the list by index.
            // This comes before Stop and Release, so a nested removal no longer finds the action.
            entry.action = nullptr;
            actionsNeedCompacting_ = true;
            action->Stop();
            action->Release();
            return;
        }
    }
}

void Runtime::RemoveActionsOf(Node* target) {
    for (Running& entry : actions_) {
        if (entry.action && entry.target == target) {
            Action* action = entry.action;
            // The same order as in RemoveAction, but the walk goes on, since one node can run
            // several actions.
            entry.action = nullptr;
            target->AdjustActionCount(-1);
            actionsNeedCompacting_ = true;
            action->Stop();
            action->Release();
        }
    }
}

void Runtime::RemoveActionByTag(Node* target, int tag) {
    for (Running& entry : actions_) {
        if (entry.action && entry.target == target && entry.action->Tag() == tag) {
            // Only the first match goes, which is the one added earliest; others with the same tag
            // keep running.
            RemoveAction(entry.action);
            return;
        }
    }
}

Action* Runtime::FindAction(const Node* target, int tag) const {
    for (const Running& entry : actions_) {
        // The caller gets no reference of its own and must retain the action to keep it beyond its
        // removal.
        if (entry.action && entry.target == target && entry.action->Tag() == tag) return entry.action;
    }
    return nullptr;
}

int Runtime::RunningActionCount() const {
    int count = 0;
    for (const Running& entry : actions_) count += entry.action ? 1 : 0;
    return count;
}

void Runtime::RunActions(float dt) {
    // Actions run during this pass wait for the next frame.
    std::size_t count = actions_.size();
    // Entries are reached by index each time, because a step may add actions and make the vector
    // move its storage. An action whose target is not ticking keeps its place and its progress.
    for (std::size_t i = 0; i < count; ++i) {
        Action* action = actions_[i].action;
        if (!action) continue;
        Node* target = actions_[i].target;
        if (!target->Ticking()) continue;
        // Both stay alive through the step even if a callback removes them.
        action->Retain();
        target->Retain();
        action->Step(dt);
        // A callback may have removed the action during the step, so the entry is compared again
        // before a finished action is removed.
        if (actions_[i].action == action && action->Done()) RemoveAction(action);
        target->Release();
        action->Release();
    }
    if (actionsNeedCompacting_) {
        std::erase_if(actions_, [](const Running& entry) { return entry.action == nullptr; });
        actionsNeedCompacting_ = false;
    }
}

// --- tasks ---

void Runtime::Post(std::function<void()> task) {
    // The lock lets other threads post. The task itself runs on the thread that calls RunFrame, at
    // the start of a frame.
    std::lock_guard<std::mutex> lock(tasksMutex_);
    tasks_.push_back(std::move(task));
}

void Runtime::BeginBackgroundWork() {
    std::lock_guard<std::mutex> lock(backgroundMutex_);
    ++backgroundWork_;
}

void Runtime::EndBackgroundWork() {
    {
        std::lock_guard<std::mutex> lock(backgroundMutex_);
        // Each BeginBackgroundWork needs one End, or waiters do not see zero. An End too many
        // leaves the count at zero instead of going negative.
        if (backgroundWork_ > 0) --backgroundWork_;
    }
    // Notified after the lock is gone, so a woken waiter does not run straight into a mutex still
    // held here.
    backgroundDone_.notify_all();
}

int Runtime::BackgroundWorkCount() const {
    std::lock_guard<std::mutex> lock(backgroundMutex_);
    return backgroundWork_;
}

bool Runtime::WaitForBackgroundWork(double seconds) {
    std::unique_lock<std::mutex> lock(backgroundMutex_);
    // Returns at once if no work is open, and false if the time runs out first. The condition is
    // tested on each wake-up, so an End that leaves other work open does not finish the wait.
    return backgroundDone_.wait_for(lock, std::chrono::duration<double>(seconds),
                                    [this] { return backgroundWork_ == 0; });
}

void Runtime::RunTasks() {
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        if (tasks_.empty()) return;
        // Swapping lets the tasks run without the lock: a task may call Post without deadlock, and
        // what it posts runs in the next frame.
        runningTasks_.swap(tasks_);
    }
    for (auto& task : runningTasks_) {
        if (task) task();
    }
    runningTasks_.clear();
}

// --- input ---

bool Runtime::RequestQuit() {
    if (quitGuard_) {
        // A copy: the guard may clear itself.
        const std::function<bool()> guard = quitGuard_;
        // The guard refuses the quit by returning false; without a guard the request goes straight
        // through.
        if (!guard()) return false;
    }
    Quit();
    return true;
}

bool Runtime::PointerLocation(Vec2& world) const {
    if (!pointerKnown_) return false;
    world = ViewToWorld(pointerView_);
    return true;
}

void Runtime::InjectPointer(Vec2 view) {
    pointerKnown_ = true;
    pointerView_ = view;
}

void Runtime::InjectTouches(TouchPhase phase, const std::vector<TouchDispatch::Point>& points) {
    // The first point becomes the pointer location. An empty list leaves the last known one in
    // place.
    if (!points.empty()) InjectPointer(points.front().view);
    UpdateTouchRoots();
    touches_.Deliver(phase, points);
}

void Runtime::SetKeyboardTarget(TextInput* field) {
    bool wasActive = keyboardTarget_ != nullptr;
    keyboardTarget_ = field;
    bool active = field != nullptr;
    // Moving from one field straight to another is no change for the backend; it hears only of the
    // first field gained and the last one lost.
    if (backend_ && active != wasActive) backend_->SetTextInputActive(active);
}

void Runtime::InjectText(const std::string& utf8) {
    if (keyboardTarget_) keyboardTarget_->InsertText(utf8);
}

void Runtime::InjectKey(KeyPress press) {
    if (keyboardTarget_) {
        const bool editing =
            press.key == Key::Return || press.key == Key::Escape || press.key == Key::BackSpace;
        // A field being edited swallows the key in every case: only these three keys without ctrl
        // reach it, and no dialog or scene handler sees the rest. Typed characters arrive through
        // InjectText.
        if (editing && !press.ctrl) keyboardTarget_->PressKey(press.key);
        return;
    }
    // An open dialog answers to Return and Escape, as to a tap on its buttons.
    if (dialogs_.Open() && !overlayModal_) {
        dialogs_.KeyPressed(press);
        return;
    }
    if (!SceneTakesInput()) return;
    // The ids are noted first, so a handler added during this key press is not called for it, and
    // one removed meanwhile is skipped.
    std::vector<KeyHandlerId> ids;
    ids.reserve(keyHandlers_.size());
    for (const KeyHandler& handler : keyHandlers_) ids.push_back(handler.id);
    for (KeyHandlerId id : ids) {
        auto found = std::find_if(keyHandlers_.begin(), keyHandlers_.end(),
                                  [id](const KeyHandler& handler) { return handler.id == id; });
        if (found == keyHandlers_.end()) continue;  // removed by an earlier handler
        // A copy: the handler may add or remove handlers, which moves the list.
        std::function<void(const KeyPress&)> fn = found->fn;
        if (fn) fn(press);
    }
}

Runtime::KeyHandlerId Runtime::AddKeyHandler(std::function<void(const KeyPress&)> handler) {
    const KeyHandlerId id = nextKeyHandler_++;
    keyHandlers_.push_back({id, std::move(handler)});
    return id;
}

void Runtime::RemoveKeyHandler(KeyHandlerId id) {
    // Erasing at once is fine even from inside a key handler, because InjectKey walks its own list
    // of ids and calls a copy of the function.
    keyHandlers_.erase(std::remove_if(keyHandlers_.begin(), keyHandlers_.end(),
                                      [id](const KeyHandler& handler) { return handler.id == id; }),
                       keyHandlers_.end());
}

// --- overlay ---

Node* Runtime::Overlay() {
    if (!overlay_) {
        overlay_ = new Node;  // the runtime holds its creation reference
        overlay_->SetContentSize(VisibleSize());
        overlay_->OnJoinScene();  // always part of what runs
    }
    return overlay_;
}

// --- drawing ---

void Runtime::AddDrawCalls(int count) {
    drawCallsThisFrame_ += count;
    drawCallsTotal_ += static_cast<uint64_t>(count);
}

// A polygon drawn from a node's Draw lands between the quads before it and after it:
// the quads already collected are issued first. Outside the draw pass there are none.
void Runtime::DrawLineLoop(const Vec2* points, int count) {
    draw_.Flush();
    if (Renderer* renderer = GetRenderer()) renderer->DrawLineLoop(points, count);
}

void Runtime::DrawTriangleFan(const Vec2* points, int count) {
    draw_.Flush();
    if (Renderer* renderer = GetRenderer()) renderer->DrawTriangleFan(points, count);
}

void Runtime::Draw() {
    Renderer* renderer = GetRenderer();
    if (renderer) renderer->BeginFrame(CurrentView());
    draw_.Begin(renderer);
    // An overlay without children is passed as null. The pass also runs without a renderer, so the
    // counts below are still taken.
    drawList_.Draw(running_, overlay_ && !overlay_->Children().empty() ? overlay_ : nullptr, draw_);
    draw_.Flush();
    // The statistics count what the game drew, not themselves.
    const int drawCalls = draw_.DrawCalls();
    const int quads = draw_.QuadCount();
    if (stats_.Shown()) {
        // The part of the design area that shows: with bars beside the picture, the
        // visible area reaches into them, and nothing is drawn there.
        const Vec2 visibleOrigin = VisibleOrigin();
        const Size visible = VisibleSize();
        // Clamps the visible area to the design area. For a 960x640 design with side bars, x from
        // -88.9 to 1048.9 becomes 0 to 960; cropped in height, y from 50 to 590 stays and gives a
        // height of 540.
        const Vec2 origin(std::max(0.0f, visibleOrigin.x), std::max(0.0f, visibleOrigin.y));
        const Size shown(std::min(designSize_.width, visibleOrigin.x + visible.width) - origin.x,
                         std::min(designSize_.height, visibleOrigin.y + visible.height) - origin.y);
        stats_.Draw(draw_, dt_, drawCallsThisFrame_ + drawCalls, quads, origin, shown);
        draw_.Flush();
    }
    if (renderer) renderer->EndFrame();
    // The batch's own calls are added only now, which is why the statistics above were given the
    // sum of both numbers.
    AddDrawCalls(drawCalls);
    drawCallsLastFrame_ = drawCallsThisFrame_;
    quadsLastFrame_ = quads;
}

}  // namespace eng
