// Keys: the keyboard keys the engine hands on, and their names in scripts and traces.
// A KeyPress is a key with the modifiers held with it; the back ends make them, the
// runtime routes them (to the text field being edited, or to the key handlers).
//
// Names: the named keys by their table name ("Return", "Escape", "BackSpace", "Space",
// the arrows "Up", "Down", "Left", "Right"), the letters as one character ("h"; "H" is
// read as the same key and written as "h"), a Control combination with "ctrl+" in
// front ("ctrl+z"; "Ctrl+" is read the same), one with Shift held with "shift+",
// written after "ctrl+" ("ctrl+shift+z").
// A new key is one enum value and one row of the name table in keys.cpp.
// Depends on nothing.
#pragma once

#include <string>

namespace eng {

enum class Key {
    Return,
    Escape,
    BackSpace,
    // The letters, in order: the key that types the letter on the keyboard's layout.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    // After the letters, so that the letters keep their place.
    Space,
    Up,
    Down,
    Left,
    Right,
};
// The last key of the enum, for going through them all.
inline constexpr Key kLastKey = Key::Right;

// The key of a letter, 'a' to 'z' or 'A' to 'Z'; false for any other character.
bool KeyFromLetter(char letter, Key& key);
// The letter of a letter key ('a' to 'z'), or 0 for another key.
char LetterOfKey(Key key);

struct KeyPress {
    Key key = Key::Return;
    bool ctrl = false;   // a Control key was held
    bool shift = false;  // a Shift key was held

    KeyPress() = default;
    KeyPress(Key k, bool withCtrl = false, bool withShift = false)  // NOLINT: a plain key is a press
        : key(k), ctrl(withCtrl), shift(withShift) {}
    bool operator==(const KeyPress&) const = default;
};

// "Return", "h", ... ; "?" for a value outside the enum.
const char* KeyName(Key key);
bool KeyFromName(const std::string& name, Key& key);
// "ctrl+z", "ctrl+shift+z", "BackSpace": the names a script's `key` line takes, and back.
std::string KeyPressName(const KeyPress& press);
bool KeyPressFromName(const std::string& name, KeyPress& press);
// For messages: the names a script may use.
const char* KeyNamesHelp();

}  // namespace eng
