// TextInput: a one-line text field. Attaching it to the keyboard starts editing: the
// back end routes typed text and keys to the attached field. Return and Escape end
// editing (the field detaches), BackSpace deletes the last UTF-8 character. The
// delegate hears when editing ends, however it ends; only an end by Return counts as
// confirmed, so that Escape (or the program taking the keyboard away) can mean "cancel".
// Drawing the glyphs is the desktop renderer's (FreeType); the core keeps the text,
// placeholder, font name and size, and draws the renderer's line of text centred on
// the field's anchor point (the placeholder dimmed while the text is empty) with a
// caret after it while the field is attached. Without a renderer nothing is drawn.
// Depends on node.h, keys.h.
#pragma once

#include <string>

#include "eng/keys.h"
#include "eng/node.h"

namespace eng {

class TextInput;

class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    virtual void OnEditingStarted(TextInput* field) {}
    virtual void OnEditingEnded(TextInput* field) = 0;
};

class TextInput : public Node {
public:
    static TextInput* Create(const std::string& placeholder, const std::string& font, float fontSize);
    TextInput(const std::string& placeholder, const std::string& font, float fontSize);
    ~TextInput() override;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    const std::string& Placeholder() const { return placeholder_; }
    const std::string& FontName() const { return font_; }
    float FontSize() const { return fontSize_; }
    void SetDelegate(TextInputDelegate* delegate) { delegate_ = delegate; }

    // Editing starts: this field becomes the keyboard's target (another attached field
    // is detached first). Detaching ends editing and tells the delegate.
    void AttachKeyboard();
    void DetachKeyboard();
    bool Attached() const;
    // Whether the last editing ended with Return; false while editing and after any
    // other end (Escape, DetachKeyboard, another field attached).
    bool Confirmed() const { return confirmed_; }

    // What the back end routes to the attached field.
    void InsertText(const std::string& utf8);
    void PressKey(Key key);

    void Draw(DrawContext& context) override;

private:
    std::string placeholder_;
    std::string font_;
    float fontSize_;
    std::string text_;
    TextInputDelegate* delegate_ = nullptr;
    bool confirmed_ = false;
};

}  // namespace eng
