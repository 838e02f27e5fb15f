// File lookup for read-only assets (search paths, first match wins), the writable
// folder, whole-file reads, folder listing and crash-safe writes.
// Depends on the C++ library, POSIX and eng/log.h.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Files {
public:
    static Files& Inst();

    // Relative search paths resolve against the resource root (the asset root's parent,
    // by default the working directory). Paths keep the order they were added in.
    void SetResourceRoot(const std::string& dir);
    const std::string& ResourceRoot() const { return resourceRoot_; }
    void AddSearchPath(const std::string& dir);  // appended at the end
    void SetSearchPaths(const std::vector<std::string>& dirs);
    const std::vector<std::string>& SearchPaths() const { return searchPaths_; }

    // The first search path under which `name` exists as a regular file; an absolute
    // name that exists is returned as is. When nothing matches, `name` comes back
    // unchanged so that callers' messages still name what was asked for.
    std::string FullPath(const std::string& name) const;
    // `path` as the asset folder names it: without the search path (or the resource
    // root) it lies under, the way FullPath found it; a path under none comes back as it
    // is. Traces publish these, never where the machine keeps its files.
    std::string AssetName(const std::string& path) const;
    bool Exists(const std::string& path) const;                     // a regular file
    bool ReadAll(const std::string& path, std::string& out) const;  // false: missing or unreadable
    std::string ReadAll(const std::string& path) const;             // empty on failure
    // At most the first `count` bytes (all of a shorter file): what a header needs.
    bool ReadStart(const std::string& path, std::size_t count, std::string& out) const;

    // The writable folder: set explicitly, else DefaultWritablePath() (with its notice
    // logged once), else, for a program that cannot find a home folder and never set
    // one, ./NAME-data/ (with a warning). Created when missing; always ends with '/'.
    // The first use of a folder removes the temporary files that killed writers left in
    // it. An empty `dir` goes back to the default.
    std::string WritablePath();
    void SetWritablePath(const std::string& dir);
    // The name of the program's data folder, which the program gives before the first
    // WritablePath(); without one it is the name the process was started under.
    void SetDataFolderName(const std::string& name) { dataFolderName_ = name; }
    // $XDG_DATA_HOME/NAME/ when XDG_DATA_HOME is an absolute path, else
    // ~/.local/share/NAME/ with the home folder from HOME or, when HOME is unset or not
    // absolute, from the user database; empty when there is no home folder. NAME is the
    // data folder's name. A relative XDG_DATA_HOME is ignored, as the XDG rules say:
    // `notice` then says so.
    std::string DefaultWritablePath(std::string* notice = nullptr) const;

    // Names (not paths) of the regular files directly in `dir`, in listing order.
    // Returns false when the folder cannot be opened.
    static bool ListRegularFiles(const std::string& dir, std::vector<std::string>& names);

    // Writes to a temporary file beside `path` (".wr-PID-N", short, so that any name
    // the folder takes can be written), flushes it to disk and renames it over `path`:
    // a crash leaves the old file or the new one, never half of one, and at most a
    // temporary file that RemoveStaleTemporaries takes away.
    // Only a regular file (or nothing) at `path` is replaced, in a folder that exists:
    // a symbolic link, a FIFO, a device or a folder there, or a missing folder, is
    // refused with the reason, before anything is written.
    // On failure returns false with a reason in `error` and leaves `path` untouched.
    static bool WriteAtomic(const std::string& path, const std::string& content,
                            std::string* error = nullptr);

    // Removes from `dir` the temporary files of writers that no longer run (this
    // version's ".wr-PID-N" and older versions' "NAME.tmp-PID"); a live writer's file
    // is left alone. Returns how many went.
    static int RemoveStaleTemporaries(const std::string& dir);

    // What stands at `path`, for a line that says why it is refused: kRegularFile,
    // kFolder, "a symbolic link" (only when links are not followed), "a FIFO", "a
    // character device", ...; empty when nothing is there.
    static constexpr const char* kRegularFile = "a regular file";
    static constexpr const char* kFolder = "a folder";
    static std::string KindOf(const std::string& path, bool followLinks);

    // Creates `dir` and its parents; true when it exists afterwards as a folder. False
    // with the reason in `error` (which folder, and why) otherwise.
    static bool MakeDirs(const std::string& dir, std::string* error = nullptr);

private:
    std::string DataFolderName() const;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::string dataFolderName_;
    std::string tidiedPath_;  // the writable folder whose leftovers are already removed
};

}  // namespace eng
