#include "eng/keys.h"

#include <cctype>

namespace eng {
namespace {

struct NamedKey {
    Key key;
    const char* name;
};
// The keys that are not letters.
constexpr NamedKey kNamedKeys[] = {
    {Key::Return, "Return"}, {Key::Escape, "Escape"}, {Key::BackSpace, "BackSpace"}, {Key::Space, "Space"},
    {Key::Up, "Up"},         {Key::Down, "Down"},     {Key::Left, "Left"},           {Key::Right, "Right"},
};

constexpr const char* kLetterNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

constexpr const char* kCtrlPrefix = "ctrl+";

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool KeyFromLetter(char letter, Key& key) {
    const int lower = std::tolower(static_cast<unsigned char>(letter));
    if (lower < 'a' || lower > 'z') return false;
    key = static_cast<Key>(static_cast<int>(Key::A) + (lower - 'a'));
    return true;
}

char LetterOfKey(Key key) {
    const int offset = static_cast<int>(key) - static_cast<int>(Key::A);
    if (offset < 0 || offset > 'z' - 'a') return 0;
    return static_cast<char>('a' + offset);
}

const char* KeyName(Key key) {
    for (const NamedKey& named : kNamedKeys)
        if (named.key == key) return named.name;
    const char letter = LetterOfKey(key);
    return letter ? kLetterNames[letter - 'a'] : "?";
}

bool KeyFromName(const std::string& name, Key& key) {
    for (const NamedKey& named : kNamedKeys) {
        if (name == named.name) {
            key = named.key;
            return true;
        }
    }
    return name.size() == 1 && KeyFromLetter(name[0], key);
}

std::string KeyPressName(const KeyPress& press) {
    return (press.ctrl ? std::string(kCtrlPrefix) : std::string()) + KeyName(press.key);
}

bool KeyPressFromName(const std::string& name, KeyPress& press) {
    KeyPress parsed;
    std::string rest = name;
    if (StartsWithIgnoringCase(name, kCtrlPrefix)) {
        parsed.ctrl = true;
        rest = name.substr(std::char_traits<char>::length(kCtrlPrefix));
    }
    if (!KeyFromName(rest, parsed.key)) return false;
    press = parsed;
    return true;
}

const char* KeyNamesHelp() {
    return "Return, Escape, BackSpace or a letter, or Space, Up, Down, Left, Right, with ctrl+ before it "
           "for Control";
}

}  // namespace eng
