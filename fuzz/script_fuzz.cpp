// Fuzz target: the input replay format of scripted runs, parsed as the program parses
// a --script file. A script that parses has its commands in the order of their lines,
// each on a line that exists, with counts and points inside the limits the format
// sets; a script that does not parse names a line that exists and leaves the earlier
// script as it was. Parsing is a function of the text alone.
#include <cmath>
#include <cstdint>
#include <string>

#include "eng/script.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    for (std::size_t at = 0; at < source.size(); ++lines) {
        std::size_t end = source.find('\n', at);
        at = end == std::string::npos ? source.size() : end + 1;
    }

    eng::Script script;
    std::string error;
    FUZZ_CHECK(eng::Script::Parse("frames 1\n", script, error), "a known script parses");
    if (!eng::Script::Parse(source, script, error)) {
        FUZZ_CHECK(error.rfind("script line ", 0) == 0, "an error starts with its line");
        const int line = std::atoi(error.c_str() + 12);
        FUZZ_CHECK(line >= 1 && line <= lines, "an error names a line that exists");
        FUZZ_CHECK(script.Commands().size() == 1 && script.Commands()[0].frames == 1,
                   "a failed parse leaves the earlier script");
        return 0;
    }
    int previous = 0;
    for (const eng::ScriptCommand& command : script.Commands()) {
        FUZZ_CHECK(command.line > previous && command.line <= lines,
                   "commands in line order, on lines that exist");
        previous = command.line;
        using Kind = eng::ScriptCommand::Kind;
        switch (command.kind) {
            case Kind::Frames:
                FUZZ_CHECK(command.frames >= 0 && command.frames <= 100000000L,
                           "a frame count in its limits");
                break;
            case Kind::Tap:
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
                FUZZ_CHECK(std::isfinite(command.point.x) && std::isfinite(command.point.y), "finite points");
                FUZZ_CHECK(std::fabs(command.point.x) <= 1e7f && std::fabs(command.point.y) <= 1e7f,
                           "points in their limits");
                break;
            case Kind::Text:
            case Kind::Screenshot:
                FUZZ_CHECK(!command.text.empty(), "text and file names are not empty");
                FUZZ_CHECK(command.text.find('\n') == std::string::npos, "an argument stays on its line");
                break;
            default:
                break;
        }
    }
    eng::Script again;
    std::string againError;
    FUZZ_CHECK(eng::Script::Parse(source, again, againError), "parsing twice gives the same answer");
    FUZZ_CHECK(again.Commands().size() == script.Commands().size(), "parsing twice gives the same commands");
    return 0;
}
