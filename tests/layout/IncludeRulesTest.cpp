// The include rules of the source tree, read from the include lines themselves:
//   - the puzzle library (Classes/puzzle) includes only itself, the move rules, the level
//     grid and the standard library; the move rules and the level grid include only each
//     other and the standard library;
//   - the engine includes nothing outside engine/ (it knows nothing of the game);
//   - a header of the game is named from Classes/ ("puzzle/Solver.h", never a bare
//     "Solver.h"), and every quoted include names a file that exists;
//   - no two folders include each other, directly or round a longer circle.
// A folder is a unit, with two kinds of exception: the move rules and the level grid are
// a unit of their own (the lowest, though they sit in the board's and the level model's
// folders), and a framework split over a folder and its subfolder is one unit (Ferrox
// and its effects, CoreFerrox and its UI).
// The checker runs on the real tree, and on small trees that break each rule once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The unit of a file, by the longest prefix of its path from the top of the tree.
const std::vector<std::pair<std::string, std::string>> kUnits = {
    {"Classes/ZorbelGame/LuaLoader/LevelArray3D.", "rules"},
    {"Classes/ZorbelGame/Gameplay/MoveRules.", "rules"},
    {"Classes/ZorbelGame/Gameplay/IntPoint.h", "rules"},
    {"Classes/puzzle/", "puzzle"},
    {"Classes/ZorbelGame/Gameplay/", "ZorbelGame/Gameplay"},
    {"Classes/ZorbelGame/LuaLoader/", "ZorbelGame/LuaLoader"},
    {"Classes/ZorbelGame/Progress/", "ZorbelGame/Progress"},
    {"Classes/ZorbelGame/Screens/", "ZorbelGame/Screens"},
    {"Classes/Utility/", "Utility"},
    {"Classes/Bridges/", "Bridges"},
    {"Classes/CommonClasses/CorePlatform/", "CommonClasses/CorePlatform"},
    {"Classes/CommonClasses/CoreFerrox/", "CommonClasses/CoreFerrox"},
    {"Classes/CommonClasses/Ferrox/", "CommonClasses/Ferrox"},
    {"engine/", "engine"},
    {"host/", "host"},
    {"app/", "app"},
    {"tools/levels/", "tools/levels"},
    {"tools/assetgen/", "tools/assetgen"},
};

// Where quoted includes are looked for after the including file's own folder.
const std::vector<std::string> kIncludeRoots = {"engine/include/", "Classes/", "", "tools/"};

const std::set<std::string> kStandardHeaders = {
    "algorithm",     "any",          "array",      "atomic",
    "bit",           "bitset",       "cassert",    "cctype",
    "cerrno",        "cfloat",       "charconv",   "chrono",
    "cinttypes",     "climits",      "clocale",    "cmath",
    "compare",       "complex",      "concepts",   "condition_variable",
    "csetjmp",       "csignal",      "cstdarg",    "cstddef",
    "cstdint",       "cstdio",       "cstdlib",    "cstring",
    "ctime",         "cwchar",       "cwctype",    "deque",
    "exception",     "execution",    "filesystem", "forward_list",
    "fstream",       "functional",   "future",     "initializer_list",
    "iomanip",       "ios",          "iosfwd",     "iostream",
    "istream",       "iterator",     "limits",     "list",
    "locale",        "map",          "memory",     "memory_resource",
    "mutex",         "new",          "numbers",    "numeric",
    "optional",      "ostream",      "queue",      "random",
    "ranges",        "ratio",        "regex",      "scoped_allocator",
    "set",           "shared_mutex", "span",       "sstream",
    "stack",         "stdexcept",    "streambuf",  "string",
    "string_view",   "system_error", "thread",     "tuple",
    "type_traits",   "typeindex",    "typeinfo",   "unordered_map",
    "unordered_set", "utility",      "valarray",   "variant",
    "vector",        "version"};

std::string UnitOf(const std::string& file) {
    std::string best;
    size_t longest = 0;
    for (const auto& [prefix, unit] : kUnits)
        if (file.rfind(prefix, 0) == 0 && prefix.size() > longest) {
            best = unit;
            longest = prefix.size();
        }
    return best;
}

struct Include {
    std::string file;  // the including file, from the top of the tree
    int line = 0;
    bool quoted = false;  // "..." rather than <...>
    std::string spelled;  // as written
    std::string target;   // the file it names, from the top of the tree; empty if none
};

std::string Where(const Include& inc) {
    return inc.file + ":" + std::to_string(inc.line) + " includes " + (inc.quoted ? "\"" : "<") +
           inc.spelled + (inc.quoted ? "\"" : ">");
}

std::vector<Include> ReadIncludes(const fs::path& root) {
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    for (const char* top : {"Classes", "engine", "host", "app", "tools"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            for (int number = 1; std::getline(in, text); ++number) {
                std::smatch m;
                if (!std::regex_search(text, m, line)) continue;
                Include inc{file, number, m[1] == "\"", m[2], ""};
                if (inc.quoted) {
                    std::vector<fs::path> candidates = {entry.path().parent_path() / inc.spelled};
                    for (const std::string& r : kIncludeRoots) candidates.push_back(root / r / inc.spelled);
                    for (const fs::path& c : candidates)
                        if (fs::is_regular_file(c)) {
                            inc.target = fs::relative(fs::weakly_canonical(c), fs::weakly_canonical(root))
                                             .generic_string();
                            break;
                        }
                }
                includes.push_back(inc);
            }
        }
    }
    return includes;
}

// Every breach of the rules above, one line each; empty when the tree keeps them.
std::vector<std::string> CheckIncludes(const fs::path& root) {
    std::vector<std::string> problems;
    const std::vector<Include> includes = ReadIncludes(root);
    // unit -> unit it includes -> the first include that does
    std::map<std::string, std::map<std::string, const Include*>> edges;
    for (const Include& inc : includes) {
        const std::string from = UnitOf(inc.file);
        if (from.empty()) {
            problems.push_back(inc.file + " is in no unit of the include rules: name its folder in kUnits");
            continue;
        }
        const bool lowest = from == "puzzle" || from == "rules";
        if (!inc.quoted) {
            if (lowest && !kStandardHeaders.count(inc.spelled))
                problems.push_back(Where(inc) + ": " + from + " may include only the standard library");
            continue;
        }
        if (inc.target.empty()) {
            problems.push_back(Where(inc) + ", which names no file");
            continue;
        }
        const std::string to = UnitOf(inc.target);
        if (inc.file.rfind("Classes/", 0) == 0 && inc.spelled.rfind("eng/", 0) != 0 &&
            "Classes/" + inc.spelled != inc.target)
            problems.push_back(Where(inc) + ": name it from Classes/, as \"" + inc.target.substr(8) + "\"");
        if (from == "engine" && to != "engine")
            problems.push_back(Where(inc) + ": the engine includes nothing of the game");
        if (from == "puzzle" && to != "puzzle" && to != "rules")
            problems.push_back(Where(inc) +
                               ": the puzzle library includes only itself, the move rules, the level grid "
                               "and the standard library");
        if (from == "rules" && to != "rules")
            problems.push_back(Where(inc) +
                               ": the move rules and the level grid include only each other and the "
                               "standard library");
        if (!to.empty() && to != from && !edges[from].count(to)) edges[from][to] = &inc;
    }

    // Circles between units: every strongly connected group of more than one unit.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    int counter = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& unit) {
        index[unit] = low[unit] = counter++;
        stack.push_back(unit);
        onStack.insert(unit);
        for (const auto& [next, inc] : edges[unit]) {
            if (!index.count(next)) {
                visit(next);
                low[unit] = std::min(low[unit], low[next]);
            } else if (onStack.count(next)) {
                low[unit] = std::min(low[unit], index[next]);
            }
        }
        if (low[unit] != index[unit]) return;
        std::set<std::string> group;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            group.insert(member);
        } while (member != unit);
        if (group.size() < 2) return;
        std::string line = "folders include each other:";
        for (const std::string& a : group)
            for (const auto& [b, inc] : edges[a])
                if (group.count(b)) line += " " + a + " -> " + b + " (" + Where(*inc) + ");";
        problems.push_back(line);
    };
    std::vector<std::string> units;
    for (const auto& [unit, out] : edges) units.push_back(unit);
    for (const std::string& unit : units)
        if (!index.count(unit)) visit(unit);
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(IncludeRules, TheSourceTreeKeepsThem) {
    const std::vector<std::string> problems = CheckIncludes(VARNOTH_SOURCE_DIR);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    // The checker did read the tree: the board names the play session by its library.
    bool seen = false;
    for (const Include& inc : ReadIncludes(VARNOTH_SOURCE_DIR))
        if (inc.file == "Classes/ZorbelGame/Gameplay/BoxController.h" &&
            inc.target == "Classes/puzzle/PlaySession.h")
            seen = true;
    EXPECT_TRUE(seen);
}

// A small tree that keeps the rules; each case adds one file that breaks one.
class IncludeRulesBreach : public ::testing::Test {
protected:
    void SetUp() override {
        tree.Write("Classes/ZorbelGame/LuaLoader/LevelArray3D.h", "#pragma once\n#include <vector>\n");
        tree.Write("Classes/ZorbelGame/Gameplay/MoveRules.h",
                   "#pragma once\n#include \"ZorbelGame/LuaLoader/LevelArray3D.h\"\n#include <optional>\n");
        tree.Write("Classes/puzzle/PlaySession.h",
                   "#pragma once\n#include \"ZorbelGame/Gameplay/MoveRules.h\"\n");
        tree.Write("Classes/puzzle/Solver.cpp", "#include \"puzzle/PlaySession.h\"\n#include <vector>\n");
        tree.Write("Classes/ZorbelGame/Gameplay/BoxController.h",
                   "#pragma once\n#include \"puzzle/PlaySession.h\"\n#include \"eng/node.h\"\n");
        tree.Write("Classes/ZorbelGame/Screens/Gameplay.cpp",
                   "#include \"ZorbelGame/Gameplay/BoxController.h\"\n");
        tree.Write("engine/include/eng/node.h", "#pragma once\n#include <SDL.h>\n");
        tree.Write("engine/src/core/node.cpp", "#include \"eng/node.h\"\n#include \"node_pool.h\"\n");
        tree.Write("engine/src/core/node_pool.h", "#pragma once\n");
    }
    testsupport::TempDir tree;
};

TEST_F(IncludeRulesBreach, TheSmallTreeKeepsThem) {
    EXPECT_EQ(Joined(CheckIncludes(tree.path())), "");
}

TEST_F(IncludeRulesBreach, EachBreachIsFoundAndNamed) {
    struct Case {
        const char* what;
        const char* file;
        const char* content;
        const char* expected;  // a part of the first problem found
        size_t problems = 1;   // an include upwards also closes a circle
    } cases[] = {
        {"the puzzle library includes the engine", "Classes/puzzle/Background.cpp",
         "#include \"eng/node.h\"\n",
         "Classes/puzzle/Background.cpp:1 includes \"eng/node.h\": the puzzle library includes only itself"},
        {"the puzzle library includes the game", "Classes/puzzle/Hint.h",
         "#pragma once\n#include \"ZorbelGame/Gameplay/BoxController.h\"\n",
         "Hint.h:2 includes \"ZorbelGame/Gameplay/BoxController.h\": the puzzle library includes only itself",
         2},
        {"the puzzle library includes a library outside the standard one", "Classes/puzzle/Lua.cpp",
         "#include <lua.hpp>\n", "puzzle may include only the standard library"},
        {"the move rules include the puzzle library", "Classes/ZorbelGame/Gameplay/MoveRules.cpp",
         "#include \"puzzle/PlaySession.h\"\n", "the move rules and the level grid include only each other",
         2},
        {"the engine includes the game", "engine/src/core/runtime.cpp",
         "#include \"ZorbelGame/Gameplay/BoxController.h\"\n", "the engine includes nothing of the game", 2},
        {"a game header by its bare name", "Classes/ZorbelGame/Screens/Editor.cpp",
         "#include \"BoxController.h\"\n", "names no file"},
        {"a sibling by its bare name", "Classes/ZorbelGame/Gameplay/BoxSorter.cpp",
         "#include \"BoxController.h\"\n",
         "name it from Classes/, as \"ZorbelGame/Gameplay/BoxController.h\""},
        {"two folders include each other", "Classes/ZorbelGame/Gameplay/Ghost.cpp",
         "#include \"ZorbelGame/Screens/Gameplay.cpp\"\n",
         "folders include each other: ZorbelGame/Gameplay -> ZorbelGame/Screens"},
        {"a file in a folder the rules do not know", "Classes/Extra/Thing.cpp", "#include <vector>\n",
         "Classes/Extra/Thing.cpp is in no unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir copy;
        fs::copy(tree.path(), copy.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        copy.Write(c.file, c.content);
        const std::vector<std::string> problems = CheckIncludes(copy.path());
        EXPECT_EQ(problems.size(), c.problems) << Joined(problems);
        if (!problems.empty()) {
            EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
        }
    }
}

TEST_F(IncludeRulesBreach, ACircleRoundThreeFoldersIsFoundToo) {
    tree.Write("Classes/Utility/Sound.cpp", "#include \"ZorbelGame/Progress/State.h\"\n");
    tree.Write("Classes/ZorbelGame/Progress/State.h",
               "#pragma once\n#include \"CommonClasses/Ferrox/Bus.h\"\n");
    tree.Write("Classes/CommonClasses/Ferrox/Bus.h", "#pragma once\n#include \"Utility/Sound.h\"\n");
    tree.Write("Classes/Utility/Sound.h", "#pragma once\n");
    const std::vector<std::string> problems = CheckIncludes(tree.path());
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    for (const char* edge : {"Utility -> ZorbelGame/Progress", "ZorbelGame/Progress -> CommonClasses/Ferrox",
                             "CommonClasses/Ferrox -> Utility"})
        EXPECT_NE(problems[0].find(edge), std::string::npos) << problems[0];
}

}  // namespace
