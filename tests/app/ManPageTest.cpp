// The man pages against the programs as they are: every option that `varnoth --help`,
// `varnoth-levels --help` and each `varnoth-levels COMMAND --help` names is described
// in the program's page, every command of the level tool has its entry, and the pages
// name no option the programs do not take. A program that gains an option fails here
// until its page says what it does.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_run.h"

namespace {

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolRun;

// The page's source as a reader sees its words: roff's minus signs as hyphens, font
// changes and zero-width marks gone.
std::string PageText(const std::string& page) {
    const std::string source = TempDir::Read(std::string(VARNOTH_SOURCE_DIR) + "/docs/man/" + page);
    std::string text;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '\\' || i + 1 == source.size()) {
            text += source[i];
            continue;
        }
        const char next = source[++i];
        if (next == '-') {
            text += '-';
        } else if (next == 'e') {
            text += '\\';
        } else if (next == 'f' && i + 1 < source.size()) {
            ++i;  // \fB, \fI, \fR, \fP
        } else if (next == '&' || next == '/' || next == ',') {
            // zero-width
        } else {
            text += '\\';
            text += next;
        }
    }
    return text;
}

// The long options a text names ("--size"), without the placeholder of the
// conventions' sentence ("--opt VALUE or --opt=VALUE") or a family ("--min-*").
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    static const std::regex option("--[a-z][a-z0-9-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        // "--min-*" names a family of options, each described on its own.
        if (it->str() != "--opt" && it->str().back() != '-') options.insert(it->str());
    return options;
}

// The command names of the level tool's --help: the first word of each line of its
// "commands:" list that is indented by two blanks, up to the list's end.
std::vector<std::string> CommandsIn(const std::string& help) {
    std::vector<std::string> commands;
    static const std::regex line("\n  ([a-z]+) ");
    const std::size_t from = help.find("commands:");
    EXPECT_NE(from, std::string::npos) << help;
    if (from == std::string::npos) return commands;
    // The list ends at the first blank line; what follows (the measures' words) is
    // indented too but names no command.
    const std::size_t to = help.find("\n\n", from);
    const std::string list = help.substr(from, to == std::string::npos ? std::string::npos : to - from);
    for (auto it = std::sregex_iterator(list.begin(), list.end(), line); it != std::sregex_iterator(); ++it)
        commands.push_back((*it)[1]);
    return commands;
}

class ManPageTest : public ::testing::Test {
protected:
    std::string Help(const std::string& program, const std::vector<std::string>& args) {
        ToolRun run = RunTool(program, args, dir);
        EXPECT_EQ(run.status, 0) << program << " " << args[0] << run.err;
        EXPECT_FALSE(run.out.empty());
        return run.out;
    }
    // Both ways: what the program takes is on the page, and what the page names the
    // program takes.
    void ExpectSameOptions(const std::set<std::string>& help, const std::string& page,
                           const std::string& what) {
        const std::set<std::string> described = OptionsIn(PageText(page));
        for (const std::string& option : help)
            EXPECT_EQ(described.count(option), 1u) << option << " of " << what << " is missing from " << page;
        for (const std::string& option : described)
            EXPECT_EQ(help.count(option), 1u)
                << page << " names " << option << ", which " << what << " does not take";
    }

    TempDir dir;
};

TEST_F(ManPageTest, TheGamesPageDescribesEveryOptionOfItsHelp) {
    const std::string help = Help(VARNOTH_PROGRAM, {"--help"});
    const std::set<std::string> options = OptionsIn(help);
    // A help that lost its options would pass anything.
    ASSERT_TRUE(options.count("--size") && options.count("--verbose") && options.count("--no-guide")) << help;
    ExpectSameOptions(options, "varnoth.6.in", "varnoth --help");

    // The forms of the command line beyond the options, and the window's keys.
    const std::string page = PageText("varnoth.6.in");
    for (const char* form : {"FILE.lvl", "--opt=VALUE", "\n.B --\n", "F3", "F11"})
        EXPECT_NE(page.find(form), std::string::npos) << "varnoth.6.in does not mention " << form;
}

TEST_F(ManPageTest, TheLevelToolsPageDescribesEveryCommandAndEveryOptionOfEachCommandsHelp) {
    const std::string help = Help(VARNOTH_LEVELS_TOOL, {"--help"});
    const std::vector<std::string> commands = CommandsIn(help);
    ASSERT_GE(commands.size(), 7u) << help;
    std::set<std::string> options = OptionsIn(help);
    options.insert("--help");  // the tool's own and every command's
    options.insert("--version");
    const std::string page = PageText("varnoth-levels.6.in");
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        // Each command is an entry of its own: a tagged paragraph that starts with it.
        EXPECT_TRUE(std::regex_search(page, std::regex("\n\\.TP\n\\.BI? " + command + "[ \n]")))
            << command << " has no entry in varnoth-levels.6.in";
        const std::set<std::string> own = OptionsIn(Help(VARNOTH_LEVELS_TOOL, {command, "--help"}));
        options.insert(own.begin(), own.end());
    }
    ASSERT_TRUE(options.count("--max-states") && options.count("--seed") && options.count("--out"));
    ExpectSameOptions(options, "varnoth-levels.6.in", "varnoth-levels");
    for (const char* form : {"--opt=VALUE", "\n.B --\n"})
        EXPECT_NE(page.find(form), std::string::npos) << "varnoth-levels.6.in does not mention " << form;
}

}  // namespace
