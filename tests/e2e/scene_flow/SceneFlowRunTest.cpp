// Runs scene_flow_run with a script that taps the first screen's button and reads the
// trace: the touch, the click sound, the click a quarter second after the finger
// lifts, then the fade through black with the screens told to leave and enter in its
// black middle, the fade out and the new screen running on its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_images.h"
#include "temp_dir.h"

namespace {

// One trace line: its frame, its type and the raw text of its other fields.
struct Line {
    long frame = -1;
    std::string type;
    std::string text;

    // A string field's value, or a number's text; empty when the line has no such field.
    std::string Get(const std::string& key) const {
        std::size_t at = text.find("\"" + key + "\":");
        if (at == std::string::npos) return "";
        at += key.size() + 3;
        if (text[at] == '"') return text.substr(at + 1, text.find('"', at + 1) - at - 1);
        return text.substr(at, text.find_first_of(",}", at) - at);
    }
};

class SceneFlowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("assets/button.png", testsupport::PngHeader(200, 80));
        dir_.Write("assets/sound/gem_move/green_pink_cerulean/2.ogg", "OggS");
        std::filesystem::create_directories(dir_ / "data");
    }

    // Runs the program with the given script text and extra arguments; returns its
    // exit status and keeps its standard error in `errors`.
    int Run(const std::string& script, const std::string& extra = "") {
        dir_.Write("run.script", script);
        std::string command = std::string("'") + SCENE_FLOW_RUN + "' --assets '" + (dir_ / "assets") +
                              "' --data-dir '" + (dir_ / "data") + "' --script '" + (dir_ / "run.script") +
                              "' --trace '" + (dir_ / "trace.jsonl") + "' " + extra + " 2> '" +
                              (dir_ / "stderr.txt") + "'";
        int status = std::system(command.c_str());
        errors = testsupport::TempDir::Read(dir_ / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<Line> Trace() const {
        std::vector<Line> lines;
        std::istringstream in(testsupport::TempDir::Read(dir_ / "trace.jsonl"));
        std::string text;
        while (std::getline(in, text)) {
            Line line;
            line.text = text;
            line.frame = std::atol(line.Get("frame").c_str());
            line.type = line.Get("type");
            lines.push_back(line);
        }
        return lines;
    }

    // The first line at or after `from` of `type` whose `key` is `value` (any when empty).
    static std::size_t Next(const std::vector<Line>& lines, std::size_t from, const std::string& type,
                            const std::string& key = "", const std::string& value = "") {
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].type == type && (key.empty() || lines[i].Get(key) == value)) return i;
        }
        return lines.size();
    }

    std::string errors;
    testsupport::TempDir dir_;
};

TEST_F(SceneFlowRunTest, ATapOnTheButtonFadesToTheSecondScreenInOrder) {
    // The virtual screen of a 1136 x 640 frame is 1136 x 640: the button is in its middle.
    ASSERT_EQ(Run("frames 10\ntap 568 320\nframes 120\n"), 0) << errors;
    const std::vector<Line> lines = Trace();
    ASSERT_FALSE(lines.empty());

    const std::size_t end = lines.size();
    const std::size_t down = Next(lines, 0, "touch", "phase", "began");
    const std::size_t sound = Next(lines, down, "effect");
    const std::size_t up = Next(lines, sound, "touch", "phase", "ended");
    const std::size_t click = Next(lines, up, "click");
    const std::size_t fadeIn = Next(lines, click, "transition", "phase", "fade_in");
    const std::size_t black = Next(lines, fadeIn, "transition", "phase", "black");
    const std::size_t leave = Next(lines, black, "scene_leave");
    const std::size_t enter = Next(lines, leave, "scene_enter");
    const std::size_t fadeOut = Next(lines, enter, "transition", "phase", "fade_out");
    const std::size_t finish = Next(lines, fadeOut, "transition", "phase", "finish");
    const std::size_t running = Next(lines, finish, "scene", "transition", "false");
    for (std::size_t at : {down, sound, up, click, fadeIn, black, leave, enter, fadeOut, finish, running}) {
        ASSERT_LT(at, end) << testsupport::TempDir::Read(dir_ / "trace.jsonl");
    }

    // Named as the asset folder names it: the trace never shows where the machine keeps it.
    EXPECT_EQ(lines[sound].Get("path"), "sound/gem_move/green_pink_cerulean/2.ogg");
    EXPECT_EQ(lines[sound].frame, lines[down].frame);  // the sound as the finger goes down
    EXPECT_EQ(lines[click].Get("tag"), "1");
    // The click arrives when the button's 0.25 s release animation ends: 15 frames of
    // 1/60 s, or the one after when the float steps fall just short of a quarter.
    EXPECT_GE(lines[click].frame - lines[up].frame, 15);
    EXPECT_LE(lines[click].frame - lines[up].frame, 16);
    // The fade starts at the next frame; the old screen leaves 0.51 s later at the
    // earliest (31 frames), with the new one entering in the same frame.
    EXPECT_EQ(lines[fadeIn].frame, lines[click].frame + 1);
    EXPECT_GE(lines[leave].frame - lines[click].frame, 31);
    EXPECT_EQ(lines[enter].frame, lines[leave].frame);
    EXPECT_GE(lines[leave].frame, lines[black].frame);
    EXPECT_EQ(lines[leave].Get("name"), "(anonymous namespace)::FlowFirstLayer");
    EXPECT_EQ(lines[enter].Get("name"), "(anonymous namespace)::FlowSecondLayer");
    EXPECT_EQ(lines[running].Get("name"), "(anonymous namespace)::FlowSecondLayer");
    EXPECT_EQ(lines[running].frame, lines[finish].frame);
    // About a second from the start of the fade to its end.
    EXPECT_GE(lines[finish].frame - lines[fadeIn].frame, 61);
    EXPECT_LE(lines[finish].frame - lines[fadeIn].frame, 65);
    // Start-up read the progress store, which lives in the data folder.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data/store.db"));
    // Nothing entered or left twice.
    EXPECT_EQ(Next(lines, enter + 1, "scene_enter"), end);
    EXPECT_EQ(Next(lines, leave + 1, "scene_leave"), end);
}

TEST_F(SceneFlowRunTest, ATapBesideTheButtonChangesNothing) {
    ASSERT_EQ(Run("frames 5\ntap 100 100\nframes 90\n"), 0) << errors;
    const std::vector<Line> lines = Trace();
    EXPECT_LT(Next(lines, 0, "touch", "phase", "ended"), lines.size());
    EXPECT_EQ(Next(lines, 0, "effect"), lines.size());
    EXPECT_EQ(Next(lines, 0, "click"), lines.size());
    EXPECT_EQ(Next(lines, 0, "transition"), lines.size());
    EXPECT_EQ(Next(lines, 0, "scene_leave"), lines.size());
}

TEST_F(SceneFlowRunTest, BadArgumentsEndTheRunWithStatusTwoAndOneLine) {
    struct Case {
        const char* name;
        std::string script;
        std::string extra;
        const char* said;
    };
    const Case cases[] = {
        {"a bad script line", "tap here\n", "", "script line 1"},
        {"an unknown argument", "frames 1\n", "--colour red", "unknown argument --colour"},
        {"a bad frame count", "frames 1\n", "--frames many", "--frames takes a number"},
        {"a bad size", "frames 1\n", "--size 800", "--size takes WxH"},
        {"a trace that cannot be written", "frames 1\n", "--trace '" + (dir_ / "no/such/folder/trace") + "'",
         "cannot write the trace"},
        {"a missing asset folder", "frames 1\n", "--assets '" + (dir_ / "missing") + "'", "no asset folder"},
        {"a missing data folder", "frames 1\n", "--data-dir '" + (dir_ / "missing") + "'", "no data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.script, c.extra), 2);
        // One line of the program's own (the engine may have logged the cause before it).
        std::istringstream in(errors);
        std::vector<std::string> own;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("scene_flow_run: ", 0) == 0) own.push_back(line);
        }
        ASSERT_EQ(own.size(), 1u) << errors;
        EXPECT_NE(own[0].find(c.said), std::string::npos) << errors;
    }
}

}  // namespace
