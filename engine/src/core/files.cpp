#include "eng/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {
namespace {

bool IsAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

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

void Files::SetResourceRoot(const std::string& dir) { resourceRoot_ = dir; }

void Files::AddSearchPath(const std::string& dir) { searchPaths_.push_back(dir); }

void Files::SetSearchPaths(const std::vector<std::string>& dirs) { searchPaths_ = dirs; }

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
        if (xdg && *xdg) {
            writablePath_ = Join(xdg, "varnoth");
        } else if (home && *home) {
            writablePath_ = Join(home, ".local/share/varnoth");
        } else {
            writablePath_ = "./varnoth-data";
        }
        writablePath_ = WithSlash(writablePath_);
    }
    MakeDirs(writablePath_);
    return writablePath_;
}

void Files::SetWritablePath(const std::string& dir) { writablePath_ = WithSlash(dir); }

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
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
