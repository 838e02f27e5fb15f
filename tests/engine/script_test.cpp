// Scripted runs: the script format, the headless back end that replays it, the trace it
// leaves and the audio requests on the way.
#include "eng/script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "../support/temp_dir.h"
#include "eng/audio.h"
#include "eng/headless.h"
#include "eng/layer.h"
#include "eng/store.h"
#include "eng/text_input.h"
#include "eng/trace.h"
#include "engine_fixture.h"

namespace {

using eng::Script;
using eng::ScriptCommand;
using enginetest::EngineTest;

class ScriptTest : public EngineTest {};

TEST_F(ScriptTest, ParsesEveryCommand) {
    Script script;
    std::string error;
    ASSERT_TRUE(
        Script::Parse("# a comment\n"
                      "\n"
                      "frames 3\n"
                      "  tap 10.5 -2   # trailing comment\n"
                      "down 1 2\nmove 3 4\nup 5 6\n"
                      "text hello # world\n"
                      "key BackSpace\r\n"
                      "screenshot out.png\n"
                      "wait\n"
                      "quit\n",
                      script, error))
        << error;
    const auto& c = script.Commands();
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Frames);
    EXPECT_EQ(c[0].frames, 3);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, ScriptCommand::Kind::Tap);
    EXPECT_EQ(c[1].point, eng::Vec2(10.5f, -2.0f));
    EXPECT_EQ(c[4].kind, ScriptCommand::Kind::Up);
    EXPECT_EQ(c[5].text, "hello # world");  // typed as is
    EXPECT_EQ(c[6].key, eng::Key::BackSpace);
    EXPECT_EQ(c[7].text, "out.png");
    EXPECT_EQ(c[8].kind, ScriptCommand::Kind::Wait);
    EXPECT_EQ(c[9].kind, ScriptCommand::Kind::Quit);
}

TEST_F(ScriptTest, KeysAreLettersAndControlCombinationsToo) {
    Script script;
    std::string error;
    ASSERT_TRUE(Script::Parse("key h\nkey ctrl+z\nkey Ctrl+BackSpace\nkey Escape # done\n", script, error))
        << error;
    const auto& c = script.Commands();
    ASSERT_EQ(c.size(), 4u);
    for (const ScriptCommand& command : c) EXPECT_EQ(command.kind, ScriptCommand::Kind::Key);
    EXPECT_EQ(c[0].key, eng::KeyPress(eng::Key::H));
    EXPECT_EQ(c[1].key, eng::KeyPress(eng::Key::Z, true));
    EXPECT_EQ(c[2].key, eng::KeyPress(eng::Key::BackSpace, true));
    EXPECT_EQ(c[3].key, eng::KeyPress(eng::Key::Escape));
}

struct BadLine {
    const char* script;
    // Matched as a part of the message, so a case may stop before the end of the full text.
    const char* error;
};

TEST_F(ScriptTest, ABadLineIsRefusedWithItsNumber) {
    const BadLine cases[] = {
        {"frames 1\ntapp 1 2\n", "script line 2: unknown command \"tapp\""},
        {"tap 1\n", "script line 1: tap needs two numbers X Y"},
        {"\n\nmove 1 two\n", "script line 3: move needs two numbers X Y"},
        {"down 1 2 3\n", "script line 1: down needs two numbers X Y"},
        {"up nan 1\n", "script line 1: up needs two numbers"},
        {"tap 1e30 0\n", "script line 1: tap needs two numbers"},
        {"frames -1\n", "script line 1: frames needs one whole number"},
        {"frames 2.5\n", "script line 1: frames needs one whole number"},
        {"frames\n", "script line 1: frames needs one whole number"},
        {"key Enter\n", "script line 1: unknown key \"Enter\" (Return, Escape, BackSpace or a letter"},
        {"key ctrl+\n", "script line 1: unknown key \"ctrl+\""},
        {"key ctrl + z\n", "script line 1: key needs one key name"},
        {"key\n", "script line 1: key needs one key name"},
        {"screenshot\n", "script line 1: screenshot needs one file name"},
        {"quit now\n", "script line 1: quit takes nothing after it"},
        {"wait 10\n", "script line 1: wait takes nothing after it"},
        {"text\n", "script line 1: text needs something to type"},
    };
    for (const BadLine& c : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(Script::Parse(c.script, script, error)) << c.script;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.script << " gave: " << error;
        EXPECT_TRUE(script.Empty()) << "nothing of a bad script is kept";
    }
}

// A script that cannot be read says why, and a FIFO is never opened (it would wait for
// a writer for good).
TEST(ScriptFileTest, AScriptThatCannotBeReadSaysWhy) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.txt");
    struct Case {
        std::string path;
        std::string why;
    } cases[] = {
        {dir / "missing.txt", "no such file"},
        {dir / "fifo.txt", "it is a FIFO, not a regular file"},
        {dir / "folder.txt", "it is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(Script::Load(c.path, script, error));
        EXPECT_EQ(error, "cannot read script " + c.path + ": " + c.why);
    }
}

// A screen that answers taps and keys, as a game screen would.
class TapLayer : public eng::Layer {
public:
    void OnTouchesBegan(const eng::TouchList& t) override {
        // This goes into the same trace as the back end's own touch lines, so their order in the
        // file shows what happened first. Reading t[0] relies on the list holding at least one
        // touch.
        eng::Trace::Emit("test_down", {{"x", t[0]->Location().x}});
    }
    void OnTouchesEnded(const eng::TouchList& t) override {
        eng::Trace::Emit("test_up", {{"y", t[0]->Location().y}});
        // Asked for on release, so the effect must appear in the frame where the tap goes up, one
        // after the frame where it went down.
        eng::Audio::Inst().PlayEffect("sound/click.ogg");
    }
};

TEST_F(ScriptTest, AHeadlessRunReplaysTheScriptAndLeavesATrace) {
    testsupport::TempDir dir;
    auto* layer = eng::MakeAtFrameEnd<TapLayer>();
    layer->SetTouchEnabled(true);
    eng::Scene* scene = eng::Scene::Create();
    scene->SetName("test scene");
    scene->AddChild(layer);
    auto* field = eng::TextInput::Create("", "f", 10);
    scene->AddChild(field);
    field->AttachKeyboard();
    eng::Runtime::Inst().RunWithScene(scene);

    Script script;
    std::string error;
    ASSERT_TRUE(Script::Parse("frames 2\ntap 100 200\ntext ab\nkey Return\nscreenshot shot.png\nframes 3\n",
                              script, error));
    ASSERT_TRUE(eng::Trace::Open(dir / "trace.jsonl"));
    eng::HeadlessBackend backend;
    backend.SetScript(script);
    eng::Runtime::Inst().Run(backend);
    eng::Trace::Close();

    // Frames 1 and 2 wait; the tap goes down in 3 and up in 4 with the text, the key and
    // the screenshot; "frames 3" lets 4, 5 and 6 pass; then the script is over.
    EXPECT_EQ(backend.FramesRun(), 6);
    std::string trace = testsupport::TempDir::Read(dir / "trace.jsonl");
    EXPECT_EQ(
        trace,
        R"({"frame":3,"type":"touch","phase":"began","id":0,"x":100,"y":200})"
        "\n"
        R"({"frame":3,"type":"test_down","x":100})"
        "\n"
        R"({"frame":4,"type":"touch","phase":"ended","id":0,"x":100,"y":200})"
        "\n"
        R"({"frame":4,"type":"test_up","y":200})"
        "\n"
        R"({"frame":4,"type":"effect","path":"sound/click.ogg","id":1,"loop":false,"pitch":1,"pan":0,"gain":1})"
        "\n"
        R"({"frame":4,"type":"text","event":"typed","input":"ab","text":"ab"})"
        "\n"
        R"({"frame":4,"type":"text","event":"key","key":"Return"})"
        "\n"
        R"({"frame":4,"type":"text","event":"ended","text":"ab"})"
        "\n"
        R"({"frame":4,"type":"screenshot","path":"shot.png","written":false})"
        "\n");
    EXPECT_TRUE(LogContains("screenshot shot.png not written"));
    // The headless audio device heard the same request.
    ASSERT_EQ(backend.AudioLog().Requests().size(), 3u);  // the two volumes, then the effect
    EXPECT_EQ(backend.AudioLog().Requests()[2].kind, "effect");
    EXPECT_EQ(backend.AudioLog().Requests()[2].path, "sound/click.ogg");
}

// Work handed to another thread in frame 1 that can only finish after frame 2: "wait"
// holds the script until it is done, and its answer is in before the tap that follows.
TEST_F(ScriptTest, WaitHoldsTheScriptUntilWorkOnOtherThreadsIsDoneAndItsAnswerIn) {
    auto* layer = eng::MakeAtFrameEnd<TapLayer>();
    layer->SetTouchEnabled(true);
    eng::Scene* scene = eng::Scene::Create();
    scene->AddChild(layer);
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.RunWithScene(scene);
    // Set by the thread that runs the frames and read by the worker, hence atomic. The counter
    // below needs no such care, because the worker never touches it.
    std::atomic<bool> secondFrame{false};
    std::thread worker;
    int frame = 0;
    runtime.AddFrameHandler(0, [&](float) {
        if (++frame == 1) {
            // Counted before the thread starts, on the thread that runs the script. If the worker
            // did this itself, wait might look first, find nothing pending and go on.
            runtime.BeginBackgroundWork();
            worker = std::thread([&] {
                while (!secondFrame) std::this_thread::yield();
                // Work that takes far longer than the few frames a script that did not
                // wait would run meanwhile.
                volatile unsigned sum = 0;
                // The volatile sum keeps the compiler from removing the loop. The total passes 32
                // bits, which is harmless because unsigned arithmetic wraps.
                for (unsigned i = 0; i < 20'000'000u; ++i) sum = sum + i;
                // The answer is posted while the work still counts as pending. In the other order
                // the count could reach zero with no answer queued, and the tap could then come
                // first.
                eng::Runtime::Inst().Post([] { eng::Trace::Emit("answer"); });
                eng::Runtime::Inst().EndBackgroundWork();
            });
        }
        if (frame == 2) secondFrame = true;
    });
    std::vector<std::string> lines;
    eng::Trace::SetSink([&](const std::string& line) { lines.push_back(line); });
    Script script;
    std::string error;
    ASSERT_TRUE(Script::Parse("frames 2\nwait\ntap 5 5\n", script, error));
    eng::HeadlessBackend backend;
    backend.SetScript(script);
    runtime.Run(backend);
    // The worker uses locals of this test by reference, and destroying a std::thread that has not
    // been joined ends the program.
    worker.join();
    // The sink holds a reference to lines, so it is taken away before that vector goes out of
    // scope.
    eng::Trace::SetSink({});

    // At least two, because the tap also brings the layer's own lines and its release. Only the
    // order of the first two matters.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"type\":\"answer\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"type\":\"touch\""), std::string::npos) << lines[1];
    EXPECT_EQ(runtime.BackgroundWorkCount(), 0);
    // With nothing pending, wait lets one frame pass and goes on.
    runtime.Reset();
    ASSERT_TRUE(Script::Parse("wait\nwait\n", script, error));
    eng::HeadlessBackend idle;
    idle.SetScript(script);
    runtime.Run(idle);
    EXPECT_EQ(idle.FramesRun(), 2);
}

// A back end whose work is answered between its own frames (a page's workers) cannot
// block in "wait": the script looks again each frame, goes on the frame after the work is
// done, with its answer in, and gives up after a minute of frames, saying so.
class PageLikeBackend : public eng::HeadlessBackend {
protected:
    bool WaitBlocks() const override { return false; }
};

TEST_F(ScriptTest, AWaitThatCannotBlockLooksAgainEachFrame) {
    struct Case {
        int workEndsInFrame;  // 0: never
        long framesRun;       // when the script is over
        bool gaveUp;
    } cases[] = {
        {5, 8, false},  // the wait sees the work done in 6; the tap goes down in 7, up in 8
        {2, 5, false},
        {0, 3603, true},  // 3600 frames of waiting, then the tap
    };
    for (const Case& c : cases) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.Reset();
        auto* layer = eng::MakeAtFrameEnd<TapLayer>();
        layer->SetTouchEnabled(true);
        eng::Scene* scene = eng::Scene::Create();
        scene->AddChild(layer);
        runtime.RunWithScene(scene);
        int frame = 0;
        long answeredIn = 0, tappedIn = 0;
        runtime.BeginBackgroundWork();  // started before the first frame
        runtime.AddFrameHandler(0, [&](float) {
            ++frame;
            if (frame == c.workEndsInFrame) {
                runtime.Post([&] { answeredIn = frame; });
                runtime.EndBackgroundWork();
            }
        });
        std::vector<std::string> lines;
        eng::Trace::SetSink([&](const std::string& line) {
            if (line.find("\"type\":\"test_down\"") != std::string::npos) tappedIn = frame;
            lines.push_back(line);
        });
        Script script;
        std::string error;
        ASSERT_TRUE(Script::Parse("wait\ntap 5 5\n", script, error));
        PageLikeBackend backend;
        backend.SetScript(script);
        runtime.Run(backend);
        eng::Trace::SetSink({});
        if (!c.gaveUp) {
            EXPECT_GT(tappedIn, answeredIn) << "work ends in " << c.workEndsInFrame;
            EXPECT_GT(answeredIn, 0) << "work ends in " << c.workEndsInFrame;
        } else {
            runtime.EndBackgroundWork();
        }
        EXPECT_EQ(backend.FramesRun(), c.framesRun) << "work ends in " << c.workEndsInFrame;
        EXPECT_EQ(LogContains("wait gave up after a minute"), c.gaveUp)
            << "work ends in " << c.workEndsInFrame;
    }
}

TEST_F(ScriptTest, TheRunEndsAtQuitOrAtTheFrameLimit) {
    struct Case {
        const char* script;
        // A value of -1 sets no limit, so the script alone decides when the run ends.
        long maxFrames;
        long frames;
    };
    // The tap case needs two frames because the touch goes down in one and up in the next. In the
    // first case the commands after quit are never reached: ten frames pass, quit is read in the
    // eleventh and the count stays at 11.
    const Case cases[] = {
        {"frames 10\nquit\nframes 10\n", -1, 11},  // quit in the frame after the ten
        {"frames 100\n", 5, 5},
        {"", -1, 0},  // nothing to do
        {"tap 1 1\n", -1, 2},
    };
    for (const Case& c : cases) {
        // The runtime is one shared object, so each case starts it afresh instead of from whatever
        // the run before left.
        eng::Runtime::Inst().Reset();
        Script script;
        std::string error;
        ASSERT_TRUE(Script::Parse(c.script, script, error));
        eng::HeadlessBackend backend;
        backend.SetScript(script);
        backend.SetMaxFrames(c.maxFrames);
        eng::Runtime::Inst().Run(backend);
        EXPECT_EQ(backend.FramesRun(), c.frames) << c.script;
    }
    // Having no script differs from having an empty one: the empty script above ends after 0
    // frames, while this run goes on until the limit stops it.
    eng::HeadlessBackend noScript;
    noScript.SetMaxFrames(7);
    eng::Runtime::Inst().Run(noScript);
    EXPECT_EQ(noScript.FramesRun(), 7);
}

// A quit that the game holds (to ask about unsaved work) lets the script go on, so that
// it can answer; the game ends the run itself once it lets go, and a second quit that
// the guard lets through ends it at once.
TEST_F(ScriptTest, AQuitTheGameHoldsLetsTheScriptGoOn) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    int asked = 0;
    runtime.SetQuitGuard([&] { return ++asked == 2; });
    std::vector<long> taps;
    eng::HeadlessBackend backend;
    runtime.AddFrameHandler(0, [&](float) {
        if (runtime.Touches().Active(0)) taps.push_back(backend.FramesRun());
    });
    Script script;
    std::string error;
    ASSERT_TRUE(Script::Parse("frames 2\nquit\ntap 1 1\nquit\nframes 50\n", script, error));
    backend.SetScript(script);
    runtime.Run(backend);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(taps.size(), 1u) << "the tap after the held quit ran";
    EXPECT_LT(backend.FramesRun(), 10) << "the second quit ended the run";

    // Without a guard a quit ends the run as it always did.
    runtime.Reset();
    EXPECT_FALSE(runtime.HasQuitGuard()) << "a reset drops the guard";
    EXPECT_TRUE(runtime.RequestQuit());
    EXPECT_TRUE(runtime.QuitRequested());
}

// --- trace ---

class TraceTest : public EngineTest {};

TEST_F(TraceTest, ValuesAreWrittenAsJson) {
    std::vector<std::string> lines;
    eng::Trace::SetSink([&](const std::string& line) { lines.push_back(line); });
    eng::Trace::Emit("sample", {{"s", "quote \" back \\ line\n tab\t bell\x07 \xC3\xA9"},
                                {"i", -42},
                                {"f", 0.25f},
                                {"big", 1234567890123LL},
                                {"nan", std::nan("")},
                                {"b", true}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"({"frame":0,"type":"sample","s":"quote \" back \\ line\n tab\t bell\u0007 )"
                        "\xC3\xA9"
                        R"(","i":-42,"f":0.25,"big":1234567890123,"nan":null,"b":true})");
    eng::Trace::SetSink(nullptr);
    EXPECT_FALSE(eng::Trace::Enabled());
    eng::Trace::Emit("unheard");  // no file, no sink: nothing, no error
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TraceTest, EveryLineIsOnDiskAsSoonAsItIsEmitted) {
    // What a killed process leaves: whole lines, up to the last one emitted.
    testsupport::TempDir dir;
    ASSERT_TRUE(eng::Trace::Open(dir / "t.jsonl"));
    eng::Trace::Emit("one", {{"n", 1}});
    eng::Trace::Emit("two");
    // The file is read while the trace is still open, so lines left in a buffer would be missing
    // here.
    EXPECT_EQ(testsupport::TempDir::Read(dir / "t.jsonl"),
              "{\"frame\":0,\"type\":\"one\",\"n\":1}\n{\"frame\":0,\"type\":\"two\"}\n");
    // Opening again starts a new file.
    ASSERT_TRUE(eng::Trace::Open(dir / "t.jsonl"));
    eng::Trace::Emit("three");
    EXPECT_EQ(testsupport::TempDir::Read(dir / "t.jsonl"), "{\"frame\":0,\"type\":\"three\"}\n");
}

TEST_F(TraceTest, AFileThatCannotBeWrittenStopsTracingWithOneLogLine) {
    EXPECT_FALSE(eng::Trace::Open("/no/such/folder/trace.jsonl"));
    EXPECT_EQ(logLines.size(), 1u);
    // A full disk: every write fails.
    ASSERT_TRUE(eng::Trace::Open("/dev/full"));
    // On Linux /dev/full opens normally and fails on writing, so Open succeeds and the first Emit
    // is what turns tracing off. The second finds it off and logs nothing: one line from the
    // failed Open plus one from here makes 2.
    eng::Trace::Emit("first");
    eng::Trace::Emit("second");
    EXPECT_FALSE(eng::Trace::Enabled());
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_TRUE(LogContains("tracing stopped"));
}

// --- audio ---

class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        // The order matters: the volumes are read from the store, so it is opened before Reset.
        // Attaching a device sends it the current volumes, and Clear drops those so that a test
        // counts only its own requests.
        EngineTest::SetUp();
        ASSERT_TRUE(eng::Store::Inst().Open(dir / "store.db"));
        eng::Audio::Inst().Reset();
        eng::Audio::Inst().SetDevice(&device);
        device.Clear();
    }
    // Each test gets its own fixture object and so its own folder, which keeps volumes stored by
    // one test out of the next.
    testsupport::TempDir dir;
    eng::RecordingAudio device;
};

TEST_F(AudioTest, RequestsReachTheDeviceInOrder) {
    eng::Audio& audio = eng::Audio::Inst();
    audio.PlayMusic("sound/music.ogg");
    int first = audio.PlayEffect("sound/win.ogg");
    int second = audio.PlayEffect("sound/denied.ogg", false, 1.5f, -0.5f, 0.25f);
    audio.StopMusic();
    EXPECT_EQ(second, first + 1);
    const auto& r = device.Requests();
    // Music, two effects and the stop. The count and the indices below hold only because SetUp
    // cleared the list.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, "music");
    // PlayMusic was given only a path, so looping is its default.
    EXPECT_TRUE(r[0].loop);
    EXPECT_EQ(r[1].kind, "effect");
    EXPECT_EQ(r[1].id, first);
    EXPECT_EQ(r[2].pitch, 1.5f);
    EXPECT_EQ(r[2].pan, -0.5f);
    EXPECT_EQ(r[2].gain, 0.25f);
    EXPECT_EQ(r[3].kind, "stop_music");
    EXPECT_FALSE(audio.MusicPlaying());
}

// The device plays the file where it is; the trace names it as the asset folder does.
TEST_F(AudioTest, TheTraceNamesTheFileAsTheAssetFolderDoes) {
    std::vector<std::string> lines;
    eng::Trace::SetSink([&](const std::string& line) { lines.push_back(line); });
    eng::Files::Inst().SetSearchPaths({dir / "assets"});
    const std::string music = dir.Write("assets/sound/music.ogg", "OggS");
    const std::string win = dir.Write("assets/sound/win.ogg", "OggS");
    eng::Audio& audio = eng::Audio::Inst();
    audio.PlayMusic(eng::Files::Inst().FullPath("sound/music.ogg"));
    audio.PlayEffect(eng::Files::Inst().FullPath("sound/win.ogg"));
    audio.StopMusic(true);
    eng::Trace::SetSink(nullptr);
    ASSERT_EQ(device.Requests().size(), 3u);
    EXPECT_EQ(device.Requests()[0].path, music);
    EXPECT_EQ(device.Requests()[1].path, win);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(R"("type":"music","action":"play","path":"sound/music.ogg")"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("type":"effect","path":"sound/win.ogg")"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("action":"stop","path":"sound/music.ogg")"), std::string::npos) << lines[2];
}

TEST_F(AudioTest, VolumesDefaultToOneAndAreKeptBetweenRuns) {
    eng::Audio& audio = eng::Audio::Inst();
    EXPECT_EQ(audio.MusicVolume(), 1.0f);
    EXPECT_EQ(audio.EffectsVolume(), 1.0f);
    audio.SetMusicVolume(0.25f);
    audio.SetEffectsVolume(7.0f);  // clamped
    EXPECT_EQ(audio.EffectsVolume(), 1.0f);
    // A clamped value is still sent on to the device.
    EXPECT_EQ(device.Requests().back().kind, "effects_volume");

    // A new run: the store file is opened again and the volumes read back.
    eng::Store::Inst().Close();
    ASSERT_TRUE(eng::Store::Inst().Open(dir / "store.db"));
    audio.Reset();
    EXPECT_EQ(audio.MusicVolume(), 0.25f);
    EXPECT_EQ(audio.EffectsVolume(), 1.0f);
}

TEST_F(AudioTest, ADamagedStoredVolumeReadsAsASoundOne) {
    // Written straight to the store, past the clamping in the setters. Reset then has to repair
    // what it reads: -3 goes to the nearest bound, 0, while NaN has no nearest bound and gives the
    // default of 1.
    eng::Store::Inst().SetFloat("engine.audio.music_volume", -3.0f);
    eng::Store::Inst().SetFloat("engine.audio.effects_volume", std::nanf(""));
    ASSERT_TRUE(eng::Store::Inst().Flush());
    eng::Audio::Inst().Reset();
    EXPECT_EQ(eng::Audio::Inst().MusicVolume(), 0.0f);
    EXPECT_EQ(eng::Audio::Inst().EffectsVolume(), 1.0f);
}

}  // namespace
