// Starts the desktop programs the host hands work to (xdg-open, xdg-email) without a
// shell: the arguments reach the program exactly as given, whatever they hold. The
// children run on their own; their ends are collected without blocking (Poll, once a
// frame) and reported to the caller on the main thread.
// Depends on POSIX (posix_spawn, waitpid) and the game's log.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

class ProgramRunner {
public:
    // How a child ended: `exitedOk` when it exited with status 0.
    using Finished = std::function<void(bool exitedOk, int status)>;

    ProgramRunner() = default;
    ~ProgramRunner();
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // The file that would run for `program`: the name itself when it holds a '/', else
    // the first executable of that name on PATH. Empty when there is none.
    static std::string Find(const std::string& program);

    // Starts `program` with `args` (argv[0] is the program's name), its input from
    // /dev/null and no descriptor of ours but the standard ones. False, with one log
    // line, when it cannot be started; `finished` is then never called.
    bool Start(const std::string& program, const std::vector<std::string>& args, Finished finished);

    // Collects the children that have ended and calls their Finished.
    void Poll();
    // Blocks until every child has ended, then reports them as Poll does.
    void WaitAll();
    std::size_t RunningCount() const { return children_.size(); }

private:
    struct Child {
        pid_t pid;
        std::string program;
        Finished finished;
    };
    void Collect(bool block);

    std::vector<Child> children_;
};

}  // namespace host
