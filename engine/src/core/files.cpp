#include "eng/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {
namespace {

// Temporary files of WriteAtomic: ".wr-PID-N". Versions before it wrote "NAME.tmp-PID".
const char* const kTemporaryPrefix = ".wr-";
const char* const kOldTemporaryMark = ".tmp-";

bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id a temporary file's name carries, or 0 when the name is no such file's.
long WriterOf(const std::string& name) {
    if (name.rfind(kTemporaryPrefix, 0) == 0) {
        std::string rest = name.substr(std::strlen(kTemporaryPrefix));
        std::size_t dash = rest.find('-');
        if (dash == std::string::npos || !AllDigits(rest.substr(dash + 1))) return 0;
        rest = rest.substr(0, dash);
        return AllDigits(rest) ? std::stol(rest) : 0;
    }
    std::size_t mark = name.rfind(kOldTemporaryMark);
    if (mark == std::string::npos || mark == 0) return 0;
    std::string pid = name.substr(mark + std::strlen(kOldTemporaryMark));
    return AllDigits(pid) ? std::stol(pid) : 0;
}

bool ProcessIsGone(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool IsAbsolute(const std::string& p) {
    return !p.empty() && p[0] == '/';
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return WithSlash(dir) + name;
}

std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Files& Files::Inst() {
    static Files instance;
    return instance;
}

void Files::SetResourceRoot(const std::string& dir) {
    resourceRoot_ = dir;
}

void Files::AddSearchPath(const std::string& dir) {
    searchPaths_.push_back(dir);
}

void Files::SetSearchPaths(const std::vector<std::string>& dirs) {
    searchPaths_ = dirs;
}

std::string Files::FullPath(const std::string& name) const {
    if (name.empty()) return name;
    if (IsAbsolute(name)) return name;
    for (const auto& dir : searchPaths_) {
        std::string base = IsAbsolute(dir) ? dir : Join(resourceRoot_, dir);
        std::string candidate = Join(base, name);
        if (Exists(candidate)) return candidate;
    }
    std::string direct = Join(resourceRoot_, name);
    if (Exists(direct)) return direct;
    return name;
}

std::string Files::AssetName(const std::string& path) const {
    std::vector<std::string> bases;
    for (const auto& dir : searchPaths_) bases.push_back(IsAbsolute(dir) ? dir : Join(resourceRoot_, dir));
    bases.push_back(resourceRoot_);
    for (const std::string& base : bases) {
        const std::string prefix = WithSlash(base);
        if (!base.empty() && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
            return path.substr(prefix.size());
    }
    return path;
}

bool Files::Exists(const std::string& path) const {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::ReadAll(const std::string& path, std::string& out) const {
    out.clear();
    if (!Exists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    out = buffer.str();
    return true;
}

std::string Files::ReadAll(const std::string& path) const {
    std::string out;
    ReadAll(path, out);
    return out;
}

std::string Files::WritablePath() {
    if (writablePath_.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        const std::string name = dataFolderName_.empty() ? program_invocation_short_name : dataFolderName_;
        if (xdg && *xdg) {
            writablePath_ = Join(xdg, name);
        } else if (home && *home) {
            writablePath_ = Join(home, ".local/share/" + name);
        } else {
            writablePath_ = "./" + name + "-data";
        }
        writablePath_ = WithSlash(writablePath_);
    }
    MakeDirs(writablePath_);
    if (tidiedPath_ != writablePath_) {
        RemoveStaleTemporaries(writablePath_);
        tidiedPath_ = writablePath_;
    }
    return writablePath_;
}

int Files::RemoveStaleTemporaries(const std::string& dir) {
    std::vector<std::string> names;
    if (!ListRegularFiles(dir, names)) return 0;
    int removed = 0;
    for (const std::string& name : names) {
        long writer = WriterOf(name);
        if (writer > 0 && writer != ::getpid() && ProcessIsGone(writer) &&
            ::unlink(Join(dir, name).c_str()) == 0)
            ++removed;
    }
    return removed;
}

void Files::SetWritablePath(const std::string& dir) {
    writablePath_ = WithSlash(dir);
}

bool Files::ListRegularFiles(const std::string& dir, std::vector<std::string>& names) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    while (dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::stat(Join(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    return true;
}

bool Files::MakeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string parent = ParentOf(path);
    if (parent != path && parent != "." && parent != "/") MakeDirs(parent);
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Files::WriteAtomic(const std::string& path, const std::string& content, std::string* error) {
    auto fail = [&](const std::string& what, int fd, const std::string& tmp) {
        if (error) *error = what + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return false;
    };
    if (path.empty() || path.back() == '/') {
        errno = EISDIR;
        return fail("not a file path", -1, "");
    }
    // A short name of its own beside the target, not the target's name with more on
    // it: any name that fits the folder can be written. The process id in it tells
    // a leftover of a killed writer from a write in progress (RemoveStaleTemporaries).
    static std::atomic<unsigned> serial{0};
    const std::string prefix =
        WithSlash(ParentOf(path)) + kTemporaryPrefix + std::to_string(::getpid()) + "-";
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = prefix + std::to_string(serial++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;  // a leftover of a dead process of the same id: try another
    }
    if (fd < 0) return fail("cannot create " + tmp, -1, "");
    if (!WriteAll(fd, content.data(), content.size())) return fail("cannot write " + tmp, fd, tmp);
    if (::fsync(fd) != 0) return fail("cannot flush " + tmp, fd, tmp);
    if (::close(fd) != 0) return fail("cannot close " + tmp, -1, tmp);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename over " + path, -1, tmp);
    // Make the rename itself durable.
    int dfd = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace eng
