// The desktop host's settings: the secrets of the games services (handed on to
// gamemetadata, never logged), the programs that open links and compose e-mail, and
// the amount a watched stand-in video pays.
//
// Read once at start-up from $XDG_CONFIG_HOME/varnoth/services.ini (by default
// ~/.config/varnoth/services.ini), then from the environment, which wins. The file
// holds "key = value" lines; "#" and ";" start comment lines, "[section]" lines are
// allowed and ignored, a value may be wrapped in double quotes. Keys: the secrets'
// (custom_secret, highway_game_key, highway_environment_key, twitter_consumer_key,
// twitter_consumer_secret), open_program, email_program, reward_amount. Environment:
// VARNOTH_CUSTOM_SECRET ... (the same names in capitals with VARNOTH_), VARNOTH_OPEN,
// VARNOTH_EMAIL, VARNOTH_REWARD_AMOUNT.
//
// Anything wrong (an unreadable or oversized file, a line that is not a setting, a
// secret of the wrong form, an amount that is not a number) is one log line naming the
// file, line or variable and the setting, never a value; that setting keeps its
// default and the rest are still read. A missing file is not an error.
// Depends on GameMetadata.h (the secrets' names and forms) and the game's log.
#pragma once

#include <string>

#include "Bridges/GameMetadata.h"

namespace host {

struct HostSettings {
    gamemetadata::ServiceSecrets secrets;
    std::string openProgram = "xdg-open";
    std::string emailProgram = "xdg-email";
    unsigned int rewardAmount = 3;
};

// $XDG_CONFIG_HOME/varnoth/services.ini, or ~/.config/varnoth/services.ini when the
// variable is unset or empty; empty when neither it nor HOME is set.
std::string DefaultSettingsPath();

// Reads the file into `settings` (what it does not name is left as it was). False
// when the file exists but cannot be used; a missing file is true with one line.
bool ReadSettingsFile(const std::string& path, HostSettings& settings);

// The environment's settings over `settings`.
void ReadSettingsEnvironment(HostSettings& settings);

// Defaults, then the default file, then the environment.
HostSettings ReadHostSettings();

}  // namespace host
