#include "eng/text_input.h"

#include "eng/runtime.h"
#include "eng/trace.h"
#include "utf8.h"

namespace eng {

const char* KeyName(Key key) {
    switch (key) {
        case Key::Return: return "Return";
        case Key::Escape: return "Escape";
        case Key::BackSpace: return "BackSpace";
    }
    return "?";
}

bool KeyFromName(const std::string& name, Key& key) {
    for (Key k : {Key::Return, Key::Escape, Key::BackSpace}) {
        if (name == KeyName(k)) {
            key = k;
            return true;
        }
    }
    return false;
}

TextInput* TextInput::Create(const std::string& placeholder, const std::string& font, float fontSize) {
    return MakeAtFrameEnd<TextInput>(placeholder, font, fontSize);
}

TextInput::TextInput(const std::string& placeholder, const std::string& font, float fontSize)
    : placeholder_(placeholder), font_(font), fontSize_(fontSize) {
    SetAnchor({0.5f, 0.5f});
}

TextInput::~TextInput() {
    // No delegate call from a destructor: the delegate may be going away too.
    if (Attached()) Runtime::Inst().SetKeyboardTarget(nullptr);
}

bool TextInput::Attached() const { return Runtime::Inst().KeyboardTarget() == this; }

void TextInput::AttachKeyboard() {
    Runtime& runtime = Runtime::Inst();
    if (Attached()) return;
    if (TextInput* other = runtime.KeyboardTarget()) other->DetachKeyboard();
    runtime.SetKeyboardTarget(this);
    Trace::Emit("text", {{"event", "started"}, {"text", text_}});
    if (delegate_) delegate_->OnEditingStarted(this);
}

void TextInput::DetachKeyboard() {
    if (!Attached()) return;
    Runtime::Inst().SetKeyboardTarget(nullptr);
    Trace::Emit("text", {{"event", "ended"}, {"text", text_}});
    if (delegate_) delegate_->OnEditingEnded(this);
}

void TextInput::InsertText(const std::string& utf8) {
    // One line: a pasted line break ends nothing and is not kept.
    for (char c : utf8) {
        if (c != '\n' && c != '\r') text_ += c;
    }
    Trace::Emit("text", {{"event", "typed"}, {"input", utf8}, {"text", text_}});
}

void TextInput::PressKey(Key key) {
    Trace::Emit("text", {{"event", "key"}, {"key", KeyName(key)}});
    switch (key) {
        case Key::BackSpace: utf8::PopBack(text_); break;
        case Key::Return:
        case Key::Escape: DetachKeyboard(); break;
    }
}

}  // namespace eng
