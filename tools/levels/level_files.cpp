#include <cstdint>
#include <cstdio>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "commands.h"
#include "eng/log.h"
#include "eng/utf8.h"

namespace {

// The marks that reorder the text around them on the screen: a file's text with one of
// them could make a line read as something else than what it says.
bool IsDirectionControl(uint32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// Length of the UTF-8 sequence at `at` when it is a whole, printable character (not a
// C1 control, which some terminals obey like an escape, nor a direction control); 0
// otherwise.
std::size_t PrintableSequence(const std::string& text, std::size_t at) {
    std::size_t next = at;
    uint32_t code = 0;
    if (eng::utf8::Decode(text, next, code) != eng::utf8::Fault::None) return 0;
    return code <= 0x9F || IsDirectionControl(code) ? 0 : next - at;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int BadArguments(const std::string& message) {
    std::fprintf(stderr, "varnoth-levels: %s\n", message.c_str());
    return kExitBadArguments;
}

LoadedLevel LoadLevelFile(const std::string& path) {
    // The loader logs what it reports; the tool prints the report, in its own form.
    eng::log::SetSink([](eng::log::Channel, eng::log::Priority, const std::string&, const std::string&) {});
    LoadedLevel loaded;
    LevelInfo::LoadReport report;
    loaded.ok = loaded.level.LoadFromPath(path, BaseName(path), -1, &report);
    eng::log::SetSink({});
    if (!loaded.ok) loaded.problems.push_back(Printable(report.error));
    for (const auto& warning : report.warnings) loaded.problems.push_back(Printable(warning));
    return loaded;
}

std::string Printable(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++at;
        } else if (std::size_t length = c >= 0x80 ? PrintableSequence(text, at) : 0) {
            out.append(text, at, length);
            at += length;
        } else {
            static const char kHex[] = "0123456789abcdef";
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
                    out += std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF];
                    break;
            }
            ++at;
        }
    }
    return out;
}

int CountGems(const LevelArray3D& grid) {
    return grid.GemCount();
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string joined;
    for (const auto& problem : problems) joined += (joined.empty() ? "" : "; ") + problem;
    return joined;
}
