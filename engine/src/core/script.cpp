/*
 * Turns a text script, with one command per line, into a list of commands for later use. Load
 * checks that the path is a readable regular file, reads it whole and passes the text to Parse,
 * which splits each line into a name and arguments and checks them. The first error ends the work
 * with a message, and the caller's Script is then left as it was.
 */
#include "eng/script.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "eng/files.h"

namespace eng {
namespace {

// Accepts a word only if strtod uses all of it, so "12px" is refused at the 'p'. errno is cleared
// first because a successful strtod leaves an old value standing. Words such as "nan" and "inf"
// parse but fail isfinite, and sizes beyond 1e7 are refused.
bool ToNumber(const std::string& word, float& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 1e7) return false;
    out = static_cast<float>(value);
    return true;
}

bool ToCount(const std::string& word, long& out) {
    // strtol would take a sign, so it is refused here; even "+5" and "-0" are not counts.
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 10);
    // "12.5" stops at the dot and fails. 100000000 is the largest count that passes.
    if (errno != 0 || *end != '\0' || value > 100000000L) return false;
    out = value;
    return true;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

}  // namespace

// Commands gather in a local list and move to out only when the whole source has parsed. Line
// numbers count blank and comment lines too, so they match what an editor shows.
bool Script::Parse(const std::string& source, Script& out, std::string& error) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(source);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        // getline cuts at the newline only, so a file with CRLF line ends would leave a '\r' at
        // the end of the text to type.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#') continue;
        std::size_t nameEnd = raw.find_first_of(" \t", start);
        std::string name =
            raw.substr(start, nameEnd == std::string::npos ? std::string::npos : nameEnd - start);
        // Exactly one separator is skipped: "tap 10 20" gives "10 20", while "text  hi" with two
        // spaces types " hi".
        std::string rest = nameEnd == std::string::npos ? std::string() : raw.substr(nameEnd + 1);

        ScriptCommand command;
        command.line = number;
        if (name == "text") {
            // Everything after "text " is typed, '#' and spaces included.
            if (rest.empty()) return fail("text needs something to type");
            command.kind = ScriptCommand::Kind::Text;
            command.text = rest;
            commands.push_back(command);
            continue;
        }
        // For the other commands '#' starts a comment even in the middle of a word: "tap 10 20 #
        // start" has two arguments, and "screenshot a#b" names the file "a".
        std::size_t hash = rest.find('#');
        std::vector<std::string> args = Words(hash == std::string::npos ? rest : rest.substr(0, hash));

        if (name == "frames") {
            if (args.size() != 1 || !ToCount(args[0], command.frames))
                return fail("frames needs one whole number of frames (0 to 100000000)");
            command.kind = ScriptCommand::Kind::Frames;
        } else if (name == "tap" || name == "down" || name == "move" || name == "up") {
            // A bad Y may leave X already written, but only in the local command, which is dropped
            // with the failure.
            if (args.size() != 2 || !ToNumber(args[0], command.point.x) ||
                !ToNumber(args[1], command.point.y))
                return fail(name + " needs two numbers X Y");
            command.kind = name == "tap"    ? ScriptCommand::Kind::Tap
                           : name == "down" ? ScriptCommand::Kind::Down
                           : name == "move" ? ScriptCommand::Kind::Move
                                            : ScriptCommand::Kind::Up;
        } else if (name == "key") {
            if (args.size() != 1) return fail(std::string("key needs one key name (") + KeyNamesHelp() + ")");
            if (!KeyPressFromName(args[0], command.key))
                return fail("unknown key \"" + args[0] + "\" (" + KeyNamesHelp() + ")");
            command.kind = ScriptCommand::Kind::Key;
        } else if (name == "screenshot") {
            if (args.size() != 1) return fail("screenshot needs one file name");
            command.kind = ScriptCommand::Kind::Screenshot;
            command.text = args[0];
        } else if (name == "wait") {
            if (!args.empty()) return fail("wait takes nothing after it");
            command.kind = ScriptCommand::Kind::Wait;
        } else if (name == "quit") {
            if (!args.empty()) return fail("quit takes nothing after it");
            command.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command \"" + name + "\"");
        }
        commands.push_back(command);
    }
    out.commands_ = std::move(commands);
    return true;
}

bool Script::Load(const std::string& path, Script& out, std::string& error) {
    // Why not, in words: a FIFO or a folder is never opened for reading (a FIFO would
    // wait for a writer for good).
    const std::string kind = Files::KindOf(path, true);
    std::string why;
    if (kind.empty()) {
        why = "no such file";
    } else if (kind != Files::kRegularFile) {
        why = "it is " + kind + ", not a regular file";
    } else if (::access(path.c_str(), R_OK) != 0) {
        // errno still holds the reason given by access, so it must be read before another call can
        // change it.
        why = std::strerror(errno);
    }
    std::string text;
    // The file is read only if the checks above found no reason against it. A failure here gets a
    // general message.
    if (why.empty() && !Files::Inst().ReadAll(path, text)) why = "it cannot be read";
    if (!why.empty()) {
        error = "cannot read script " + path + ": " + why;
        return false;
    }
    return Parse(text, out, error);
}

}  // namespace eng
