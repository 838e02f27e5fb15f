/*
 * Tests the frame loop: what a frame does and in which order, when requests take effect, and what
 * reaches a back end and its renderer. Tests queue work on the single Runtime instance (posted
 * tasks, handlers, scene changes, actions), advance it by frames, and compare logs or counters
 * with what is expected. Small nodes, scenes and back ends write into logs and counters owned by
 * the test, which must outlive them. Objects made with MakeAtFrameEnd lose their creation
 * reference at the end of the frame, so what nobody else holds is destroyed there, and the
 * destruction counters rely on that.
 */
#include "eng/runtime.h"

#include <gtest/gtest.h>

#include <thread>

#include "eng/backend.h"
#include "eng/layer.h"
#include "eng/sprite.h"
#include "eng/transition.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using eng::Runtime;
using eng::Scene;
using enginetest::CountedNode;
using enginetest::EngineTest;

class RuntimeTest : public EngineTest {};

class CountedScene : public Scene {
public:
    // The counter belongs to the test and must outlive the scene, as the destructor writes to it.
    // A count of one shows that the last reference went.
    explicit CountedScene(int* destroyed) : destroyed_(destroyed) {}
    ~CountedScene() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// Writes its name when drawn.
class NamedDraw : public Node {
public:
    NamedDraw(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void Draw(eng::DrawContext&) override { log_->push_back(name_); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// A node whose update and actions write into a shared log.
class LoggingNode : public Node {
public:
    LoggingNode(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void Update(float) override { log_->push_back(name_); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// A back end that only marks where input and presenting happen.
class MarkingBackend : public eng::Backend {
public:
    explicit MarkingBackend(std::vector<std::string>* log) : log_(log) {}
    bool NextFrame(Runtime&, float& dt) override {
        dt = enginetest::kStep;
        // True for the first call and false for the second, so Run makes exactly one frame.
        return frames_++ < 1;
    }
    void PollInput(Runtime&) override { log_->push_back("input"); }
    void Present() override { log_->push_back("present"); }

private:
    std::vector<std::string>* log_;
    int frames_ = 0;
};

// Counts the frame-end release by the moment its creation reference goes.
class ReleaseMark : public eng::Object {
public:
    explicit ReleaseMark(std::vector<std::string>* log) : log_(log) {}
    ~ReleaseMark() override { log_->push_back("release"); }

private:
    std::vector<std::string>* log_;
};

// Draws nothing, marks when it is visited.
class DrawMark : public Node {
public:
    explicit DrawMark(std::vector<std::string>* log) : log_(log) {}
    void Draw(eng::DrawContext&) override { log_->push_back("draw"); }

private:
    std::vector<std::string>* log_;
};

TEST_F(RuntimeTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
    std::vector<std::string> log;
    Runtime& runtime = Runtime::Inst();
    Scene* first = RunScene();
    // The old scene gets a draw mark as well. The expected log has a single "draw", so the old
    // scene must not be drawn in the frame that applies the new one.
    first->AddChild(eng::MakeAtFrameEnd<DrawMark>(&log));

    // Requests made before the frame: a task, a scene change, handlers, a node update,
    // an action and an object for the frame-end release.
    runtime.Post([&] {
        log.push_back("task");
        // The pending scene is not applied yet when tasks run.
        log.push_back(runtime.PendingScene() ? "scene pending" : "scene applied");
    });
    Scene* next = Scene::Create();
    next->AddChild(eng::MakeAtFrameEnd<DrawMark>(&log));
    auto* updated = eng::MakeAtFrameEnd<LoggingNode>(&log, "update 0");
    next->AddChild(updated);
    // Scheduled while its scene is still pending; the update must nevertheless run in the very
    // frame that brings the scene in.
    updated->ScheduleUpdate();
    next->RunAction(eng::CallNode::Create([&](Node*) { log.push_back("action"); }));
    runtime.ReplaceScene(next);
    runtime.AddFrameHandler(0, [&](float) { log.push_back("handler 0"); });
    // Added last but run first, since lower priorities go earlier. It finds the new scene running,
    // so the change is applied between the posted tasks and the handlers.
    runtime.AddFrameHandler(-100, [&](float) {
        log.push_back(runtime.RunningScene() == next ? "handler -100 (new scene)"
                                                     : "handler -100 (old scene)");
    });
    // Nothing keeps the returned pointer, so the creation reference is the only one and the
    // destructor marks the moment of the frame-end release.
    eng::MakeAtFrameEnd<ReleaseMark>(&log);

    MarkingBackend backend(&log);
    runtime.Run(backend);
    EXPECT_EQ(log,
              (std::vector<std::string>{"task", "scene pending", "input", "handler -100 (new scene)",
                                        "update 0", "handler 0", "action", "release", "draw", "present"}));
}

TEST_F(RuntimeTest, HandlersRunByPriorityThenInOrderOfAddingAndCanBePaused) {
    Runtime& runtime = Runtime::Inst();
    std::vector<std::string> log;
    runtime.AddFrameHandler(0, [&](float) { log.push_back("a0"); });
    auto paused = runtime.AddFrameHandler(5, [&](float) { log.push_back("b5"); });
    runtime.AddFrameHandler(-100, [&](float) { log.push_back("c-100"); });
    runtime.AddFrameHandler(0, [&](float) { log.push_back("d0"); });
    Frames();
    // The two handlers of priority 0 keep the order they were added in, although others were added
    // between them.
    EXPECT_EQ(log, (std::vector<std::string>{"c-100", "a0", "d0", "b5"}));

    log.clear();
    runtime.PauseFrameHandler(paused, true);
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"c-100", "a0", "d0"}));
    runtime.PauseFrameHandler(paused, false);
    log.clear();
    Frames();
    EXPECT_EQ(log.back(), "b5");
}

TEST_F(RuntimeTest, AHandlerMayRemoveItselfAndAddOthersThatStartNextFrame) {
    Runtime& runtime = Runtime::Inst();
    std::vector<std::string> log;
    // Declared first and captured by reference, because the handler needs an id that exists only
    // after AddFrameHandler returns.
    Runtime::HandlerId self = 0;
    self = runtime.AddFrameHandler(0, [&](float) {
        log.push_back("once");
        runtime.RemoveFrameHandler(self);
        // This runs after the handler has removed itself and still uses its captures, so the
        // runtime must keep a running handler alive until it returns. The new handler's priority
        // of -1 would put it earlier, yet it waits for the next frame.
        runtime.AddFrameHandler(-1, [&](float) { log.push_back("added"); });
    });
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"once"}));
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"once", "added"}));
}

TEST_F(RuntimeTest, NodeUpdatesGetTheFrameTimeAndStopWhenUnscheduled) {
    std::vector<std::string> log;
    auto* node = eng::MakeAtFrameEnd<LoggingNode>(&log, "u");
    RunScene()->AddChild(node);
    node->ScheduleUpdate();
    node->ScheduleUpdate();  // once is enough
    Frames(2);
    EXPECT_EQ(log.size(), 2u);
    node->UnscheduleUpdate();
    Frames(2);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(RuntimeTest, ReplaceSceneTakesEffectAtTheNextFrame) {
    Runtime& runtime = Runtime::Inst();
    int destroyed = 0;
    auto* first = eng::MakeAtFrameEnd<CountedScene>(&destroyed);
    // Unlike ReplaceScene, this makes the scene the running one at once, without a frame.
    runtime.RunWithScene(first);
    EXPECT_EQ(runtime.RunningScene(), first);
    EXPECT_TRUE(first->InRunningScene());

    Scene* second = Scene::Create();
    second->SetName("second");
    runtime.ReplaceScene(second);
    EXPECT_EQ(runtime.RunningScene(), first);  // not yet
    Frames();
    EXPECT_EQ(runtime.RunningScene(), second);
    EXPECT_TRUE(second->InRunningScene());
    EXPECT_EQ(destroyed, 1);  // the runtime held the last reference to the old scene
}

TEST_F(RuntimeTest, TheLaterOfTwoRequestsWins) {
    Runtime& runtime = Runtime::Inst();
    RunScene();
    int destroyed = 0;
    Scene* a = eng::MakeAtFrameEnd<CountedScene>(&destroyed);
    Scene* b = Scene::Create();
    runtime.ReplaceScene(a);
    runtime.ReplaceScene(b);
    // The second request drops the runtime's hold on the first scene, and the end of this frame
    // drops the creation reference, so the counter reaches one.
    Frames();
    EXPECT_EQ(runtime.RunningScene(), b);
    EXPECT_EQ(destroyed, 1);  // never ran, let go
}

TEST_F(RuntimeTest, TransitionRunsBothScenesThenFinishesIntoTheIncomingOne) {
    Runtime& runtime = Runtime::Inst();
    std::vector<std::string> drawn;
    int destroyed = 0;
    auto* out = eng::MakeAtFrameEnd<CountedScene>(&destroyed);
    out->AddChild(eng::MakeAtFrameEnd<NamedDraw>(&drawn, "out"));
    runtime.RunWithScene(out);
    Scene* in = Scene::Create();
    in->AddChild(eng::MakeAtFrameEnd<NamedDraw>(&drawn, "in"));
    auto* transition = eng::MakeAtFrameEnd<eng::Transition>(1.0f, in);
    // A child of the transition itself, and so drawn over both scenes; it disappears with the
    // transition.
    transition->AddChild(eng::MakeAtFrameEnd<NamedDraw>(&drawn, "cover"));
    runtime.ReplaceScene(transition);
    Frames();

    EXPECT_EQ(runtime.RunningScene(), transition);
    EXPECT_EQ(transition->OutScene(), out);
    EXPECT_EQ(transition->InScene(), in);
    EXPECT_TRUE(out->InRunningScene());
    EXPECT_TRUE(in->InRunningScene());
    EXPECT_EQ(drawn, (std::vector<std::string>{"out", "in", "cover"}));

    // Both scenes' actions run while the transition lasts.
    int outTicks = 0, inTicks = 0;
    // A CallNode runs once, so eight frames still leave each counter at 1; what is checked is that
    // the actions of both scenes are served during the transition.
    out->RunAction(eng::CallNode::Create([&](Node*) { ++outTicks; }));
    in->RunAction(eng::CallNode::Create([&](Node*) { ++inTicks; }));
    // The transition's own action finishes it, from inside the action pass.
    transition->RunAction(eng::Sequence::Create({eng::Delay::Create(0.1f), eng::CallNode::Create([](Node* n) {
                                                     // The callback gets the node the action runs on,
                                                     // which is the transition, so the cast holds.
                                                     // Finishing here changes the running scene while
                                                     // actions are still being stepped.
                                                     static_cast<eng::Transition*>(n)->Finish();
                                                 })}));
    Frames(8);
    EXPECT_EQ(outTicks, 1);
    EXPECT_EQ(inTicks, 1);
    EXPECT_EQ(runtime.RunningScene(), in);
    EXPECT_TRUE(in->InRunningScene());
    EXPECT_EQ(destroyed, 1);  // the outgoing scene left and was released

    drawn.clear();
    Frames();
    EXPECT_EQ(drawn, (std::vector<std::string>{"in"}));
}

TEST_F(RuntimeTest, AReplacementDuringATransitionFinishesItFirst) {
    Runtime& runtime = Runtime::Inst();
    RunScene();
    int destroyed = 0;
    auto* in = eng::MakeAtFrameEnd<CountedScene>(&destroyed);
    runtime.ReplaceScene(eng::MakeAtFrameEnd<eng::Transition>(1.0f, in));
    Frames();
    // Held by the test so that it can still be asked after it has left; without this reference it
    // would be destroyed in the frame below and the next check would read a dead object.
    in->Retain();
    Scene* later = Scene::Create();
    runtime.ReplaceScene(later);
    Frames();
    EXPECT_EQ(runtime.RunningScene(), later);
    EXPECT_FALSE(in->InRunningScene());  // it became the running scene, then left
    in->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RuntimeTest, TasksPostedFromAnotherThreadRunAtTheStartOfTheNextFrame) {
    Runtime& runtime = Runtime::Inst();
    std::vector<std::string> log;
    runtime.AddFrameHandler(0, [&](float) { log.push_back("handler"); });
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) runtime.Post([&log, i] { log.push_back("task " + std::to_string(i)); });
    });
    // Joining first makes sure that all three posts are in and that the other thread is done when
    // the log is read.
    poster.join();
    EXPECT_TRUE(log.empty());  // nothing runs off the frame loop
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"task 0", "task 1", "task 2", "handler"}));

    // A task posted by a task waits for the frame after.
    log.clear();
    // The outer task runs in the next frame and posts the inner one, which must not join the batch
    // being run: the handler is heard once before "second".
    runtime.Post([&] { runtime.Post([&] { log.push_back("second"); }); });
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"handler"}));
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"handler", "second", "handler"}));
}

TEST_F(RuntimeTest, AStoppedRuntimeRunsNoFramesUntilResumed) {
    Runtime& runtime = Runtime::Inst();
    int ticks = 0;
    runtime.AddFrameHandler(0, [&](float) { ++ticks; });
    Frames();
    runtime.Stop();
    // Frames asked for while stopped do nothing here: the handler is not called and the frame
    // number stays at 1.
    Frames(5);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(runtime.FrameNumber(), 1u);
    runtime.Resume();
    Frames();
    EXPECT_EQ(ticks, 2);
}

TEST_F(RuntimeTest, DrawCallsCountOneBatchPerRunOfTheSameTexture) {
    Runtime& runtime = Runtime::Inst();
    Scene* scene = RunScene();
    eng::Texture* box = eng::Textures::Inst().Get("box.png");
    eng::Texture* sheet = eng::Textures::Inst().Get("sheet.png");
    ASSERT_TRUE(box && sheet);
    // box, box, sheet, box: three runs. A hidden sprite draws nothing.
    scene->AddChild(eng::Sprite::Create(box), 0);
    // The rising order values keep the sprites in this draw sequence; with equal textures sorted
    // together there would be two runs, not three.
    scene->AddChild(eng::Sprite::Create(box), 1);
    scene->AddChild(eng::Sprite::Create(sheet), 2);
    scene->AddChild(eng::Sprite::Create(box), 3);
    eng::Sprite* hidden = eng::Sprite::Create(sheet);
    hidden->SetVisible(false);
    scene->AddChild(hidden, 4);
    Frames();
    EXPECT_EQ(runtime.DrawCallsLastFrame(), 3);
    EXPECT_EQ(runtime.QuadsLastFrame(), 4);
    // Calls made by direct drawing count in the frame they are made in.
    runtime.AddFrameHandler(0, [&](float) { runtime.AddDrawCalls(2); });
    Frames();
    EXPECT_EQ(runtime.DrawCallsLastFrame(), 5);
    EXPECT_EQ(runtime.DrawCallsTotal(), 8u);
}

TEST_F(RuntimeTest, ThePolygonProgramRecordsItsUniformColourWithoutARenderer) {
    eng::Program* program = eng::Programs::Get(eng::Programs::PositionUniformColor);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program, eng::Programs::Get(eng::Programs::PositionUniformColor));
    // A known name gives a location from 0 up and an unknown one -1. The value written at a
    // location is kept in the program itself, so it can be read back with no renderer there; at -1
    // a write is dropped and a read gives zeros.
    int location = program->UniformLocation("u_color");
    EXPECT_GE(location, 0);
    EXPECT_EQ(program->UniformLocation("u_nothing"), -1);
    program->Use();
    program->SetBuiltinUniforms();
    program->SetUniform4f(location, 255 / 255.0f, 0.0f, 0.0f, 1.0f);
    eng::Vec2 points[3] = {{0, 0}, {10, 0}, {0, 10}};
    Runtime::Inst().DrawLineLoop(points, 3);  // nothing to draw on, and no crash
    EXPECT_EQ(program->Uniform4f(location), (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
    program->SetUniform4f(-1, 1, 1, 1, 1);  // ignored
    EXPECT_EQ(program->Uniform4f(-1), (std::array<float, 4>{0, 0, 0, 0}));
}

}  // namespace

namespace {

// A renderer that keeps what it was given.
class RecordingRenderer : public eng::Renderer {
public:
    void BeginFrame(const eng::View& v) override { view = v; }
    // Copies the quads, so the test can look at them after the run whatever becomes of the
    // caller's array.
    void DrawQuads(const eng::Quad* quads, int count) override { batches.emplace_back(quads, quads + count); }
    void DrawLineLoop(const eng::Vec2*, int count) override { lineLoops.push_back(count); }
    void DrawTriangleFan(const eng::Vec2*, int) override {}
    void EndFrame() override { ++frames; }
    bool LoadPixels(eng::Texture& texture) override {
        loaded.push_back(texture.Path());
        texture.SetHandle(42);
        return true;
    }
    void FreePixels(eng::Texture& texture) override { freed.push_back(texture.Path()); }
    eng::Program* MakeProgram(int) override { return nullptr; }
    bool Screenshot(const std::string&) override { return false; }

    eng::View view;
    std::vector<std::vector<eng::Quad>> batches;
    std::vector<int> lineLoops;
    std::vector<std::string> loaded, freed;
    int frames = 0;
};

class RendererBackend : public eng::Backend {
public:
    explicit RendererBackend(int frames) : frames_(frames) {}
    bool NextFrame(Runtime&, float& dt) override {
        dt = enginetest::kStep;
        // Counts down, so Run makes as many frames as the constructor was given.
        return frames_-- > 0;
    }
    void PollInput(Runtime&) override {}
    eng::Renderer* GetRenderer() override { return &renderer; }
    RecordingRenderer renderer;

private:
    int frames_;
};

TEST_F(RuntimeTest, ARendererGetsPixelsToLoadAndQuadsInWorldSpace) {
    Runtime& runtime = Runtime::Inst();
    // Twice the design size of 960 x 640 each way, which gives the view its scale of 2. The
    // corners checked below stay in design units all the same.
    runtime.SetFrameSize({1920, 1280});
    Scene* scene = RunScene();
    eng::Sprite* sprite = eng::Sprite::Create("box.png");  // 40 x 20, loaded before the renderer
    sprite->SetPosition(100, 50);
    sprite->SetScale(2.0f);
    sprite->SetColor({255, 150, 150});
    sprite->SetOpacity(128);
    scene->AddChild(sprite);
    eng::Frame* cell = eng::Frame::Create(eng::Textures::Inst().Get("sheet.png"), eng::Rect(64, 0, 32, 16));
    eng::Sprite* second = eng::Sprite::Create(cell);
    // With the anchor at zero and the position left at the origin, the 32 x 16 cell reaches from
    // (0, 0) to (32, 16).
    second->SetAnchor({0, 0});
    scene->AddChild(second, 1);
    auto* solid = eng::SolidLayer::Create({0, 0, 0, 255}, {10, 10});
    scene->AddChild(solid, 2);

    // Direct polygons reach the renderer while it is attached.
    eng::Vec2 points[3] = {{0, 0}, {1, 0}, {0, 1}};
    runtime.AddFrameHandler(0, [&](float) { runtime.DrawLineLoop(points, 3); });

    RendererBackend backend(2);
    runtime.Run(backend);
    RecordingRenderer& r = backend.renderer;
    EXPECT_EQ(r.lineLoops, (std::vector<int>{3, 3}));
    EXPECT_EQ(r.frames, 2);
    EXPECT_EQ(r.view.scale, 2.0f);
    EXPECT_EQ(r.view.design, eng::Size(960, 640));
    // Every cached texture was handed over when the renderer came, and freed when it went.
    EXPECT_EQ(r.loaded.size(), 2u);
    EXPECT_EQ(r.freed.size(), 2u);
    // One frame: three textures (box, sheet, none), so three batches.
    ASSERT_EQ(r.batches.size(), 6u);
    // Batches are listed over both frames, three a frame, so index 0 is the first frame's box.
    const eng::Quad& q = r.batches[0][0];
    // Position (100, 50) less half of 80 x 40 gives (60, 30), and plus half gives (140, 70).
    EXPECT_EQ(q.corners[0], eng::Vec2(60, 30));  // centred, twice 40 x 20
    EXPECT_EQ(q.corners[2], eng::Vec2(140, 70));
    EXPECT_EQ(q.source, eng::Rect(0, 0, 40, 20));
    EXPECT_EQ(q.color, (eng::Color4{255, 150, 150, 128}));
    EXPECT_EQ(r.batches[1][0].source, eng::Rect(64, 0, 32, 16));
    EXPECT_EQ(r.batches[1][0].corners[2], eng::Vec2(32, 16));
    EXPECT_EQ(r.batches[2][0].texture, nullptr);
    EXPECT_EQ(runtime.DrawCallsLastFrame(), 3);
    runtime.DrawLineLoop(points, 3);  // the run is over: no renderer, nothing drawn
    EXPECT_EQ(r.lineLoops.size(), 2u);
}

}  // namespace

namespace {

TEST_F(RuntimeTest, FrameStatisticsShowTheFramesTimeDrawCallsAndQuadsWithoutCountingThemselves) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    eng::Scene* scene = RunScene();
    // Three quads of one texture, then a plain colour: two batches.
    eng::Texture* texture = eng::Textures::Inst().Get("box.png");
    ASSERT_NE(texture, nullptr);
    for (int i = 0; i < 3; ++i) scene->AddChild(eng::Sprite::Create(texture));
    scene->AddChild(eng::SolidLayer::Create(eng::Color4{1, 2, 3, 255}, eng::Size(10, 10)));
    EXPECT_FALSE(runtime.StatsShown());  // hidden until asked for
    runtime.RunFrame(1.0f / 60.0f);
    // Kept to compare with the frame that shows the statistics: the numbers must be the same, so
    // drawing the line itself is left out of them.
    const int drawCalls = runtime.DrawCallsLastFrame();
    const int quads = runtime.QuadsLastFrame();
    EXPECT_EQ(drawCalls, 2);
    EXPECT_EQ(quads, 4);
    EXPECT_EQ(runtime.Stats().Text(), "");

    runtime.SetStatsShown(true);
    runtime.RunFrame(0.025f);
    EXPECT_EQ(runtime.Stats().Text(), "25.0 ms  2 draws  4 quads");
    EXPECT_EQ(runtime.DrawCallsLastFrame(), drawCalls);
    EXPECT_EQ(runtime.QuadsLastFrame(), quads);

    struct Case {
        float seconds;
        int drawCalls, quads;
        const char* line;
    } cases[] = {
        {1.0f / 60.0f, 12, 340, "16.7 ms  12 draws  340 quads"},
        {0.0f, 0, 0, "0.0 ms  0 draws  0 quads"},
        {0.25f, 1, 16384, "250.0 ms  1 draws  16384 quads"},
    };
    // The line is made from plain numbers without a frame: 1/60 s is 16.67 ms and is rounded to
    // 16.7. The word stays plural for a single draw.
    for (const Case& c : cases) EXPECT_EQ(eng::FrameStats::Line(c.seconds, c.drawCalls, c.quads), c.line);

    runtime.Reset();
    EXPECT_FALSE(runtime.StatsShown());
}

TEST_F(RuntimeTest, AFittedFrameShowsTheWholeDesignAreaAndItsTouchesMapIntoIt) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.SetFrameSize({1200, 640});
    runtime.SetDesignResolution({960, 640});
    struct Case {
        const char* what;
        eng::Runtime::ScalePolicy policy;
        float scale;
        eng::Size visible;
        // May lie outside the frame: under Cover the cut of 64 units is 80 pixels at scale 1.25,
        // so the design's top row is at pixel -80.
        eng::Vec2 leftEdgeOfDesign;  // the pixel where design x = 0 lies, top row
    } cases[] = {
        // Wider frame: fitted by height (scale 1), 120-pixel bars left and right.
        {"fit", eng::Runtime::ScalePolicy::Fit, 1.0f, {1200, 640}, {120, 0}},
        // Covered by width (1.25): the top and bottom 64 units are cut.
        {"cover", eng::Runtime::ScalePolicy::Cover, 1.25f, {960, 512}, {0, -80}},
    };
    for (const Case& c : cases) {
        // Width allows 1200 / 960 = 1.25 and height 640 / 640 = 1. Fit takes the smaller and shows
        // 1200 x 640 units; Cover takes the larger and shows 1200 / 1.25 = 960 by 640 / 1.25 =
        // 512.
        runtime.SetScalePolicy(c.policy);
        EXPECT_FLOAT_EQ(runtime.Scale(), c.scale) << c.what;
        EXPECT_FLOAT_EQ(runtime.VisibleSize().width, c.visible.width) << c.what;
        EXPECT_FLOAT_EQ(runtime.VisibleSize().height, c.visible.height) << c.what;
        // Both pixels must come back as the design's origin, counted from the top. For Cover, -80
        // / 1.25 is -64, and the 64 units cut at the top bring it to 0; for Fit, the bar of 120
        // pixels is taken off.
        eng::Vec2 view = runtime.PixelToView(c.leftEdgeOfDesign);
        EXPECT_NEAR(view.x, 0.0f, 1e-3) << c.what;
        EXPECT_NEAR(view.y, 0.0f, 1e-3) << c.what;
    }
    runtime.Reset();
    EXPECT_EQ(runtime.GetScalePolicy(), eng::Runtime::ScalePolicy::Cover);  // a reset starts over
}

}  // namespace
