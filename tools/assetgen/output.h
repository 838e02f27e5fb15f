// Where the generator's files go: one asset tree, written file by file through a
// temporary file and a rename, so that a killed run leaves each file old or new. The
// tree is the generator's own: after a good run whatever it did not write there (an
// image an older generator drew under another name, a killed run's temporary file) is
// removed, but the files other build steps put in it and name as theirs.
// A failure is logged once (one line) and remembered; the run then reports failure.
// Depends on png_io.h and the C++ library only: the generator is built before and
// independently of the engine.
#pragma once

#include "png_io.h"

#include <set>
#include <string>
#include <vector>

namespace assetgen {

// One line on standard error: "assetgen: ERROR - ..." or "assetgen: INFO - ...".
void LogError(const std::string& message);
void LogInfo(const std::string& message);

bool ReadFile(const std::string& path, std::string& bytes);
// Writes a temporary file beside `path` and renames it over `path`; on any failure
// (a full disk included) the temporary file is removed and `path` is left as it was.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error);

class AssetWriter {
public:
    explicit AssetWriter(std::string root);

    const std::string& Root() const { return root_; }

    // `relative` uses '/' and names a file below the root, e.g. "textures/bg.png".
    // A file that already holds exactly these bytes is left alone. Only a regular file
    // is replaced: a link, a FIFO or a device at the path fails the write.
    bool Write(const std::string& relative, const std::string& bytes);
    bool WritePng(const std::string& relative, const Image& image, PngPacking packing = PngPacking::Small);

    // Removes every file and link below the root that this writer neither wrote nor
    // found unchanged and that `keep` (relative paths) does not name, then the folders
    // left empty. Links are removed, never followed: nothing outside the root is
    // touched. False, with one log line, when something cannot be removed.
    bool RemoveStale(const std::vector<std::string>& keep);

    bool Failed() const { return failed_; }
    int Written() const { return written_; }
    int Unchanged() const { return unchanged_; }
    int Removed() const { return removed_; }

private:
    bool Fail(const std::string& message);
    std::string root_;
    bool failed_ = false;
    int written_ = 0;
    int unchanged_ = 0;
    int removed_ = 0;
    std::set<std::string> produced_;  // relative paths written or found unchanged
};

}  // namespace assetgen
