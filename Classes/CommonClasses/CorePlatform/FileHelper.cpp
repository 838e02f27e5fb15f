/*
 * Puts the engine's file calls behind one replaceable folder, and reports failures through the log
 * and the assertion. The override sits in a function-local static that the getter and setter
 * share. Listing looks in that folder, whereas saving uses the path exactly as given, so the
 * caller joins folder and name.
 */
#include "CommonClasses/CorePlatform/FileHelper.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/files.h"

namespace {

std::string& WritablePathOverride() {
    static std::string path;
    return path;
}

// Both lengths are tested separately, not summed, so prefix and postfix may overlap: "level_a"
// passes with "level_" and "_a". The second size test also keeps the subtraction below from
// wrapping around.
bool KeepName(const std::string& name, const std::string& prefix, const std::string& postfix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.size() <= postfix.size()) return false;
    return name.compare(name.size() - postfix.size(), postfix.size(), postfix) == 0;
}

}  // namespace

std::string FileHelper::GetWritablePath() {
    if (!WritablePathOverride().empty()) return WritablePathOverride();
    return eng::Files::Inst().WritablePath();
}

void FileHelper::SetWritablePath(const std::string& path) {
    WritablePathOverride() = path;
}

bool FileHelper::SaveContentToFile(const std::string& path, const std::string& content, bool, bool binary,
                                   std::string* why) {
    (void)binary;  // POSIX files have no text mode: both write the bytes as they are
    std::string error;
    if (!eng::Files::WriteAtomic(path, content, &error)) {
        MY_LOG_ERROR("Error saved at '%s' (%s)", path.c_str(), error.c_str());
        MY_ASSERT(false, "Error saved at '" + path + "'");
        // Written only on failure; after a success the caller's string keeps its earlier content.
        if (why) *why = error;
        return false;
    }
    MY_LOG_INFO("'%s' saved ", path.c_str());
    return true;
}

void FileHelper::GetAllLevelsFromUserPath(std::vector<std::string>& names, const std::string& prefix,
                                          const std::string& postfix) {
    std::string folder = GetWritablePath();
    if (!eng::Files::ListRegularFiles(folder, names)) {
        MY_LOG_ERROR("Can't find folder %s", folder.c_str());
        MY_ASSERT(false, "Can't find folder " + folder);
    }
    // remove_if keeps the remaining names in their order; erase then cuts off the leftover tail.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) { return !KeepName(name, prefix, postfix); }),
                names.end());
}
