#include "eng/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eng/log.h"

namespace eng {
namespace {

// Temporary files of WriteAtomic: ".wr-PID-N". Versions before it wrote "NAME.tmp-PID".
const char* const kTemporaryPrefix = ".wr-";
const char* const kOldTemporaryMark = ".tmp-";

// The length cap bounds what std::stol is given later: at most 9999999999, which fits a 64-bit
// long.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id a temporary file's name carries, or 0 when the name is no such file's.
long WriterOf(const std::string& name) {
    if (name.rfind(kTemporaryPrefix, 0) == 0) {
        // ".wr-412-7" gives rest "412-7", so the serial is "7" and the result 412. Both parts must
        // be digits, so a file that merely shares the prefix yields 0 and is left alone.
        std::string rest = name.substr(std::strlen(kTemporaryPrefix));
        std::size_t dash = rest.find('-');
        if (dash == std::string::npos || !AllDigits(rest.substr(dash + 1))) return 0;
        rest = rest.substr(0, dash);
        return AllDigits(rest) ? std::stol(rest) : 0;
    }
    // The last mark counts: "save.json.tmp-412" gives 412. A name that begins with the mark has no
    // target name before it and is refused.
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

// An empty folder stays empty; adding a slash would turn a relative path into one from the root.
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

// Why WriteAtomic must not write `path`, or an empty string.
std::string WhyNotWritable(const std::string& path) {
    const std::string kind = Files::KindOf(path, false);
    if (!kind.empty() && kind != Files::kRegularFile) return path + " is " + kind + ", not a regular file";
    const std::string folder = ParentOf(path);
    const std::string folderKind = Files::KindOf(folder, true);
    if (folderKind.empty()) return "the folder " + folder + " does not exist";
    if (folderKind != Files::kFolder) return folder + " is not a folder";
    return {};
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. On false,
// errno is still that of the failed write, which WriteAtomic reports.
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

std::string Files::KindOf(const std::string& path, bool followLinks) {
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return {};
    const mode_t mode = st.st_mode;
    if (S_ISREG(mode)) return kRegularFile;
    if (S_ISDIR(mode)) return kFolder;
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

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

// Earlier search paths win. With root "/res", search path "ui" and name "a.png" it tries
// "/res/ui/a.png", then "/res/a.png". A name found nowhere comes back unchanged, so a result is no
// proof that the file exists.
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
    return ReadStart(path, std::string::npos, out);
}

bool Files::ReadStart(const std::string& path, std::size_t count, std::string& out) const {
    out.clear();
    if (!Exists(path)) return false;
    // With read(2) rather than through a stream buffer: a stream's copy goes a character
    // at a time, which in a browser's WebAssembly is most of a large file's cost. As
    // much as the file holds goes straight into the string (a big image without a
    // copy); a file that grew since its size was taken is read on to its end.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto fail = [&] {
        close(fd);
        out.clear();
        return false;
    };
    struct stat info {};
    const std::size_t size =
        fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    out.resize(std::min(count, size));
    std::size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t got = read(fd, out.data() + filled, out.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail();
        }
        filled += static_cast<std::size_t>(got);
    }
    out.resize(filled);
    char block[65536];
    while (filled == size && out.size() < count) {
        const ssize_t got = read(fd, block, std::min(sizeof block, count - out.size()));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail();
        }
        out.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

// An empty result means either a failed read or an empty file; the other overload tells them
// apart.
std::string Files::ReadAll(const std::string& path) const {
    std::string out;
    ReadAll(path, out);
    return out;
}

std::string Files::DataFolderName() const {
    return dataFolderName_.empty() ? program_invocation_short_name : dataFolderName_;
}

std::string Files::DefaultWritablePath(std::string* notice) const {
    const std::string name = DataFolderName();
    // A relative XDG_DATA_HOME is not one: the XDG rules say to ignore it, and it would
    // put the data wherever the program happens to be started.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && IsAbsolute(xdg)) return WithSlash(Join(xdg, name));
    if (xdg && *xdg && notice)
        *notice = std::string("XDG_DATA_HOME (") + xdg + ") is not an absolute path; it is ignored";
    const char* home = std::getenv("HOME");
    std::string homeFolder = home && IsAbsolute(home) ? home : "";
    if (homeFolder.empty()) {
        // HOME unset (a service, a cron job): the user's home as the system knows it.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && IsAbsolute(found->pw_dir))
            homeFolder = found->pw_dir;
    }
    if (homeFolder.empty()) return {};
    return WithSlash(Join(homeFolder, ".local/share/" + name));
}

std::string Files::WritablePath() {
    if (writablePath_.empty()) {
        std::string notice;
        writablePath_ = DefaultWritablePath(&notice);
        if (!notice.empty()) log::Console("Files: " + notice, log::Priority::Warn);
        if (writablePath_.empty()) {
            // Only a program that never says where its data goes gets here; the
            // desktop program refuses to start instead.
            writablePath_ = "./" + DataFolderName() + "-data/";
            log::Console("Files: no home folder; keeping data in " + writablePath_, log::Priority::Warn);
        }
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

// Appends to names without clearing it, in the order readdir gives. stat follows links, so a link
// to a regular file is listed and a dangling one is not.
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

bool Files::MakeDirs(const std::string& dir, std::string* error) {
    if (dir.empty()) {
        if (error) *error = "no folder named";
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        if (error) *error = dir + " is not a folder";
        return false;
    }
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string parent = ParentOf(path);
    if (parent != path && parent != "." && parent != "/" && !MakeDirs(parent, error)) return false;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    if (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (error) *error = "cannot make " + path + ": " + std::strerror(errno);
    return false;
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
    // The rename would replace whatever is at `path`: a symbolic link (not the file it
    // points to), a FIFO, a device. Only a regular file, or nothing, is replaced. Nor is
    // a missing folder made on the way: a mistyped path is a mistake to say, not a
    // folder to create.
    if (std::string why = WhyNotWritable(path); !why.empty()) {
        if (error) *error = why;
        return false;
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
