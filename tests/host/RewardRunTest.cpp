// A scripted run of the game with the desktop host (scripts/reward_video.txt): the
// player opens the unlock-points window from level selection, watches the stand-in
// video to its end and goes back; the reward reaches the progress keeper and the
// balance label of level selection shows it.
// Once in this process, started as the desktop program starts it, so that the label
// can be read afterwards; once as the varnoth program itself, read from its trace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/VarnothApp.h"
#include "eng/files.h"
#include "eng/headless.h"
#include "eng/label.h"
#include "eng/runtime.h"
#include "eng/script.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "host/DesktopHost.h"
#include "host_fixture.h"
#include "tool_run.h"
#include "world.h"

namespace {

const std::string kScript = std::string(VARNOTH_HOST_SCRIPTS) + "/reward_video.txt";

// The first line (from `from` on) holding every needle, or -1.
int Find(const std::vector<std::string>& lines, std::initializer_list<std::string> needles, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        bool all = true;
        for (const auto& needle : needles)
            all = all && lines[static_cast<std::size_t>(i)].find(needle) != std::string::npos;
        if (all) return i;
    }
    return -1;
}

long FrameOf(const std::string& line) {
    return std::stol(line.substr(line.find("\"frame\":") + 8));
}

// What the run must show in its trace, in this order: the request, the video, its end,
// the reward handed over from the host's thread and the balance after it.
void ExpectRewardInTrace(const std::vector<std::string>& trace) {
    const int init = Find(trace, {"\"type\":\"host\"", "\"method\":\"sharedInitAdColony\"",
                                  "\"app_id\":\"app4c2d9e7f10b36a85e1\""});
    const int asked =
        Find(trace, {"\"type\":\"host\"", "\"method\":\"sharedShowRewardedVideo\",\"network\":3"});
    const int shown = Find(trace, {"\"type\":\"video\"", "\"event\":\"shown\""});
    const int watched = Find(trace, {"\"type\":\"video\"", "\"event\":\"watched\""});
    const int paid = Find(trace, {"\"type\":\"host\"",
                                  "\"method\":\"sharedOnVideoRewardReceived\",\"network\":3,\"amount\":3"});
    const int balance = Find(trace, {"\"type\":\"progress\"", "\"unlock_points\":3,"});
    ASSERT_GE(init, 0);
    ASSERT_GT(asked, init);
    ASSERT_GT(shown, asked);
    ASSERT_GT(watched, shown);
    ASSERT_GT(paid, watched);
    ASSERT_GT(balance, paid);
    EXPECT_EQ(FrameOf(trace[static_cast<std::size_t>(balance)]),
              FrameOf(trace[static_cast<std::size_t>(watched)]) + 1)
        << "the reward reaches the game at the next frame";
    EXPECT_EQ(Find(trace, {"\"type\":\"button\""}, shown), Find(trace, {"\"type\":\"button\""}, watched))
        << "no button behind the video heard the tap made while it played";
    EXPECT_EQ(Find(trace, {"\"type\":\"video\"", "\"event\":\"closed\""}), -1);
}

TEST(RewardRunTest, InTheGameTheWatchedVideoRaisesTheBalanceLabel) {
    testsupport::TempDir dir;
    hosttest::RecordingProgram opener(dir, "opener");
    testsupport::DropWorld();
    eng::Files& files = eng::Files::Inst();
    files.SetResourceRoot(VARNOTH_BINARY_DIR);
    files.SetSearchPaths({});
    eng::Files::MakeDirs(dir / "data");
    files.SetWritablePath(dir / "data");
    ASSERT_TRUE(eng::Store::Inst().Open(dir / "data/store.db"));
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.SetFrameSize({1136, 640});
    std::vector<std::string> trace;
    eng::Trace::SetSink([&](const std::string& line) { trace.push_back(line); });

    // As the desktop program starts: the host first, then the launch hook.
    host::HostSettings settings;
    settings.openProgram = opener.Path();
    settings.emailProgram = dir / "no-mailer";
    host::DesktopHost desktop(settings);
    desktop.Install();
    VarnothApp app;
    ASSERT_TRUE(app.OnLaunch());
    ASSERT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 0);

    eng::Script script;
    std::string error;
    ASSERT_TRUE(eng::Script::Load(kScript, script, error)) << error;
    eng::HeadlessBackend backend;
    backend.SetScript(script);
    runtime.Run(backend);

    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 3);
    EXPECT_EQ(eng::Store::Inst().GetInt(LevelProgress::kUnlockPointsKey), 3) << "kept in the store";
    // The balance label on level selection, visible again now that the window is closed.
    std::vector<std::string> shown;
    std::function<void(eng::Node*)> visit = [&](eng::Node* node) {
        if (auto* label = dynamic_cast<eng::TextLabel*>(node);
            label && label->VisibleInTree() && label->Text().rfind("UNLOCK POINTS:", 0) == 0) {
            shown.push_back(label->Text());
        }
        for (eng::Node* child : node->Children()) visit(child);
    };
    ASSERT_NE(runtime.RunningScene(), nullptr);
    visit(runtime.RunningScene());
    EXPECT_EQ(shown, std::vector<std::string>({"UNLOCK POINTS: 3"}));
    ExpectRewardInTrace(trace);

    testsupport::DropWorld();
    desktop.Uninstall();
}

TEST(RewardRunTest, TheProgramPaysTheRewardOfItsDesktopSetting) {
    testsupport::TempDir dir;
    hosttest::RecordingProgram opener(dir, "opener");
    const std::string traceFile = dir / "trace.jsonl";
    // No real browser or mailer, no user settings file: the host's programs and the
    // amount come from the environment.
    testsupport::ToolRun run = testsupport::RunTool(
        "/usr/bin/env",
        {"XDG_CONFIG_HOME=" + dir / "config", "VARNOTH_OPEN=" + opener.Path(),
         "VARNOTH_EMAIL=" + dir / "no-mailer", "VARNOTH_REWARD_AMOUNT=3", VARNOTH_PROGRAM, "--headless",
         "--verbose", "--data-dir", dir / "data", "--script", kScript, "--trace", traceFile},
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> trace;
    std::string all = testsupport::TempDir::Read(traceFile);
    for (std::size_t start = 0, end; start < all.size(); start = end + 1) {
        end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        trace.push_back(all.substr(start, end - start));
    }
    ExpectRewardInTrace(trace);
    // What the host noted at its start shows with --verbose.
    EXPECT_NE(run.err.find("No services settings file at " + dir / "config/varnoth/services.ini"),
              std::string::npos)
        << run.err;
}

}  // namespace
