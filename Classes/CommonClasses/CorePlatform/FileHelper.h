// The game's view of files it writes: the writable folder, saving a text into a file
// there (crash-safe), and listing the level files a designer saved.
// Depends on eng::Files and the game's log (DebugLog.h).
#pragma once

#include <string>
#include <vector>

class FileHelper {
public:
    // The folder set with SetWritablePath, else the engine's writable folder; the
    // engine's path always ends with a separator, an override is taken as it stands.
    static std::string GetWritablePath();
    static void SetWritablePath(const std::string& path);  // empty: back to the engine's

    // Replaces the file at `path` with `content`, all or nothing: the bytes go to a
    // temporary file beside it, which is flushed and renamed over `path`. The second
    // argument has no effect. Text and binary mode write the same bytes on this
    // system. On failure logs "Error saved at '<path>'" with the reason (ERROR), fires
    // the assertion and returns false, leaving the old file as it was; on success logs
    // "'<path>' saved " (INFO). The reason of a failure also goes to `error` when given.
    static bool SaveContentToFile(const std::string& path, const std::string& content, bool, bool binary,
                                  std::string* error = nullptr);

    // Appends the regular files directly in GetWritablePath(), in listing order, then
    // drops from the whole vector every name that is not longer than `prefix` or does
    // not start with it, and every name not longer than `postfix` or not ending in it.
    // A folder that cannot be listed logs "Can't find folder <path>" (ERROR) and fires
    // the assertion; the filtering still runs.
    static void GetAllLevelsFromUserPath(std::vector<std::string>& names, const std::string& prefix,
                                         const std::string& postfix);
};
