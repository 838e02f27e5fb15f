// The scene flow on the headless engine with the fixed clock of 1/60 s: the first
// scene, the change without transition, the fade through black and when in it each
// screen is told to leave and to enter, and who owns which scene when.
#include "ZorbelGame/Screens/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../support/log_capture.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "ZorbelGame/Screens/CCTransitionFadeChild.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "eng/runtime.h"
#include "eng/trace.h"
#include "world.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// One thing a screen was told, with what the flow looked like at that moment.
struct Step {
    std::string what;     // "enter A", "leave B", ...
    double time;          // engine time at that moment
    SceneBase* stackTop;  // the scene manager's current scene then
    int fadeOpacity;      // the black layer's opacity, -1 without a fade
    bool ownSceneVisible;
};

// Which screens are alive, and everything they were told.
struct Journal {
    std::vector<Step> steps;
    int alive = 0;

    std::vector<std::string> Whats() const {
        std::vector<std::string> whats;
        for (const Step& step : steps) whats.push_back(step.what);
        return whats;
    }
    const Step* Find(const std::string& what) const {
        for (const Step& step : steps) {
            if (step.what == what) return &step;
        }
        return nullptr;
    }
};

int FadeOpacity() {
    auto* fade = dynamic_cast<CCTransitionFadeChild*>(eng::Runtime::Inst().RunningScene());
    return fade && fade->GetFadeLayer() ? fade->GetFadeLayer()->Opacity() : -1;
}

// A screen layer that writes down its enter and leave steps. `onEnter`, when set,
// runs inside the enter step, as a screen's own building would.
class JournalLayer : public TouchableLayerBase {
public:
    JournalLayer(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {
        ++journal_->alive;
    }
    ~JournalLayer() override { --journal_->alive; }

    void OnEnter() override {
        TouchableLayerBase::OnEnter();
        Note("enter");
        if (onEnter) onEnter();
    }
    void OnLeave() override {
        Note("leave");
        TouchableLayerBase::OnLeave();
    }
    void OnSchedule() override { Note("schedule"); }

    std::function<void()> onEnter;

private:
    void Note(const std::string& what) {
        journal_->steps.push_back({what + " " + name_, eng::Runtime::Inst().TotalTime(),
                                   SceneManager::Inst()->GetCurrentScene(), FadeOpacity(),
                                   Parent() && Parent()->Visible()});
    }

    Journal* journal_;
    std::string name_;
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override { BuildWorld(); }
    void TearDown() override {
        testsupport::DropWorld();
        // Every screen is gone: the stack and the engine let go of all of them.
        EXPECT_EQ(journal.alive, 0);
    }
    // A fresh world: a 960 x 640 frame, the per-frame handler, the trace recorded.
    void BuildWorld() {
        testsupport::DropWorld();
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.SetFrameSize({960, 640});
        runtime.SetDesignResolution({960, 640});
        GlobalUpdater::Inst();
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }

    // Runs `scene` first, lets a few frames pass and forgets what that wrote down.
    void StartWith(SceneBaseWithToucheableLayers* scene) {
        SceneManager::Inst()->RunFirstScene(scene);
        Frames(3);
        journal.steps.clear();
        trace.clear();
    }

    SceneBaseWithToucheableLayers* Screen(const std::string& name, JournalLayer** layer = nullptr) {
        auto* made = new JournalLayer(&journal, name);
        if (layer) *layer = made;
        return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, made);
    }

    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }
    static double Now() { return eng::Runtime::Inst().TotalTime(); }
    static eng::Scene* Running() { return eng::Runtime::Inst().RunningScene(); }

    // Runs frames until `scene` runs on its own (no fade left); returns how many.
    static int FramesUntilRunning(eng::Scene* scene, int most = 200) {
        int frames = 0;
        while (Running() != scene && frames < most) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    // The trace lines of the given types, as "type:detail" in order.
    std::vector<std::string> FlowTrace() const {
        std::vector<std::string> flow;
        for (const std::string& line : trace) {
            for (const char* type : {"scene_enter", "scene_leave", "transition"}) {
                if (line.find(std::string("\"type\":\"") + type + "\"") == std::string::npos) continue;
                std::size_t value = line.find(type[0] == 't' ? "\"phase\":\"" : "\"name\":\"");
                value = line.find(':', value) + 2;
                flow.push_back(std::string(type) + ":" + line.substr(value, line.find('"', value) - value));
            }
        }
        return flow;
    }

    Journal journal;
    std::vector<std::string> trace;
};

TEST_F(SceneManagerTest, TheFirstSceneRunsAtOnceWithoutAFade) {
    SceneBaseWithToucheableLayers* first = Screen("A");
    SceneManager::Inst()->RunFirstScene(first);

    EXPECT_EQ(Running(), first);
    EXPECT_EQ(SceneManager::Inst()->GetScenes(), std::vector<SceneBase*>{first});
    ASSERT_EQ(journal.Whats(), std::vector<std::string>{"enter A"});
    EXPECT_EQ(journal.steps[0].stackTop, first);  // on the stack before it is told
    EXPECT_EQ(journal.steps[0].fadeOpacity, -1);
    Frames(3);
    EXPECT_EQ(Running(), first);
    EXPECT_EQ(journal.steps.size(), 1u);
}

TEST_F(SceneManagerTest, TheDefaultFadeTellsTheOldScreenToLeaveOnlyOnceTheScreenIsBlack) {
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneBaseWithToucheableLayers* b = Screen("B");
    StartWith(a);

    const double requested = Now();
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(b);
    // The stack changes at once; the screens hear nothing yet.
    EXPECT_EQ(SceneManager::Inst()->GetScenes(), std::vector<SceneBase*>{b});
    EXPECT_TRUE(journal.steps.empty());

    // Follow the black layer frame by frame until the fade is over.
    std::vector<int> opacities;
    int frames = 0;
    while (Running() != b && frames < 200) {
        Frames(1);
        ++frames;
        opacities.push_back(FadeOpacity());
    }
    ASSERT_EQ(journal.Whats(), (std::vector<std::string>{"leave A", "enter B"}));
    const Step& leave = journal.steps[0];
    const Step& enter = journal.steps[1];
    EXPECT_GE(leave.time - requested, 0.51 - 1e-6);
    EXPECT_LE(leave.time - requested, 0.55);
    EXPECT_EQ(leave.fadeOpacity, 255);
    EXPECT_EQ(enter.fadeOpacity, 255);
    EXPECT_EQ(enter.time, leave.time);    // in the same frame, leave first
    EXPECT_FALSE(leave.ownSceneVisible);  // the swap came first: A hidden, B shown
    EXPECT_TRUE(enter.ownSceneVisible);
    EXPECT_EQ(enter.stackTop, b);

    // Up to black over half a second, black for the two steps, down again over half a
    // second; then the fade is gone and B runs: about a second in all.
    EXPECT_GE(frames, 62);
    EXPECT_LE(frames, 66);
    std::size_t peak = 0;
    while (peak < opacities.size() && opacities[peak] != 255) ++peak;
    ASSERT_LT(peak, opacities.size());
    EXPECT_NEAR(static_cast<double>(peak + 1) * kStep, 0.5, 2.5 * kStep);
    for (std::size_t i = 1; i <= peak; ++i) EXPECT_GE(opacities[i], opacities[i - 1]) << "frame " << i;
    std::size_t lastBlack = peak;
    while (lastBlack + 1 < opacities.size() && opacities[lastBlack + 1] == 255) ++lastBlack;
    for (std::size_t i = lastBlack + 1; i < opacities.size(); ++i) {
        EXPECT_LT(opacities[i], opacities[i - 1]) << "frame " << i;
    }
    EXPECT_EQ(opacities.back(), -1);                // the frame that reaches 0 ends the fade
    EXPECT_LE(opacities[opacities.size() - 2], 9);  // one 1/30 step above it

    EXPECT_EQ(FlowTrace(), (std::vector<std::string>{
                               "transition:fade_in",
                               "transition:black",
                               "scene_leave:(anonymous namespace)::JournalLayer",
                               "scene_enter:(anonymous namespace)::JournalLayer",
                               "transition:fade_out",
                               "transition:finish",
                           }));
    // The old screen is gone with the fade; the new one stays.
    EXPECT_EQ(journal.alive, 1);
}

TEST_F(SceneManagerTest, TheFadeLayerCoversTheScreenAboveBothScenes) {
    SceneManager::Inst()->RunFirstScene(Screen("A"));
    SceneBaseWithToucheableLayers* b = Screen("B");
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(b);
    Frames(1);
    auto* fade = dynamic_cast<CCTransitionFadeChild*>(Running());
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->GetFadeLayer(), nullptr);
    EXPECT_EQ(fade->GetFadeLayer()->Z(), CCTransitionFadeChild::kFadeLayerZOrder);
    EXPECT_EQ(fade->GetFadeLayer()->ContentSize(), eng::Runtime::Inst().VisibleSize());
    EXPECT_EQ(fade->GetFadeLayer()->Color(), (eng::Color3{0, 0, 0}));
    EXPECT_EQ(fade->InScene(), b);
    EXPECT_FALSE(b->Visible());  // hidden until the screen is black
    FramesUntilRunning(b);
    EXPECT_TRUE(b->Visible());
}

TEST_F(SceneManagerTest, WithoutTransitionTheNewScreenEntersWhileTheStackStillEndsWithTheOld) {
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneBaseWithToucheableLayers* b = Screen("B");
    StartWith(a);

    SceneManager::Inst()->ReplaceSceneWithNoTransition(b);
    ASSERT_EQ(journal.Whats(), (std::vector<std::string>{"leave A", "enter B"}));
    EXPECT_EQ(journal.steps[1].stackTop, a);
    EXPECT_EQ(journal.steps[1].fadeOpacity, -1);
    EXPECT_EQ(SceneManager::Inst()->GetScenes(), std::vector<SceneBase*>{b});

    // The engine switches at its next frame, and the old screen goes with it.
    EXPECT_EQ(Running(), a);
    EXPECT_EQ(journal.alive, 2);
    Frames(1);
    EXPECT_EQ(Running(), b);
    EXPECT_EQ(journal.alive, 1);
    EXPECT_EQ(FlowTrace(), (std::vector<std::string>{"scene_leave:(anonymous namespace)::JournalLayer",
                                                     "scene_enter:(anonymous namespace)::JournalLayer"}));
}

TEST_F(SceneManagerTest, AChangeAskedForInsideAnEnterWithoutTransitionIsRefused) {
    JournalLayer* bLayer = nullptr;
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneBaseWithToucheableLayers* b = Screen("B", &bLayer);
    SceneManager::Inst()->RunFirstScene(a);
    bLayer->onEnter = [this] {
        SceneManager::Inst()->ReplaceSceneWithNoTransition(Screen("C"));
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(Screen("D"));
    };
    testsupport::LogCapture log;

    SceneManager::Inst()->ReplaceSceneWithNoTransition(b);
    EXPECT_EQ(log.Count(testsupport::Level::Error, "defer the change with a CCCallLambda"), 2) << log.All();
    EXPECT_EQ(SceneManager::Inst()->GetScenes(), std::vector<SceneBase*>{b});
    FramesUntilRunning(b);
    Frames(70);
    EXPECT_EQ(Running(), b);
    EXPECT_EQ(journal.Whats(), (std::vector<std::string>{"enter A", "leave A", "enter B"}));
    EXPECT_EQ(journal.alive, 1);  // the refused screens were let go
}

TEST_F(SceneManagerTest, AFadeAskedForFromTheNewScreensEnterFollowsTheFirstFade) {
    JournalLayer* bLayer = nullptr;
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneBaseWithToucheableLayers* b = Screen("B", &bLayer);
    SceneBaseWithToucheableLayers* c = Screen("C");
    SceneManager::Inst()->RunFirstScene(a);
    bLayer->onEnter = [c] { SceneManager::Inst()->ReplaceSceneWithDefaultTransition(c); };

    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(b);
    FramesUntilRunning(c);
    EXPECT_EQ(journal.Whats(),
              (std::vector<std::string>{"enter A", "leave A", "enter B", "leave B", "enter C"}));
    EXPECT_EQ(SceneManager::Inst()->GetScenes(), std::vector<SceneBase*>{c});
    EXPECT_EQ(journal.alive, 1);
}

// A second change asked for while the first one's fade still runs: whenever it comes,
// every screen that is entered is left exactly once, the screen on show always leaves
// before the next one enters, the newest screen is the one that stays, and the black
// layer never lightens before that screen is in.
TEST_F(SceneManagerTest, ASecondChangeDuringAFadeStrandsNoScreen) {
    enum class Second { Fade, NoTransition };
    enum class At { NotStarted, Darkening, Swapped, FadingOut };
    struct Case {
        const char* what;
        int framesBetween;  // after the first request
        At at;              // where the first fade is then
        Second second;
        std::vector<std::string> told;
    };
    const std::vector<std::string> throughB{"leave A", "enter B", "leave B", "enter C"};
    const Case cases[] = {
        {"a fade, the same frame", 0, At::NotStarted, Second::Fade, {"leave A", "enter C"}},
        {"a fade, two frames later", 2, At::Darkening, Second::Fade, {"leave A", "enter C"}},
        {"a fade, just before black", 30, At::Darkening, Second::Fade, {"leave A", "enter C"}},
        // The screens' steps come 0.01 s after the swap.
        {"a fade, between the swap and the steps", 31, At::Swapped, Second::Fade, {"leave A", "enter C"}},
        {"a fade, while the first fades out", 40, At::FadingOut, Second::Fade, throughB},
        {"no fade, two frames later", 2, At::Darkening, Second::NoTransition, {"leave A", "enter C"}},
        {"no fade, while the first fades out", 40, At::FadingOut, Second::NoTransition, throughB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneBaseWithToucheableLayers* a = Screen("A");
        SceneBaseWithToucheableLayers* b = Screen("B");
        SceneBaseWithToucheableLayers* cScreen = Screen("C");
        StartWith(a);
        const double requested = Now();
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(b);
        std::vector<int> opacities;
        for (int i = 0; i < c.framesBetween; ++i) {
            Frames(1);
            opacities.push_back(FadeOpacity());
        }
        const int atSecond = opacities.empty() ? 0 : std::max(0, opacities.back());
        // Where the first change is when the second comes.
        auto* first = dynamic_cast<CCTransitionFadeChild*>(Running());
        switch (c.at) {
            case At::NotStarted:
                EXPECT_EQ(first, nullptr);
                break;
            case At::Darkening:
                ASSERT_NE(first, nullptr);
                EXPECT_TRUE(first->CanRedirect());
                EXPECT_FALSE(b->Visible());
                break;
            case At::Swapped:
                ASSERT_NE(first, nullptr);
                EXPECT_TRUE(first->CanRedirect());
                EXPECT_TRUE(b->Visible());
                break;
            case At::FadingOut:
                ASSERT_NE(first, nullptr);
                EXPECT_FALSE(first->CanRedirect());
                EXPECT_LT(FadeOpacity(), 255);
                break;
        }
        if (c.second == Second::Fade) {
            SceneManager::Inst()->ReplaceSceneWithDefaultTransition(cScreen);
        } else {
            SceneManager::Inst()->ReplaceSceneWithNoTransition(cScreen);
        }
        EXPECT_EQ(SceneManager::Inst()->GetScenes(), std::vector<SceneBase*>{cScreen});
        const std::size_t before = opacities.size();
        int frames = 0;
        while ((Running() != cScreen || !cScreen->IsEntered()) && frames < 200) {
            Frames(1);
            ++frames;
            opacities.push_back(FadeOpacity());
        }
        Frames(70);
        EXPECT_EQ(Running(), cScreen);
        EXPECT_EQ(journal.Whats(), c.told);
        EXPECT_EQ(journal.alive, 1) << "the screens that were replaced are let go";
        // The screen that leaves first does so in a black middle, never before 0.51 s.
        if (c.second == Second::Fade) {
            ASSERT_FALSE(journal.steps.empty());
            EXPECT_EQ(journal.steps.front().fadeOpacity, 255);
            EXPECT_GE(journal.steps.front().time - requested, 0.51 - 1e-6);
            // Darkening from where it was when the second change came, up to black:
            // no flash of light on the way.
            std::size_t black = before;
            while (black < opacities.size() && opacities[black] != 255) ++black;
            for (std::size_t i = before; i < black; ++i) {
                EXPECT_GE(opacities[i], i == before ? atSecond : opacities[i - 1]) << "frame " << i;
            }
        }
        BuildWorld();
        EXPECT_EQ(journal.alive, 0);
        journal.steps.clear();
    }
}

// The fade that is redirected tells the trace, and the screen left in view until black
// is the one that was on show.
TEST_F(SceneManagerTest, ARedirectedFadeKeepsTheScreenOnShowInViewUntilBlack) {
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneBaseWithToucheableLayers* b = Screen("B");
    SceneBaseWithToucheableLayers* c = Screen("C");
    StartWith(a);
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(b);
    Frames(2);
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(c);
    auto* fade = dynamic_cast<CCTransitionFadeChild*>(Running());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->OutScene(), a);
    EXPECT_EQ(fade->InScene(), c);
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(journal.alive, 2) << "the screen asked for first is let go at once";
    FramesUntilRunning(c);
    EXPECT_EQ(FlowTrace(), (std::vector<std::string>{
                               "transition:fade_in",
                               "transition:redirect",
                               "transition:black",
                               "scene_leave:(anonymous namespace)::JournalLayer",
                               "scene_enter:(anonymous namespace)::JournalLayer",
                               "transition:fade_out",
                               "transition:finish",
                           }));
}

// Whoever calls them: one screen at a time is entered, entering another leaves it
// first, and a screen is entered and left once each.
TEST_F(SceneManagerTest, OneScreenAtATimeIsEnteredAndEachIsLeftOnce) {
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneBaseWithToucheableLayers* b = Screen("B");
    a->Enter();
    a->Enter();
    EXPECT_EQ(SceneBase::EnteredScreen(), a);
    b->Enter();
    EXPECT_TRUE(b->IsEntered());
    EXPECT_FALSE(a->IsEntered());
    a->Leave();
    b->Leave();
    b->Leave();
    EXPECT_EQ(SceneBase::EnteredScreen(), nullptr);
    EXPECT_EQ(journal.Whats(), (std::vector<std::string>{"enter A", "leave A", "enter B", "leave B"}));
    b->Enter();
    b->Release();  // dropped while entered: forgotten with it
    EXPECT_EQ(SceneBase::EnteredScreen(), nullptr);
    a->Release();
}

TEST_F(SceneManagerTest, ScreensAreReleasedOnceNothingHoldsThem) {
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneManager::Inst()->RunFirstScene(a);
    SceneBaseWithToucheableLayers* b = Screen("B");
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(b);
    FramesUntilRunning(b);
    SceneBaseWithToucheableLayers* c = Screen("C");
    SceneManager::Inst()->ReplaceSceneWithNoTransition(c);
    Frames(1);
    EXPECT_EQ(journal.alive, 1);
    // The stack's reference and the engine's: two holders of the running screen.
    EXPECT_EQ(c->RefCount(), 2);

    SceneManager::Inst()->Destroy();
    EXPECT_TRUE(SceneManager::Inst()->GetScenes().empty());
    EXPECT_EQ(SceneManager::Inst()->GetCurrentScene(), nullptr);
    EXPECT_EQ(c->RefCount(), 1);  // the engine still runs it
    EXPECT_EQ(journal.alive, 1);
}

TEST_F(SceneManagerTest, ExitTellsTheCurrentScreenToLeaveAndEndsTheRun) {
    SceneManager::Inst()->RunFirstScene(Screen("A"));
    journal.steps.clear();
    SceneManager::Inst()->Exit();
    EXPECT_EQ(journal.Whats(), std::vector<std::string>{"leave A"});
    EXPECT_TRUE(eng::Runtime::Inst().QuitRequested());
}

TEST_F(SceneManagerTest, CallsWithoutASceneAreRefusedAndChangeNothing) {
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneManager::Inst()->RunFirstScene(a);
    testsupport::LogCapture log;
    SceneManager::Inst()->RunFirstScene(nullptr);
    SceneManager::Inst()->ReplaceSceneWithNoTransition(nullptr);
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(nullptr);
    SceneManager::Inst()->ReplaceSceneInternal(nullptr, true, nullptr);
    EXPECT_EQ(log.Count(testsupport::Level::Error, "no scene given"), 4) << log.All();
    Frames(2);
    EXPECT_EQ(Running(), a);
    EXPECT_EQ(SceneManager::Inst()->GetScenes(), std::vector<SceneBase*>{a});
    EXPECT_EQ(journal.Whats(), std::vector<std::string>{"enter A"});
}

class SwapObserver : public IScenesHideOutShowIn {
public:
    void OnScenesHideOutShowIn(eng::Scene* outScene, eng::Scene* inScene) override {
        calls.push_back({outScene, inScene, FadeOpacity()});
    }
    struct Call {
        eng::Scene* out;
        eng::Scene* in;
        int opacity;
    };
    std::vector<Call> calls;
};

TEST_F(SceneManagerTest, TheInternalFadeTellsItsObserverWhenTheScenesSwap) {
    SceneBaseWithToucheableLayers* a = Screen("A");
    SceneManager::Inst()->RunFirstScene(a);
    SwapObserver observer;
    SceneBaseWithToucheableLayers* b = Screen("B");
    b->Retain();  // the internal change does not put it on the stack
    SceneManager::Inst()->ReplaceSceneInternal(b, true, &observer);
    FramesUntilRunning(b);
    ASSERT_EQ(observer.calls.size(), 1u);
    EXPECT_EQ(observer.calls[0].out, a);
    EXPECT_EQ(observer.calls[0].in, b);
    EXPECT_EQ(observer.calls[0].opacity, 255);
    b->Release();
}

TEST_F(SceneManagerTest, ASceneIsBuiltAroundItsLayerAndPassesItsStepsOn) {
    testsupport::LogCapture log;
    JournalLayer* layer = nullptr;
    SceneBaseWithToucheableLayers* scene = Screen("A", &layer);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetSceneType(), -1);
    EXPECT_EQ(scene->Name(), "(anonymous namespace)::JournalLayer");
    EXPECT_EQ(layer->Parent(), scene);
    EXPECT_EQ(layer->RefCount(), 1);  // the scene alone owns it
    EXPECT_EQ(scene->RefCount(), 1);  // the caller's, for the scene manager
    EXPECT_EQ(scene->GetLayers(), std::vector<TouchableLayerBase*>{layer});
    EXPECT_EQ(layer->ContentSize(), eng::Runtime::Inst().VisibleSize());

    scene->OnEnter();
    scene->OnSchedule();
    scene->OnLeave();
    EXPECT_EQ(journal.Whats(), (std::vector<std::string>{"enter A", "schedule A", "leave A"}));
    scene->Release();
    EXPECT_EQ(journal.alive, 0);

    EXPECT_EQ(SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, nullptr), nullptr);
    EXPECT_EQ(log.Count(testsupport::Level::Error, "no layer"), 1) << log.All();

    auto* owned = new JournalLayer(&journal, "owned");
    SceneBaseWithToucheableLayers* holder = SceneBaseWithToucheableLayers::GetSceneWithLayer(7, owned);
    EXPECT_EQ(holder->GetSceneType(), 7);
    EXPECT_EQ(SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, owned), nullptr);
    EXPECT_EQ(log.Count(testsupport::Level::Error, "already has a parent"), 1) << log.All();
    EXPECT_EQ(owned->Parent(), holder);
    holder->Release();
}

}  // namespace
