// The desktop host's settings: the file in the user's config folder and the
// environment, what each refuses (always named by file line or variable, never by
// value), and the files it does not read at all.
#include "host/HostSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

// Sample values in the shapes the reader accepts: the custom secret is exactly 19 letters and the
// two highway keys are lower-case UUIDs. Tests that expect a refusal bend one of these rules.
const std::string kCustom = "QwErTyUiOpAsDfGhJkL";
const std::string kGameKey = "0f8e2b7a-4c1d-4e9a-b3f2-6a5d7c8e9f01";
const std::string kEnvironmentKey = "7d3c9a1e-2b4f-4a6c-8e0d-1f2a3b4c5d6e";
const std::string kTwitterKey = "Zx9Cv8Bn7Mq6Lw5Ke4Jr3";
const std::string kTwitterSecret = "Hs7Ix4Wt2Ix5Vl9Qa3Ol1Jc8Sm6Zv1Ri6Kc4Si4Pf5";

// Every variable that the tests set or that decides where the file is looked for. A new settings
// variable belongs here too, or a value from the developer's own shell would reach the tests, and
// one set by a test would stay behind.
const char* const kVariables[] = {"VARNOTH_CUSTOM_SECRET",
                                  "VARNOTH_HIGHWAY_GAME_KEY",
                                  "VARNOTH_HIGHWAY_ENVIRONMENT_KEY",
                                  "VARNOTH_TWITTER_CONSUMER_KEY",
                                  "VARNOTH_TWITTER_CONSUMER_SECRET",
                                  "VARNOTH_OPEN",
                                  "VARNOTH_EMAIL",
                                  "VARNOTH_REWARD_AMOUNT",
                                  "XDG_CONFIG_HOME",
                                  "HOME"};

// Clears the settings' variables for a test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // Only variables that were set are saved, so the destructor can tell an unset variable from an
    // empty one. The value is copied into a string before the variable is removed, because the
    // pointer from getenv may not survive the change.
    ScopedEnvironment() {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            if (value) saved_[name] = value;
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const char* name : kVariables) {
            auto found = saved_.find(name);
            if (found != saved_.end()) {
                ::setenv(name, found->second.c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    // The destructor undoes this only for names listed in kVariables.
    void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

private:
    std::map<std::string, std::string> saved_;
};

class HostSettingsTest : public hosttest::HostTest {
protected:
    // Writes services.ini with owner-only permissions, as a careful user would.
    std::string WriteSettings(const std::string& content, mode_t mode = 0600) {
        // Each call writes the same file, so a later call replaces the content of an earlier one.
        // The path is the one that ReadHostSettings finds once XDG_CONFIG_HOME points to the
        // config folder in dir.
        std::string path = dir.Write("config/varnoth/services.ini", content);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // Each captured line, to look for values that must never be logged.
    bool AnyLineHolds(const std::string& value) const {
        for (const auto& line : log.Lines()) {
            if (line.text.find(value) != std::string::npos) return true;
        }
        return false;
    }
    // As a member it clears the variables before the test body runs and restores them when the
    // test object is destroyed, even if an assertion ends the test early.
    ScopedEnvironment environment;
};

TEST_F(HostSettingsTest, ReadsEverySettingOfTheFile) {
    // The lines differ on purpose: with and without blanks around "=", an indented key, a tab,
    // quotes, trailing blanks, a Windows line end, both comment signs, an empty line and section
    // headings. The headings are accepted but not needed, as other tests here write the keys
    // without any.
    const std::string path = WriteSettings(
        "# Varnoth services\n"
        "[services]\n"
        "custom_secret = " +
        kCustom +
        "\n"
        "highway_game_key=" +
        kGameKey +
        "\n"
        "  highway_environment_key =\t\"" +
        kEnvironmentKey +
        "\"  \r\n"
        "; Twitter\n"
        "twitter_consumer_key = " +
        kTwitterKey +
        "\n"
        "twitter_consumer_secret = " +
        kTwitterSecret +
        "\n"
        "\n"
        "[desktop]\n"
        "open_program = /usr/local/bin/my-opener\n"
        "email_program = my mailer\n"
        "reward_amount = 7\n");
    host::HostSettings settings;
    EXPECT_TRUE(host::ReadSettingsFile(path, settings));
    EXPECT_EQ(settings.secrets.customSecret, kCustom);
    EXPECT_EQ(settings.secrets.highwayGameKey, kGameKey);
    EXPECT_EQ(settings.secrets.highwayEnvironmentKey, kEnvironmentKey);
    EXPECT_EQ(settings.secrets.twitterConsumerKey, kTwitterKey);
    EXPECT_EQ(settings.secrets.twitterConsumerSecret, kTwitterSecret);
    EXPECT_EQ(settings.openProgram, "/usr/local/bin/my-opener");
    // A blank inside a value is kept without quotes; only those around it are trimmed.
    EXPECT_EQ(settings.emailProgram, "my mailer");
    EXPECT_EQ(settings.rewardAmount, 7u);
    // A good file leaves no line at all in the log, not even an informational one.
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// Each bad line says where it is and what it is about, keeps the earlier value, and
// the lines around it still count. No value from the file reaches the log.
TEST_F(HostSettingsTest, ABadLineIsNamedByItsNumberAndTheOthersStillCount) {
    // It has the right length of 19 characters, so only the check for letters can refuse it.
    const std::string almostSecret = "QwAbNgGnTuNjVcXrTn2";  // a digit: not a custom secret
    const std::string pastedSecret = "Hs9Ad7Sr3Rs8To0Ek8En0Xm4Qm3La6Yb8Bf7Xl5Uq2";
    const std::string path = WriteSettings("custom_secret = " + almostSecret + "\n" +  // 1
                                           pastedSecret + "\n" +                       // 2: no "="
                                           "twiter_consumer_key = " + kTwitterKey +
                                           "\n"                      // 3: misspelt
                                           "reward_amount = lots\n"  // 4
                                           "open_program = -x\n"     // 5
                                           "highway_game_key = " +
                                           kGameKey + "\n" +                     // 6: good
                                           std::string("nul\0byte = 1\n", 13) +  // 7
                                           "reward_amount = 4294967296\n"        // 8: too big
                                           "reward_amount = 4294967295\n");      // 9: good
    host::HostSettings settings;
    EXPECT_TRUE(host::ReadSettingsFile(path, settings));
    EXPECT_EQ(settings.secrets.customSecret, "");
    EXPECT_EQ(settings.secrets.twitterConsumerKey, "");
    EXPECT_EQ(settings.secrets.highwayGameKey, kGameKey);
    // The value "-x" begins with a dash and is refused, so the default stays.
    EXPECT_EQ(settings.openProgram, "xdg-open");
    EXPECT_EQ(settings.rewardAmount, 4294967295u);

    const char* const expected[] = {
        "services.ini line 1: custom_secret must be 19 letters",
        "services.ini line 2: not a \"key = value\" line",
        "services.ini line 3: not a known setting",
        "services.ini line 4: reward_amount must be a whole number",
        "services.ini line 5: open_program must name a program",
        "services.ini line 7: not a \"key = value\" line",
        "services.ini line 8: reward_amount must be a whole number",
    };
    EXPECT_EQ(log.Count(testsupport::Level::Warning), 7) << log.All();
    for (const char* line : expected)
        EXPECT_EQ(log.Count(testsupport::Level::Warning, line), 1) << line << "\n" << log.All();
    EXPECT_FALSE(AnyLineHolds(almostSecret)) << log.All();
    EXPECT_FALSE(AnyLineHolds(pastedSecret)) << log.All();
    EXPECT_FALSE(AnyLineHolds(kTwitterKey)) << log.All();
    EXPECT_FALSE(AnyLineHolds(kGameKey)) << log.All();
}

TEST_F(HostSettingsTest, AMissingFileIsNoErrorAndChangesNothing) {
    host::HostSettings settings;
    // 9 differs from the default of 3, so settings that were reset to their defaults would be
    // noticed.
    settings.rewardAmount = 9;
    EXPECT_TRUE(host::ReadSettingsFile(dir / "nowhere/services.ini", settings));
    EXPECT_EQ(settings.rewardAmount, 9u);
    EXPECT_EQ(
        log.Count(testsupport::Level::Info, "No services settings file at " + dir / "nowhere/services.ini"),
        1)
        << log.All();
    EXPECT_EQ(log.Count(testsupport::Level::Error), 0);
}

TEST_F(HostSettingsTest, AFileThatCannotBeUsedIsNotReadAtAll) {
    struct Case {
        const char* what;
        std::string path;
        const char* line;
    };
    // 70 * 1024 is 71680 bytes, above the limit of 65536. The first line is a valid setting, so a
    // reader that took in only the beginning of the file would show up as an amount of 8 in place
    // of the default 3.
    const std::string big = WriteSettings("reward_amount = 8\n# " + std::string(70 * 1024, 'x') + "\n");
    ::mkdir((dir / "folder.ini").c_str(), 0700);
    const Case cases[] = {
        {"larger than any settings file", big, "is larger than 65536 bytes; it is not read"},
        {"a folder", dir / "folder.ini", "is not a regular file; it is not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        host::HostSettings settings;
        EXPECT_FALSE(host::ReadSettingsFile(c.path, settings));
        EXPECT_EQ(settings.rewardAmount, 3u);
        EXPECT_EQ(log.Count(testsupport::Level::Error, c.line), 1) << log.All();
    }
    if (::geteuid() != 0) {  // root reads whatever the mode says
        // This overwrites the large file from above, so it has to come after the loop that reads
        // it. Mode 0000 takes the read permission even from the owner.
        const std::string locked = WriteSettings("reward_amount = 8\n", 0000);
        host::HostSettings settings;
        log.Clear();
        EXPECT_FALSE(host::ReadSettingsFile(locked, settings));
        EXPECT_EQ(settings.rewardAmount, 3u);
        EXPECT_EQ(log.Count(testsupport::Level::Error, "Cannot open the services settings"), 1) << log.All();
    }
}

TEST_F(HostSettingsTest, AFileOthersCanReadIsUsedWithAWarning) {
    // One mode for the owner only, one that adds the group and one that adds everybody; either
    // addition gives a single warning and the secret is still taken. A failure prints the mode in
    // decimal: 384, 416 or 420.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        log.Clear();
        host::HostSettings settings;
        EXPECT_TRUE(
            host::ReadSettingsFile(WriteSettings("custom_secret = " + kCustom + "\n", mode), settings));
        EXPECT_EQ(settings.secrets.customSecret, kCustom);
        EXPECT_EQ(log.Count(testsupport::Level::Warning, "can be read by other users"), mode == 0600 ? 0 : 1)
            << log.All();
    }
}

TEST_F(HostSettingsTest, TheEnvironmentWinsOverTheFile) {
    // The file is found through this variable, since ReadHostSettings is given no path.
    environment.Set("XDG_CONFIG_HOME", dir / "config");
    WriteSettings("custom_secret = " + kCustom +
                  "\n"
                  "twitter_consumer_key = " +
                  kTwitterKey +
                  "\n"
                  "open_program = file-opener\n"
                  "reward_amount = 4\n");
    const std::string otherCustom = "ZyXwVuTsRqPoNmLkJiH";
    environment.Set("VARNOTH_CUSTOM_SECRET", otherCustom);
    environment.Set("VARNOTH_TWITTER_CONSUMER_SECRET", kTwitterSecret);
    environment.Set("VARNOTH_OPEN", "/opt/recorder");
    environment.Set("VARNOTH_EMAIL", "");            // empty: as if unset
    environment.Set("VARNOTH_REWARD_AMOUNT", "-2");  // refused: the file's value stays
    // The file has no highway_game_key to fall back on, so refusing this value leaves the setting
    // empty.
    environment.Set("VARNOTH_HIGHWAY_GAME_KEY", "not-a-uuid");

    host::HostSettings settings = host::ReadHostSettings();
    EXPECT_EQ(settings.secrets.customSecret, otherCustom);
    // Each setting is decided by itself: this key is only in the file and survives, although other
    // settings come from the environment.
    EXPECT_EQ(settings.secrets.twitterConsumerKey, kTwitterKey);
    EXPECT_EQ(settings.secrets.twitterConsumerSecret, kTwitterSecret);
    EXPECT_EQ(settings.secrets.highwayGameKey, "");
    EXPECT_EQ(settings.openProgram, "/opt/recorder");
    // The empty variable doesn't count and the file names no mailer, so the default is left.
    EXPECT_EQ(settings.emailProgram, "xdg-email");
    EXPECT_EQ(settings.rewardAmount, 4u);
    EXPECT_EQ(
        log.Count(testsupport::Level::Warning, "VARNOTH_REWARD_AMOUNT: reward_amount must be a whole number"),
        1)
        << log.All();
    EXPECT_EQ(log.Count(testsupport::Level::Warning,
                        "VARNOTH_HIGHWAY_GAME_KEY: highway_game_key must be a lower-case UUID"),
              1)
        << log.All();
    // Neither the accepted secret nor the refused key may be logged; the warnings name the
    // variable and the rule only.
    EXPECT_FALSE(AnyLineHolds(otherCustom));
    EXPECT_FALSE(AnyLineHolds("not-a-uuid"));
}

TEST_F(HostSettingsTest, TheFileLivesInTheUsersConfigFolder) {
    // XDG_CONFIG_HOME comes first, and an empty one counts as unset, which leads to .config under
    // HOME. With neither variable the path is empty.
    struct Case {
        std::optional<std::string> config;
        std::optional<std::string> home;
        std::string path;
    } cases[] = {
        {std::string("/x/config"), std::string("/home/u"), "/x/config/varnoth/services.ini"},
        {std::string(""), std::string("/home/u"), "/home/u/.config/varnoth/services.ini"},
        {std::nullopt, std::string("/home/u"), "/home/u/.config/varnoth/services.ini"},
        {std::nullopt, std::nullopt, ""},
    };
    // Both variables are removed at the start of each pass, so nothing carries over from the case
    // before. The last case sets neither, and the check after the loop relies on that.
    for (const auto& c : cases) {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
        if (c.config) environment.Set("XDG_CONFIG_HOME", *c.config);
        if (c.home) environment.Set("HOME", *c.home);
        EXPECT_EQ(host::DefaultSettingsPath(), c.path);
    }
    // Neither: the defaults and the environment, and a line that says so.
    environment.Set("VARNOTH_REWARD_AMOUNT", "6");
    EXPECT_EQ(host::ReadHostSettings().rewardAmount, 6u);
    // The log isn't cleared in this test, so a count of 1 also shows that DefaultSettingsPath said
    // nothing when it returned the empty path; the line comes from ReadHostSettings.
    EXPECT_EQ(log.Count(testsupport::Level::Info, "Neither XDG_CONFIG_HOME nor HOME is set"), 1) << log.All();
}

}  // namespace
