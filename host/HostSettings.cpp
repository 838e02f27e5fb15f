/*
 * Builds the host settings in layers: the defaults, then the user's settings file, then the
 * environment. File lines and environment variables both end in Apply, which checks a value before
 * storing it, so a refused one leaves the earlier layer's value in place. Problems are logged with
 * their source and do not stop the reading of later settings. The order of the layers matters,
 * since the last accepted value wins.
 */
#include "host/HostSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "CommonClasses/CorePlatform/DebugLog.h"

namespace host {
namespace {

// Far more than any real settings file; a bigger one is not read at all.
constexpr std::size_t kMaxFileSize = 64 * 1024;

// Stripping the carriage return lets files with Windows line ends work. For two spaces, "key", a
// space and a return, first is 2 and last is 4, so three characters are kept.
std::string Trim(const std::string& text) {
    const char* space = " \t\r";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// "where" names the source in log lines: "services.ini line 4" or "VARNOTH_OPEN".
bool ParseAmount(const std::string& value, const std::string& where, unsigned int& amount) {
    // Ten digits are enough for 4294967295 and cannot overflow strtoull below. The limit counts
    // leading zeros too, so 5 written with ten zeros before it is refused.
    if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos) {
        MY_LOG_WARNING("%s: reward_amount must be a whole number from 0 to 4294967295; keeping %u",
                       where.c_str(), amount);
        return false;
    }
    unsigned long long parsed = std::strtoull(value.c_str(), nullptr, 10);
    // Ten digits can still be too large: 4294967296 passes the first test and is refused here.
    if (parsed > 0xFFFFFFFFull) {
        MY_LOG_WARNING("%s: reward_amount must be a whole number from 0 to 4294967295; keeping %u",
                       where.c_str(), amount);
        return false;
    }
    amount = static_cast<unsigned int>(parsed);
    return true;
}

bool ParseProgram(const std::string& value, const std::string& where, const char* key, std::string& program) {
    // A program name that could be read as an option of nothing, or holds control
    // characters, is a mistake; it is never passed to a shell either way.
    bool printable = true;
    // The cast keeps bytes of 0x80 and up, as in UTF-8 names, from counting as control characters.
    for (char c : value) {
        if (static_cast<unsigned char>(c) < 0x20) printable = false;
    }
    if (value.empty() || value[0] == '-' || !printable) {
        MY_LOG_WARNING("%s: %s must name a program; keeping \"%s\"", where.c_str(), key, program.c_str());
        return false;
    }
    program = value;
    return true;
}

// Applies one setting; false (after its log line) when the key is unknown or the
// value is refused.
bool Apply(const std::string& key, const std::string& value, const std::string& where,
           HostSettings& settings) {
    // Secrets come from a table that gives each one's key, form and field, so a new table entry is
    // handled here without another branch.
    for (const gamemetadata::SecretSetting& secret : gamemetadata::SecretSettings()) {
        if (key != secret.key) continue;
        if (!gamemetadata::HasSecretForm(secret, value)) {
            // Names the key and the expected form but not the value, which may be a mistyped
            // secret.
            MY_LOG_WARNING("%s: %s must be %s; the value is ignored", where.c_str(), secret.key, secret.form);
            return false;
        }
        // The table's field is a pointer to member, which selects the string to set inside
        // settings.secrets.
        settings.secrets.*secret.field = value;
        return true;
    }
    if (key == "open_program") return ParseProgram(value, where, "open_program", settings.openProgram);
    if (key == "email_program") return ParseProgram(value, where, "email_program", settings.emailProgram);
    if (key == "reward_amount") return ParseAmount(value, where, settings.rewardAmount);
    // The key is not repeated: a secret pasted into the wrong place must not reach the log.
    MY_LOG_WARNING("%s: not a known setting; ignored", where.c_str());
    return false;
}

const char* EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so an empty VARNOTH_OPEN leaves the file's
    // program in force.
    return value && *value ? value : nullptr;
}

}  // namespace

std::string DefaultSettingsPath() {
    if (const char* config = EnvironmentValue("XDG_CONFIG_HOME"))
        return std::string(config) + "/varnoth/services.ini";
    if (const char* home = EnvironmentValue("HOME"))
        return std::string(home) + "/.config/varnoth/services.ini";
    return {};
}

// True means the file was read or does not exist; false means it is there but could not be used,
// or could not be examined. Refused lines do not change the result.
bool ReadSettingsFile(const std::string& path, HostSettings& settings) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            MY_LOG_INFO("No services settings file at %s; the environment and the defaults apply",
                        path.c_str());
            return true;
        }
        MY_LOG_ERROR("Cannot read the services settings %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Tested before opening, because opening a named pipe could block until something writes to
    // it.
    if (!S_ISREG(info.st_mode)) {
        MY_LOG_ERROR("The services settings %s is not a regular file; it is not read", path.c_str());
        return false;
    }
    if (static_cast<std::size_t>(info.st_size) > kMaxFileSize) {
        MY_LOG_ERROR("The services settings %s is larger than %zu bytes; it is not read", path.c_str(),
                     kMaxFileSize);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MY_LOG_ERROR("Cannot open the services settings %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Only a warning: the file is still read and its values apply.
    if (info.st_mode & (S_IRGRP | S_IROTH)) {
        MY_LOG_WARNING("The services settings %s can be read by other users; it holds secrets (chmod 600 it)",
                       path.c_str());
    }
    std::ostringstream content;
    // An empty file sets the fail bit on content, which does no harm: the text is then empty and
    // no line is applied.
    content << in.rdbuf();
    std::string text = content.str();
    if (text.size() > kMaxFileSize) {  // it grew since it was measured
        MY_LOG_ERROR("The services settings %s is larger than %zu bytes; it is not read", path.c_str(),
                     kMaxFileSize);
        return false;
    }

    // A path without a slash gives npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::string where = name + " line " + std::to_string(number);
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
        // Section headings are skipped and not remembered, so a key means the same under any of
        // them.
        if (trimmed.front() == '[' && trimmed.back() == ']') continue;
        // The first equals sign splits the line, so a value may contain more of them: "a = b=c"
        // gives "b=c".
        std::size_t equals = trimmed.find('=');
        if (equals == std::string::npos || trimmed.find('\0') != std::string::npos) {
            MY_LOG_WARNING("%s: not a \"key = value\" line; ignored", where.c_str());
            continue;
        }
        std::string key = Trim(trimmed.substr(0, equals));
        std::string value = Trim(trimmed.substr(equals + 1));
        // Quotes come off after trimming, so blanks inside them survive. The size test keeps a
        // lone quote character from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The result is not needed: a refused line has been logged and the next one is still read.
        // When a key is repeated, the last accepted value stays.
        Apply(key, value, where, settings);
    }
    return true;
}

void ReadSettingsEnvironment(HostSettings& settings) {
    // The variable's name is passed as the source, so a log line points at the variable to
    // correct.
    for (const gamemetadata::SecretSetting& secret : gamemetadata::SecretSettings()) {
        if (const char* value = EnvironmentValue(secret.environment))
            Apply(secret.key, value, secret.environment, settings);
    }
    if (const char* value = EnvironmentValue("VARNOTH_OPEN"))
        Apply("open_program", value, "VARNOTH_OPEN", settings);
    if (const char* value = EnvironmentValue("VARNOTH_EMAIL"))
        Apply("email_program", value, "VARNOTH_EMAIL", settings);
    if (const char* value = EnvironmentValue("VARNOTH_REWARD_AMOUNT"))
        Apply("reward_amount", value, "VARNOTH_REWARD_AMOUNT", settings);
}

HostSettings ReadHostSettings() {
    HostSettings settings;
    std::string path = DefaultSettingsPath();
    if (path.empty()) {
        MY_LOG_INFO("Neither XDG_CONFIG_HOME nor HOME is set; no services settings file is read");
    } else {
        // The result is ignored on purpose of the layering: with an unusable file, the defaults
        // and the environment still give a complete set.
        ReadSettingsFile(path, settings);
    }
    // Must come after the file, or the file's values would override the environment's.
    ReadSettingsEnvironment(settings);
    return settings;
}

}  // namespace host
