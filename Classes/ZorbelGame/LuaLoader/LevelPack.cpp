/*
 * Keeps the process's list of level file names and checks the text it is read from. Inst loads it
 * on first use: Load finds the asset, Read gets its bytes, and Parse judges the text without
 * touching a file. A failing stage hands its reason up as a string, to which Read adds the path,
 * and Load logs the result. Use fills the same object directly and marks it loaded, so that Inst
 * does not read the asset over it.
 */
#include "ZorbelGame/LuaLoader/LevelPack.h"

#include <utility>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/ProcessHome.h"
#include "eng/files.h"

namespace {

constexpr const char* kExtension = ".lvl";

std::string Trimmed(const std::string& line) {
    // "\r" is in the set so that a file with Windows line ends gives the same names.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Empty when `name` may stand in the pack, else why not.
std::string NameProblem(const std::string& name) {
    const std::string extension = kExtension;
    if (name.size() > LevelPack::kMaxNameLength)
        return "a name is at most " + std::to_string(LevelPack::kMaxNameLength) + " bytes";
    // Unsigned, because where char is signed the bytes of a UTF-8 name above 0x7F would be
    // negative and pass for control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return "a name holds no control character";
        if (c == '/' || c == '\\') return "a name is a file of the levels folder, without a folder";
    }
    // front() needs a non-empty name; Parse skips blank lines before it asks.
    if (name.front() == '.') return "a name does not start with \".\"";
    // The length test must stay first: for a name of three bytes, size() - 4 would wrap round to a
    // huge position and compare would throw.
    if (name.size() <= extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return "a name is a level file ending in \".lvl\"";
    return {};
}

}  // namespace

LevelPack* LevelPack::Inst() {
    LevelPack& pack = ProcessHome::Current().Get<LevelPack>();
    if (!pack.loaded_) pack.Load();
    return &pack;
}

void LevelPack::Use(std::vector<std::string> names) {
    // Fetched without Inst, which would read the asset just to have it replaced.
    LevelPack& pack = ProcessHome::Current().Get<LevelPack>();
    pack.names_ = std::move(names);
    pack.error_.clear();
    pack.loaded_ = true;
}

void LevelPack::Load() {
    // Set before the reading, so a refused pack is not read and logged again at each Inst; the
    // empty list and error_ stay.
    loaded_ = true;
    eng::Files& files = eng::Files::Inst();
    const std::string path = files.FullPath(kPath);
    if (!files.Exists(path)) {
        error_ = std::string("there is no ") + kPath;
    } else {
        Read(path, names_, error_);
    }
    if (!error_.empty())
        MY_LOG_ERROR("The level pack is refused, so the game has no levels: %s", error_.c_str());
}

bool LevelPack::Parse(const std::string& text, std::vector<std::string>& names, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = "the file is over " + std::to_string(kMaxFileBytes / 1024) + " KiB";
        return false;
    }
    std::vector<std::string> read;
    int lineNumber = 0;
    // The <= gives the text after the last line end a turn too. "a.lvl\n" has 6 bytes: the name is
    // read at 0, an empty line at 6, and 7 ends the loop.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const std::string problem = NameProblem(line);
        if (!problem.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
        for (const std::string& earlier : read) {
            if (earlier == line) {
                error = "line " + std::to_string(lineNumber) + ": " + line + " is in the pack already";
                return false;
            }
        }
        // Tested before the name is added, so 1000 names pass and the next one refuses the file.
        if (static_cast<int>(read.size()) == kMaxLevels) {
            error = "more than " + std::to_string(kMaxLevels) + " levels";
            return false;
        }
        read.push_back(line);
    }
    if (read.empty()) {
        error = "it names no level";
        return false;
    }
    names = std::move(read);
    return true;
}

bool LevelPack::Read(const std::string& path, std::vector<std::string>& names, std::string& error) {
    std::string text;
    if (!eng::Files::Inst().ReadAll(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    std::string why;
    if (!Parse(text, names, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}
