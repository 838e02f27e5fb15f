// The SDL back end as the runtime drives it: scripted runs with a fixed step and
// screenshots, the mouse and fingers as touches in design units, the keyboard for the
// text field, closing the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include "eng/layer.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/text_input.h"
#include "eng/touch.h"
#include "eng/trace.h"
#include "input.h"
#include "sdl_fixture.h"

namespace {

using eng::Runtime;
using eng::TouchPhase;
using eng::Vec2;
using sdltest::Near;
using sdltest::Pixels;

struct Heard {
    TouchPhase phase;
    int id;
    Vec2 world;
};

class BackendTest : public sdltest::SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        scene = RunScene();
        auto* listener = eng::TouchListener::Create();
        auto record = [this](TouchPhase phase) {
            return [this, phase](const eng::TouchList& touches) {
                for (eng::Touch* t : touches) heard.push_back({phase, t->Id(), t->Location()});
            };
        };
        listener->began = record(TouchPhase::Began);
        listener->moved = record(TouchPhase::Moved);
        listener->ended = record(TouchPhase::Ended);
        listener->cancelled = record(TouchPhase::Cancelled);
        Runtime::Inst().Touches().AddFixed(listener, 0);
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }

    void RunFrames(long frames) {
        backend.SetMaxFrames(frames);
        Runtime::Inst().Run(backend);
    }

    // SDL events as the window system would send them; coordinates in window units.
    void PushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.x = x;
            event.button.y = y;
            event.button.button = button;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        event.key.repeat = repeat ? 1 : 0;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushText(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    int TraceCount(const std::string& part) const {
        int n = 0;
        for (const std::string& line : trace) n += line.find(part) != std::string::npos;
        return n;
    }

    eng::Scene* scene = nullptr;
    std::vector<Heard> heard;
    std::vector<std::string> trace;
};

void ExpectHeard(const Heard& h, TouchPhase phase, int id, Vec2 world) {
    EXPECT_EQ(h.phase, phase);
    EXPECT_EQ(h.id, id);
    EXPECT_NEAR(h.world.x, world.x, 1e-3);
    EXPECT_NEAR(h.world.y, world.y, 1e-3);
}

TEST_F(BackendTest, AScriptReplaysWithTheFixedStepAndItsScreenshotShowsTheLastFrame) {
    Image("red.png", sdltest::Solid(8, 8, sdltest::kRed));
    eng::Sprite* sprite = eng::Sprite::Create("red.png");
    sprite->SetPosition(16, 24);
    scene->AddChild(sprite);
    std::vector<float> steps;
    Runtime::Inst().AddFrameHandler(0, [&](float dt) {
        steps.push_back(dt);
        sprite->SetPositionX(sprite->Position().x + 4);  // 4 units a frame
    });
    std::string path = dir / "shot.png";
    eng::Script script;
    std::string error;
    ASSERT_TRUE(eng::Script::Parse("frames 3\ntap 20 30\nscreenshot " + path + "\nframes 2\n", script, error))
        << error;
    backend.SetKeepFrames(false);  // the script's screenshot turns it on by itself
    backend.SetScript(std::move(script));
    Runtime::Inst().Run(backend);

    // 3 frames, the tap's frame, then 2: the run ends when the script does.
    EXPECT_EQ(backend.FramesRun(), 6);
    EXPECT_EQ(backend.FramesPresented(), 6);
    ASSERT_EQ(steps.size(), 6u);
    for (float dt : steps) EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
    ASSERT_EQ(heard.size(), 2u);
    ExpectHeard(heard[0], TouchPhase::Began, 0, {20, 30});
    ExpectHeard(heard[1], TouchPhase::Ended, 0, {20, 30});

    // Taken at the input step of frame 5, the screenshot shows frame 4: the sprite
    // moved four times, to x = 32 (x 28..36).
    Pixels shot;
    ASSERT_TRUE(sdltest::ReadPng(path, shot));
    EXPECT_TRUE(Near(shot.At(32, 23), sdltest::kRed));
    EXPECT_TRUE(Near(shot.At(27, 23), sdltest::kBlack));
    EXPECT_TRUE(Near(shot.At(36, 23), sdltest::kBlack));
    EXPECT_EQ(TraceCount("\"type\":\"screenshot\""), 1);
    EXPECT_EQ(TraceCount("\"written\":true"), 1);
}

TEST_F(BackendTest, AScreenshotThatCannotBeTakenOrWrittenSaysSoOnceAndWritesNothing) {
    struct Case {
        const char* name;
        std::string script;
        std::string path;
    };
    const Case cases[] = {
        // The first command of the first frame: nothing has been drawn yet.
        {"before any frame", "screenshot ", dir / "early.png"},
        {"into a folder that is not there", "frames 1\nscreenshot ", dir / "no/such/folder/shot.png"},
    };
    for (const Case& c : cases) {
        logLines.clear();
        trace.clear();
        eng::Script script;
        std::string error;
        ASSERT_TRUE(eng::Script::Parse(c.script + c.path + "\n", script, error)) << error;
        backend.SetScript(std::move(script));
        Runtime::Inst().Run(backend);
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name;
        int lines = 0;
        for (const std::string& line : logLines) lines += line.find(c.path) != std::string::npos;
        EXPECT_EQ(lines, 1) << c.name;
        EXPECT_EQ(TraceCount("\"written\":false"), 1) << c.name;
    }
}

TEST_F(BackendTest, TheMouseIsTouchZeroInDesignUnits) {
    // Two pixels a design unit: window (20, 8) is view (10, 4), world (10, 20).
    Runtime::Inst().SetDesignResolution({32, 24});
    PushMouse(SDL_MOUSEMOTION, 2, 2);  // no button down: nothing
    PushMouse(SDL_MOUSEBUTTONDOWN, 20, 8);
    PushMouse(SDL_MOUSEMOTION, 30, 16);
    PushMouse(SDL_MOUSEBUTTONDOWN, 40, 40, SDL_BUTTON_RIGHT);  // other buttons: nothing
    PushMouse(SDL_MOUSEBUTTONUP, 40, 40, SDL_BUTTON_RIGHT);
    PushMouse(SDL_MOUSEBUTTONUP, 32, 24);
    PushMouse(SDL_MOUSEMOTION, 4, 4);  // after the up: nothing
    RunFrames(1);
    ASSERT_EQ(heard.size(), 3u);
    ExpectHeard(heard[0], TouchPhase::Began, 0, {10, 20});
    ExpectHeard(heard[1], TouchPhase::Moved, 0, {15, 16});
    ExpectHeard(heard[2], TouchPhase::Ended, 0, {16, 12});
    // A mouse that moves with no button down is only a pointer: where it is, no touch.
    eng::Vec2 pointer;
    ASSERT_TRUE(Runtime::Inst().PointerLocation(pointer));
    EXPECT_EQ(pointer, eng::Vec2(2, 22));
}

TEST_F(BackendTest, FingersAreTouchesWithIdsOfTheirOwnThatAreFreedOnLift) {
    // Finger positions are fractions of the window (64 x 48 here, one unit a pixel).
    PushFinger(SDL_FINGERDOWN, 7001, 0.25f, 0.5f);  // id 1 at (16, 24)
    PushFinger(SDL_FINGERDOWN, 7002, 0.5f, 0.25f);  // id 2 at (32, 36)
    PushFinger(SDL_FINGERMOTION, 7001, 0.5f, 0.5f);
    PushFinger(SDL_FINGERUP, 7001, 0.5f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 7003, 0.75f, 0.75f);  // takes the free id 1 again
    PushFinger(SDL_FINGERMOTION, 7999, 0.1f, 0.1f);  // a finger never seen down: nothing
    PushFinger(SDL_FINGERUP, 7002, 0.5f, 0.25f);
    PushFinger(SDL_FINGERUP, 7003, 0.75f, 0.75f);
    RunFrames(1);
    ASSERT_EQ(heard.size(), 7u);
    ExpectHeard(heard[0], TouchPhase::Began, 1, {16, 24});
    ExpectHeard(heard[1], TouchPhase::Began, 2, {32, 36});
    ExpectHeard(heard[2], TouchPhase::Moved, 1, {32, 24});
    ExpectHeard(heard[3], TouchPhase::Ended, 1, {32, 24});
    ExpectHeard(heard[4], TouchPhase::Began, 1, {48, 12});
    ExpectHeard(heard[5], TouchPhase::Ended, 2, {32, 36});
    ExpectHeard(heard[6], TouchPhase::Ended, 1, {48, 12});
}

class Ended : public eng::TextInputDelegate {
public:
    int count = 0;
    std::string text;
    void OnEditingEnded(eng::TextInput* field) override {
        ++count;
        text = field->Text();
    }
};

TEST_F(BackendTest, TheKeyboardTypesIntoTheAttachedFieldAndReturnEndsEditing) {
    eng::TextInput* field = eng::TextInput::Create("<name>", "Thonburi", 12);
    scene->AddChild(field);
    Ended delegate;
    field->SetDelegate(&delegate);
    // Not attached: typing goes nowhere.
    PushText("x");
    RunFrames(1);
    EXPECT_EQ(field->Text(), "");

    bool activeOnAttach = false, attachedOnce = false;
    Runtime::Inst().AddFrameHandler(0, [&](float) {
        if (attachedOnce) return;
        attachedOnce = true;
        field->AttachKeyboard();
        activeOnAttach = backend.TextInputActive() && SDL_IsTextInputActive();
    });
    RunFrames(1);
    EXPECT_TRUE(field->Attached());
    EXPECT_TRUE(activeOnAttach);

    PushText("l\xC3\xA9");  // "lé": a two-byte character
    PushText("v");
    PushKey(SDLK_BACKSPACE);
    PushKey(SDLK_a);  // a key that types nothing by itself
    PushKey(SDLK_RETURN);
    PushText("z");  // after Return: the field is detached
    bool activeInRun = false;
    // Tasks run before the input step, where Return detaches the field.
    Runtime::Inst().Post([&] { activeInRun = backend.TextInputActive() && SDL_IsTextInputActive(); });
    RunFrames(1);
    EXPECT_TRUE(activeInRun);  // a new run takes up the field that is still attached
    EXPECT_EQ(field->Text(), "l\xC3\xA9");
    EXPECT_EQ(delegate.count, 1);
    EXPECT_EQ(delegate.text, "l\xC3\xA9");
    EXPECT_FALSE(backend.TextInputActive());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(BackendTest, LettersAndControlCombinationsReachTheKeyHandlersOncePerPress) {
    std::vector<std::string> keys;
    Runtime::Inst().AddKeyHandler(
        [&](const eng::KeyPress& press) { keys.push_back(eng::KeyPressName(press)); });
    PushKey(SDLK_z, KMOD_LCTRL);
    PushKey(SDLK_z, KMOD_RCTRL, true);  // held: a letter does not repeat
    PushKey(SDLK_h);
    PushKey(SDLK_h, KMOD_LSHIFT);  // the same key, with Shift
    PushKey(SDLK_z, static_cast<Uint16>(KMOD_LCTRL | KMOD_RSHIFT));
    PushKey(SDLK_BACKSPACE);
    PushKey(SDLK_BACKSPACE, KMOD_NONE, true);  // held: BackSpace repeats
    PushKey(SDLK_KP_ENTER);
    PushKey(SDLK_F1);  // a key the engine does not hand on
    PushKey(SDLK_1);
    RunFrames(1);
    EXPECT_EQ(keys, (std::vector<std::string>{"ctrl+z", "h", "shift+h", "ctrl+shift+z", "BackSpace",
                                              "BackSpace", "Return"}));
}

TEST_F(BackendTest, TheArrowsAndSpaceReachTheKeyHandlersAndAPadPlaysAsTheKeyboard) {
    std::vector<std::string> keys;
    Runtime::Inst().AddKeyHandler(
        [&](const eng::KeyPress& press) { keys.push_back(eng::KeyPressName(press)); });
    PushKey(SDLK_UP);
    PushKey(SDLK_DOWN);
    PushKey(SDLK_LEFT, KMOD_NONE, true);   // held: an arrow walks on
    PushKey(SDLK_SPACE, KMOD_NONE, true);  // held: Space acts once
    PushKey(SDLK_RIGHT);
    PushKey(SDLK_SPACE);
    for (Uint8 button :
         {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_X,
          SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE}) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = button;
        event.cbutton.state = SDL_PRESSED;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The left stick: out to the right counts once however long it stays, and again
    // only after it came back; up is an arrow too; the right stick is no arrow.
    auto stick = [](Uint8 axis, Sint16 value) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = axis;
        event.caxis.value = value;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    stick(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    stick(SDL_CONTROLLER_AXIS_LEFTX, 32000);
    stick(SDL_CONTROLLER_AXIS_LEFTX, 12000);  // still leaning
    stick(SDL_CONTROLLER_AXIS_LEFTX, 2000);   // back
    stick(SDL_CONTROLLER_AXIS_LEFTX, 31000);
    stick(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    stick(SDL_CONTROLLER_AXIS_RIGHTX, 30000);
    RunFrames(1);
    EXPECT_EQ(keys, (std::vector<std::string>{"Up", "Down", "Left", "Right", "Space", "Left", "Return",
                                              "Escape", "q", "e", "z", "h", "r", "Right", "Right", "Up"}));
}

TEST_F(BackendTest, ClosingTheWindowEndsTheRunAtTheNextFrame) {
    int frames = 0;
    Runtime::Inst().AddFrameHandler(0, [&](float) {
        if (++frames == 3) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    RunFrames(100);
    // The quit is read at the input step of frame 4... or, at the latest, before frame 5.
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 4);
    EXPECT_TRUE(Runtime::Inst().QuitRequested());
    EXPECT_TRUE(backend.Ready());  // the window is still there for the program to close
}

// A game that asks about unsaved work holds the close: the window stays and frames go
// on, until the game lets the run end.
TEST_F(BackendTest, ACloseTheGameHoldsKeepsTheWindowRunningUntilTheGameQuits) {
    int asked = 0;
    Runtime::Inst().SetQuitGuard([&] {
        ++asked;
        return false;
    });
    int frames = 0;
    Runtime::Inst().AddFrameHandler(0, [&](float) {
        ++frames;
        if (frames == 3) {
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&close);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        if (frames == 20) Runtime::Inst().Quit();
    });
    RunFrames(100);
    EXPECT_EQ(asked, 2) << "both the window's close and the quit that follows it were asked";
    EXPECT_EQ(frames, 20);
}

TEST_F(BackendTest, MinimisingAndRestoringTheWindowTellTheLifecycleOnceForEachChange) {
    std::vector<std::string> told;
    backend.SetLifecycleHandlers([&] { told.push_back("background"); },
                                 [&] { told.push_back("foreground"); });
    auto pushWindow = [](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    };
    int frames = 0;
    Runtime::Inst().AddFrameHandler(0, [&](float) {
        ++frames;
        if (frames == 2) {
            pushWindow(SDL_WINDOWEVENT_RESTORED);  // a maximised window restored: no change
            pushWindow(SDL_WINDOWEVENT_MINIMIZED);
            pushWindow(SDL_WINDOWEVENT_MINIMIZED);
        }
        if (frames == 4) {
            SDL_Event event{};
            event.type = SDL_APP_DIDENTERFOREGROUND;  // the mobile systems' word for it
            SDL_PushEvent(&event);
        }
    });
    RunFrames(6);
    EXPECT_EQ(told, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_FALSE(backend.InBackground());
}

TEST_F(BackendTest, InTheBackgroundNoFrameRunsButTheBackEndGoesOnReadingEvents) {
    // The game stops the frame loop in the background; the back end must keep reading
    // the window's events (or a restore or a close would never be heard).
    backend.SetLifecycleHandlers([] { Runtime::Inst().Stop(); }, [] { Runtime::Inst().Resume(); });
    int frames = 0;
    Runtime::Inst().AddFrameHandler(0, [&](float) {
        if (++frames == 2) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_MINIMIZED;
            SDL_PushEvent(&event);
        }
    });
    RunFrames(6);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(backend.FramesRun(), 6);
    EXPECT_TRUE(backend.InBackground());

    SDL_Event restore{};
    restore.type = SDL_WINDOWEVENT;
    restore.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&restore);
    RunFrames(10);
    EXPECT_FALSE(backend.InBackground());
    EXPECT_EQ(frames, 2 + 10);  // every frame of the second run, once restored
}

TEST_F(BackendTest, AScriptedRunHearsOnlyItsScript) {
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    PushMouse(SDL_MOUSEBUTTONUP, 10, 10);
    eng::Script script;
    std::string error;
    ASSERT_TRUE(eng::Script::Parse("frames 1\ndown 5 6\nup 5 6\n", script, error)) << error;
    backend.SetScript(std::move(script));
    Runtime::Inst().Run(backend);
    ASSERT_EQ(heard.size(), 2u);
    ExpectHeard(heard[0], TouchPhase::Began, 0, {5, 6});
    ExpectHeard(heard[1], TouchPhase::Ended, 0, {5, 6});
}

TEST_F(BackendTest, F3SwitchesTheFrameStatisticsAndF11FullScreenButAScriptedRunHearsNeither) {
    ASSERT_FALSE(Runtime::Inst().StatsShown());
    ASSERT_FALSE(backend.FullScreen());
    PushKey(SDLK_F3);
    RunFrames(1);
    EXPECT_TRUE(Runtime::Inst().StatsShown());
    // A key held down repeats; the switch does not flicker with it.
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.keysym.sym = SDLK_F3;
    held.key.repeat = 1;
    ASSERT_EQ(SDL_PushEvent(&held), 1);
    RunFrames(1);
    EXPECT_TRUE(Runtime::Inst().StatsShown());
    PushKey(SDLK_F3);
    RunFrames(1);
    EXPECT_FALSE(Runtime::Inst().StatsShown());

    PushKey(SDLK_F11);
    RunFrames(1);
    EXPECT_TRUE(backend.FullScreen());
    PushKey(SDLK_F11);
    RunFrames(1);
    EXPECT_FALSE(backend.FullScreen());

    PushKey(SDLK_F3);
    PushKey(SDLK_F11);
    eng::Script script;
    std::string error;
    ASSERT_TRUE(eng::Script::Parse("frames 2\n", script, error)) << error;
    backend.SetScript(std::move(script));
    Runtime::Inst().Run(backend);
    EXPECT_FALSE(Runtime::Inst().StatsShown());
    EXPECT_FALSE(backend.FullScreen());
}

// A picture fitted between bars (above and below it here): the frame statistics stand
// in its top left corner, where they show, not in the top bar, where nothing is drawn.
TEST_F(BackendTest, TheFrameStatisticsAreDrawnInsideThePictureNotInTheBars) {
    Runtime::Inst().SetDesignResolution({64, 16});  // 64 x 16 pixels, bars of 16 above and below
    Runtime::Inst().SetScalePolicy(Runtime::ScalePolicy::Fit);
    scene->AddChild(eng::SolidLayer::Create(sdltest::kWhite, {64, 16}));
    Runtime::Inst().SetStatsShown(true);
    backend.SetKeepFrames(true);
    RunFrames(2);
    const std::string path = dir / "stats.png";
    ASSERT_TRUE(backend.Screenshot(path));
    Pixels shot;
    ASSERT_TRUE(sdltest::ReadPng(path, shot));
    // Their dark backing over the picture's top left, the rest of it white, the bars black.
    EXPECT_FALSE(Near(shot.At(10, 25), sdltest::kWhite)) << "no statistics in the picture";
    EXPECT_TRUE(Near(shot.At(40, 28), sdltest::kWhite));
    EXPECT_TRUE(Near(shot.At(10, 8), sdltest::kBlack));
    EXPECT_TRUE(Near(shot.At(10, 40), sdltest::kBlack));
}

TEST_F(BackendTest, TheWindowIsTheFrameSizeWithTheContextTheStartUpAsksFor) {
    EXPECT_EQ(Runtime::Inst().FrameSize(), eng::Size(kWidth, kHeight));
    EXPECT_EQ(backend.VideoDriver(), "offscreen");
    struct Bits {
        SDL_GLattr attribute;
        int atLeast;
    };
    const Bits bits[] = {{SDL_GL_RED_SIZE, 8},   {SDL_GL_GREEN_SIZE, 8},  {SDL_GL_BLUE_SIZE, 8},
                         {SDL_GL_ALPHA_SIZE, 8}, {SDL_GL_DEPTH_SIZE, 24}, {SDL_GL_STENCIL_SIZE, 8}};
    for (const Bits& b : bits) {
        int value = -1;
        ASSERT_EQ(SDL_GL_GetAttribute(b.attribute, &value), 0) << SDL_GetError();
        EXPECT_GE(value, b.atLeast) << "attribute " << b.attribute;
    }
    int profile = 0, major = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_ES);
    EXPECT_EQ(major, 2);
}

TEST_F(BackendTest, AWindowOfNoSizeIsRefusedWithOneLogLine) {
    backend.Shutdown();
    logLines.clear();
    eng::SdlOptions options;
    options.frame = eng::Size(0, 480);
    EXPECT_FALSE(backend.Init(options));
    EXPECT_FALSE(backend.Ready());
    EXPECT_EQ(logLines.size(), 1u);
    // A run on a back end that never opened ends at once.
    EXPECT_EQ(Runtime::Inst().Run(backend), 0);
    EXPECT_EQ(backend.FramesPresented(), 0);
}

TEST(WindowToPixel, ScalesWindowUnitsToDrawablePixels) {
    struct Case {
        eng::Size window, drawable;
        Vec2 in, out;
    };
    const Case cases[] = {
        {{640, 480}, {640, 480}, {10, 20}, {10, 20}},
        {{640, 480}, {1280, 960}, {10, 20}, {20, 40}},  // a screen that doubles windows
        {{0, 0}, {640, 480}, {10, 20}, {10, 20}},       // no window yet: unchanged
    };
    for (const Case& c : cases) {
        Vec2 p = eng::sdl::WindowToPixel(c.in, c.window, c.drawable);
        EXPECT_FLOAT_EQ(p.x, c.out.x);
        EXPECT_FLOAT_EQ(p.y, c.out.y);
    }
}

}  // namespace
