// The whole asset tree in one call: gems, boards, GUI images, fonts, sounds, and the
// hand-written files of the source asset folder copied beside them.
// Depends on every drawing module of the generator and on output.h.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Options {
    std::string sourceDir;    // assets/ of the repository: copied as it is
    std::string outDir;       // the tree to write
    std::string displayFont;  // the rounded font for the player's screens
    std::string plainFont;    // the plain font for the editor
    std::string stampFile;    // written last, after every file succeeded; may be empty
    std::string previewDir;   // contact sheets and screen mock-ups; may be empty
    // Files in the tree that other build steps write (relative paths): a good run
    // removes everything else it did not write.
    std::vector<std::string> keep;
};

// Returns false, after one log line naming the first problem, when an input is missing
// or damaged or a file cannot be written. Files already written stay; the stamp is not
// touched, so the build runs the generator again. Only a good run removes stale files.
bool Generate(const Options& options);

}  // namespace assetgen
