// Where the generator's files go: one asset tree, written file by file through a
// temporary file and a rename, so that a killed run leaves each file old or new. A good
// run records at the tree's root (kRecordName) the files it wrote; the next good run
// removes those it no longer writes (an image an older generator drew under another
// name) and its own temporary files beside them, so the tree holds what a fresh run
// makes. Nothing else is ever removed: an --out given by mistake loses no file, and
// the files other build steps put in the tree stay.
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

// The record of what a good run wrote, at the tree's root. It describes that very folder
// and goes with it; the install and the web site leave it out.
inline constexpr const char* kRecordName = ".assetgen-record";

// A relative path with '/' that stays below the root and fits on one record line.
bool IsTreePath(const std::string& relative);

class AssetWriter {
public:
    explicit AssetWriter(std::string root);

    const std::string& Root() const { return root_; }

    // `relative` uses '/' and names a file below the root, e.g. "textures/bg.png".
    // A file that already holds exactly these bytes is left alone. Only a regular file
    // is replaced: a link, a FIFO or a device at the path fails the write.
    bool Write(const std::string& relative, const std::string& bytes);
    bool WritePng(const std::string& relative, const Image& image, PngPacking packing = PngPacking::Small);

    // Called after every file is written. Removes the regular files the tree's record
    // names that this writer neither wrote nor found unchanged and `keep` (relative
    // paths) does not name, the temporary files beside recorded or written files, and
    // the folders that left empty; then records what this writer wrote. A tree without
    // a record, or with a damaged one, loses nothing. Files the generator did not write
    // are named in one line and left alone. Nothing is removed through a link.
    // False, with one log line, when a file cannot be removed or the record written.
    bool Finish(const std::vector<std::string>& keep);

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
