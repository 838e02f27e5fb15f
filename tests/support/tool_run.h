// Runs a built program of the project with arguments and collects its exit status,
// standard output and standard error, for tests of command-line tools.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace testsupport {

struct ToolRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `program` with `args`; standard error goes through a file in `scratch`.
inline ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                       const TempDir& scratch) {
    std::string command = ShellQuote(program);
    for (const auto& arg : args) command += " " + ShellQuote(arg);
    const std::string errPath = scratch / "tool-stderr.txt";
    command += " 2>" + ShellQuote(errPath);
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.err = TempDir::Read(errPath);
    return run;
}

}  // namespace testsupport
