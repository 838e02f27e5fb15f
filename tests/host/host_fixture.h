// What the desktop host's tests share: a clean engine (runtime, store in a temporary
// folder, no search paths), every log and trace line captured, frames of the fixed
// 1/60 s step, and recording programs that stand in for xdg-open and xdg-email.
//
// A recording program is a small shell script that appends its arguments to a file
// (each run one record, each argument ended by a NUL) and exits with a set status;
// the test waits for it with ProgramRunner::WaitAll, never with a clock.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "eng/files.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "world.h"

namespace hosttest {

constexpr float kStep = 1.0f / 60.0f;

class RecordingProgram {
public:
    RecordingProgram(const testsupport::TempDir& dir, const std::string& name, int exitStatus = 0)
        : record_(dir / (name + ".calls")) {
        path_ = dir.Write(name,
                          "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                              record_ +
                              "'\n"
                              "printf '\\036' >> '" +
                              record_ +
                              "'\n"
                              "exit " +
                              std::to_string(exitStatus) + "\n");
        ::chmod(path_.c_str(), 0755);
    }
    const std::string& Path() const { return path_; }

    // Every run so far, each the list of its arguments.
    std::vector<std::vector<std::string>> Runs() const {
        std::vector<std::vector<std::string>> runs;
        const std::string all = testsupport::TempDir::Read(record_);
        std::vector<std::string> run;
        std::string arg;
        for (char c : all) {
            if (c == '\036') {
                runs.push_back(run);
                run.clear();
            } else if (c == '\0') {
                run.push_back(arg);
                arg.clear();
            } else {
                arg += c;
            }
        }
        return runs;
    }

private:
    std::string record_;
    std::string path_;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DropWorld();
        savedPaths_ = eng::Files::Inst().SearchPaths();
        eng::Files::Inst().SetSearchPaths({});
        eng::Files::Inst().SetWritablePath(dir.path());
        ASSERT_TRUE(eng::Store::Inst().Open(dir / "store.db"));
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        testsupport::DropWorld();
        eng::Files::Inst().SetSearchPaths(savedPaths_);
    }

    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }

    // The trace lines of one type ("host", "video", "services", ...).
    std::vector<std::string> TraceOf(const std::string& type) const {
        std::vector<std::string> lines;
        for (const auto& line : trace) {
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    std::vector<std::string> trace;

private:
    std::vector<std::string> savedPaths_;
};

}  // namespace hosttest
