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
constexpr const char* kShiftPrefix = "shift+";

// Only text is lowered, so prefix itself must be in lower case.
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

// Returns 0 for a key that is not a letter; KeyName turns that into "?".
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

// Longer names must match in case, while a letter may be of either case: "return" fails, "A" and
// "a" are the same key.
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
    return std::string(press.ctrl ? kCtrlPrefix : "") + (press.shift ? kShiftPrefix : "") +
           KeyName(press.key);
}

bool KeyPressFromName(const std::string& name, KeyPress& press) {
    KeyPress parsed;
    std::string rest = name;
    // Each modifier once, in either order.
    for (;;) {
        if (!parsed.ctrl && StartsWithIgnoringCase(rest, kCtrlPrefix)) {
            parsed.ctrl = true;
            rest = rest.substr(std::char_traits<char>::length(kCtrlPrefix));
        } else if (!parsed.shift && StartsWithIgnoringCase(rest, kShiftPrefix)) {
            parsed.shift = true;
            rest = rest.substr(std::char_traits<char>::length(kShiftPrefix));
        } else {
            break;
        }
    }
    if (!KeyFromName(rest, parsed.key)) return false;
    press = parsed;
    return true;
}

const char* KeyNamesHelp() {
    return "Return, Escape, BackSpace or a letter, or Space, Up, Down, Left, Right, with ctrl+ before it "
           "for Control and shift+ for Shift";
}

}  // namespace eng
