#include "host/ProgramRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CommonClasses/CorePlatform/DebugLog.h"

extern char** environ;

namespace host {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Children still running are left to themselves: a browser the opener started must
// not hold up the game's exit, and once we are gone the system collects them.
ProgramRunner::~ProgramRunner() = default;

std::string ProgramRunner::Find(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = end > start ? dirs.substr(start, end - start) : std::string(".");
        candidate.push_back('/');
        candidate.append(program);
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

bool ProgramRunner::Start(const std::string& program, const std::vector<std::string>& args,
                          Finished finished) {
    const std::string file = Find(program);
    if (file.empty()) {
        MY_LOG_ERROR("Cannot start %s: no such program (on PATH)", program.c_str());
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // A browser started through the opener may live long; it must not hold our
    // progress store or trace file open.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    pid_t pid = 0;
    int rc = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        MY_LOG_ERROR("Cannot start %s: %s", file.c_str(), std::strerror(rc));
        return false;
    }
    children_.push_back({pid, program, std::move(finished)});
    return true;
}

void ProgramRunner::Poll() {
    if (!children_.empty()) Collect(false);
}

void ProgramRunner::WaitAll() {
    Collect(true);
}

void ProgramRunner::Collect(bool block) {
    // The reports run after the list is settled: a report may start the next program.
    std::vector<std::pair<Child, int>> ended;
    for (std::size_t i = 0; i < children_.size();) {
        int status = 0;
        pid_t got = ::waitpid(children_[i].pid, &status, block ? 0 : WNOHANG);
        if (got < 0 && errno == EINTR) {
            if (!block) ++i;  // a blocking wait tries the same child again
            continue;
        }
        if (got == 0) {
            ++i;
            continue;
        }
        if (got < 0) status = -1;  // someone else reaped it; its end is unknown
        ended.emplace_back(std::move(children_[i]), status);
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& [child, status] : ended) {
        const bool ok = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        int code = status < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (!ok) MY_LOG_WARNING("%s ended with status %d", child.program.c_str(), code);
        if (child.finished) child.finished(ok, code);
    }
}

}  // namespace host
