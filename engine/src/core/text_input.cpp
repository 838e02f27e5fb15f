#include "eng/text_input.h"

#include <algorithm>
#include <cmath>

#include "eng/render.h"
#include "eng/runtime.h"
#include "eng/trace.h"
#include "eng/utf8.h"

namespace eng {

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

bool TextInput::Attached() const {
    return Runtime::Inst().KeyboardTarget() == this;
}

void TextInput::AttachKeyboard() {
    Runtime& runtime = Runtime::Inst();
    if (Attached()) return;
    if (TextInput* other = runtime.KeyboardTarget()) other->DetachKeyboard();
    confirmed_ = false;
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
        case Key::BackSpace:
            utf8::PopBack(text_);
            break;
        case Key::Return:
            confirmed_ = true;
            DetachKeyboard();
            break;
        case Key::Escape:
            DetachKeyboard();
            break;
        default:
            break;  // letters reach a field as typed text
    }
}

void TextInput::Draw(DrawContext& context) {
    if (!context.WantsQuads()) return;
    Runtime& runtime = Runtime::Inst();
    Renderer* renderer = runtime.GetRenderer();
    if (!renderer) return;
    const bool placeholder = text_.empty();
    const std::string& shown = placeholder ? placeholder_ : text_;
    // Rasterised at the size it shows in pixels, so the glyphs stay sharp at any scale.
    const float scale = runtime.Scale();
    const int pixels = std::max(1, static_cast<int>(std::lround(fontSize_ * scale)));
    const Texture* texture = renderer->TextTexture(font_, pixels, shown);

    Size size(0.0f, fontSize_);
    if (texture) size = Size(texture->PixelSize().width / scale, texture->PixelSize().height / scale);
    const Size content = ContentSize();
    const Vec2 centre(content.width * Anchor().x, content.height * Anchor().y);
    const Rect line(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width, size.height);
    const Color3 tint = Color();
    const Affine& world = WorldTransform();
    if (texture) {
        Quad& quad = context.NewQuad(texture);
        SetCorners(quad, world, line);
        quad.source = Rect(Vec2(), texture->PixelSize());
        // The placeholder is a hint, not text: drawn at 55 % of the field's colour.
        auto dim = [&](uint8_t c) { return static_cast<uint8_t>(placeholder ? c * 55 / 100 : c); };
        quad.color = Color4{dim(tint.r), dim(tint.g), dim(tint.b), Opacity()};
    }
    if (Attached()) {
        // The caret stands after the typed text, or before the placeholder.
        const float width = std::max(1.0f / scale, fontSize_ * 0.06f);
        const float x = placeholder ? line.MinX() - width * 2.0f : line.MaxX() + width;
        Quad& caret = context.NewQuad(nullptr);
        SetCorners(caret, world, Rect(x, line.MinY(), width, line.size.height));
        caret.source = Rect();
        caret.color = Color4{tint.r, tint.g, tint.b, Opacity()};
    }
}

}  // namespace eng
