/*
 * Shows message boxes and question dialogs as node trees on the runtime's overlay. open_ is a
 * stack: its last box is the newest, the one the queries and keys refer to and whose menu is
 * enabled. ShowMessage and Show fill a Box and Open lays it out. A click, Press or a key ends in
 * Answered, which takes the box down, wakes the one beneath and calls the callback.
 */
#include "eng/dialogs.h"

#include <algorithm>

#include "eng/label.h"
#include "eng/layer.h"
#include "eng/log.h"
#include "eng/menu.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/trace.h"

namespace eng {
namespace {

// Layout of a dialog, in design units, centred on the visible area.
constexpr float kPanelWidthShare = 0.6f;   // of the visible width, at least
constexpr float kPanelWidthLimit = 0.94f;  // of the visible width, at most
constexpr float kButtonGap = 16.0f;
constexpr float kMargin = 24.0f;
constexpr int kMaxButtons = 3;

// A panel or a button face: the style's image, sliced, or its plain colour.
Node* Face(const std::string& image, float corner, Color4 color, Size size) {
    // An image that yields no sprite falls through to the plain colour, rather than leaving the
    // dialog without a background.
    if (!image.empty()) {
        if (SlicedSprite* sprite = SlicedSprite::Create(image, corner)) {
            sprite->SetContentSize(size);
            return sprite;
        }
    }
    return SolidLayer::Create(color, size);
}

TextLabel* StyledLabel(const std::string& text, const DialogStyle& style, float scale) {
    auto* label = TextLabel::Create(text, style.font, TextAlign::Center);
    label->SetScale(scale);
    label->SetColor(style.textColor);
    return label;
}

}  // namespace

void Dialogs::ShowMessage(const std::string& text, const std::string& title) {
    Box box;
    box.title = title;
    box.message = text;
    box.buttons = {"OK"};
    box.isMessage = true;
    Open(std::move(box));
}

void Dialogs::Show(const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons, Answer answer) {
    Box box;
    box.title = title;
    box.message = message;
    box.buttons = buttons;
    if (box.buttons.size() > kMaxButtons) {
        log::Console("Dialogs: a dialog has at most three buttons; the others are dropped",
                     log::Priority::Warn);
        box.buttons.resize(kMaxButtons);
    }
    // Without a button the dialog could not be answered, and Open would divide by a count of zero.
    if (box.buttons.empty()) box.buttons = {"OK"};
    box.answer = std::move(answer);
    box.isMessage = false;
    Open(std::move(box));
}

void Dialogs::Open(Box box) {
    Runtime& runtime = Runtime::Inst();
    Node* overlay = runtime.Overlay();
    Size visible = runtime.VisibleSize();
    Vec2 origin = runtime.VisibleOrigin();

    Node* root = Node::Create();
    root->SetContentSize(visible);
    root->SetPosition(origin);
    // The number of open dialogs is the draw order, so with two open the third gets 2 and lies
    // above them.
    overlay->AddChild(root, static_cast<int>(open_.size()));
    Node* veil = SolidLayer::Create(style_.dim, visible);
    root->AddChild(veil, 0);

    auto* title = StyledLabel(box.title, style_, style_.titleScale);
    auto* message = StyledLabel(box.message, style_, style_.messageScale);
    const float widest = visible.width * kPanelWidthLimit;
    // Text too wide for the largest panel is scaled down to fit. With 1000 visible, widest is 940
    // and leaves 892 for text; a message 1784 wide has its scale halved.
    if (message->BoundingBox().size.width + 2 * kMargin > widest) {
        message->SetScale(style_.messageScale * (widest - 2 * kMargin) / message->BoundingBox().size.width);
    }
    if (title->BoundingBox().size.width + 2 * kMargin > widest) {
        title->SetScale(style_.titleScale * (widest - 2 * kMargin) / title->BoundingBox().size.width);
    }
    // Measured after any shrinking, since the panel is sized from these values.
    const Size titleSize = title->BoundingBox().size;
    const Size messageSize = message->BoundingBox().size;
    const float buttonHeight = style_.buttonHeight;
    // With 1000 visible, a text 300 wide gives the minimum of 600, and one 700 wide gives 748.
    float panelWidth = std::max(
        {visible.width * kPanelWidthShare, messageSize.width + 2 * kMargin, titleSize.width + 2 * kMargin});
    panelWidth = std::min(panelWidth, widest);
    float panelHeight =
        kMargin + titleSize.height + kMargin + messageSize.height + kMargin + buttonHeight + kMargin;
    Node* panel =
        Face(style_.panelImage, style_.panelCorner, style_.panelColor, Size(panelWidth, panelHeight));
    panel->SetAnchor({0.5f, 0.5f});
    panel->SetPosition(visible.width * 0.5f, visible.height * 0.5f);
    root->AddChild(panel, 1);

    // y runs up from the panel's bottom edge and marks label centres. With a title 30 high, a
    // message 40 and buttons 50, the panel is 216 high, the title sits at 177 and the message at
    // 118.
    float y = panelHeight - kMargin - titleSize.height * 0.5f;
    title->SetPosition(panelWidth * 0.5f, y);
    panel->AddChild(title, 3);
    y -= titleSize.height * 0.5f + kMargin + messageSize.height * 0.5f;
    message->SetPosition(panelWidth * 0.5f, y);
    panel->AddChild(message, 3);

    // Buttons side by side along the bottom of the panel, each an equal share of it.
    Menu* menu = Menu::Create();
    // Button faces go in at 1 and this menu, which carries their texts, at 2, so the texts lie
    // over the faces.
    panel->AddChild(menu, 2);
    int count = static_cast<int>(box.buttons.size());
    // What the margins and gaps leave, split evenly. A panel of 600 with two buttons gives slots
    // of 268, centred at 158 and 442.
    float slot =
        (panelWidth - kMargin * 2 - kButtonGap * static_cast<float>(count - 1)) / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        float x = kMargin + slot * 0.5f + (slot + kButtonGap) * static_cast<float>(i);
        Node* back =
            Face(style_.buttonImage, style_.buttonCorner, style_.buttonColor, Size(slot, buttonHeight));
        back->SetAnchor({0.5f, 0.5f});
        back->SetPosition(x, kMargin + buttonHeight * 0.5f);
        panel->AddChild(back, 1);
        // The handler captures the root, not a position in open_, because positions shift as boxes
        // close.
        auto* item = MenuLabel::Create(
            StyledLabel(box.buttons[static_cast<std::size_t>(i)], style_, style_.buttonTextScale),
            [this, root, i](MenuItem*) { Answered(root, i); });
        // The item takes the size of the whole face, so that a click beside the text counts too.
        item->SetMinimumSize(Size(slot, buttonHeight));
        // ButtonLocation finds the item by this tag.
        item->SetTag(i);
        item->SetPosition(x, kMargin + buttonHeight * 0.5f);
        menu->AddItem(item);
    }

    // Only the newest dialog hears.
    if (!open_.empty()) open_.back().menu->SetEnabled(false);
    box.root = root;
    box.menu = menu;
    box.veil = veil;
    box.panel = panel;

    const char* type = box.isMessage ? "message" : "dialog";
    Trace::Emit(type, {{"event", "shown"},
                       {"title", box.title},
                       {"message", box.message},
                       {"buttons", static_cast<int>(box.buttons.size())}});
    open_.push_back(std::move(box));
    // This must follow the push: box has been moved from, and ButtonLocation looks at
    // open_.back().
    for (int i = 0; i < count; ++i) {
        Vec2 at = ButtonLocation(i);
        Trace::Emit(type, {{"event", "button"},
                           {"index", i},
                           {"text", open_.back().buttons[static_cast<std::size_t>(i)]},
                           {"x", at.x},
                           {"y", at.y}});
    }
}

std::string Dialogs::Title() const {
    return open_.empty() ? std::string() : open_.back().title;
}

std::string Dialogs::Message() const {
    return open_.empty() ? std::string() : open_.back().message;
}

int Dialogs::ButtonCount() const {
    return open_.empty() ? 0 : static_cast<int>(open_.back().buttons.size());
}

std::string Dialogs::ButtonText(int button) const {
    if (button < 0 || button >= ButtonCount()) return {};
    return open_.back().buttons[static_cast<std::size_t>(button)];
}

// Gives the button's centre in world coordinates, or a default Vec2 when no dialog is open or no
// item has that tag.
Vec2 Dialogs::ButtonLocation(int button) const {
    if (open_.empty()) return Vec2();
    Node* item = open_.back().menu->ChildByTag(button);
    if (!item) return Vec2();
    Size size = item->ContentSize();
    return item->ToWorld(Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Takes the same path as a click on the newest dialog; an index out of range is ignored.
void Dialogs::Press(int button) {
    if (open_.empty() || button < 0 || button >= ButtonCount()) return;
    Answered(open_.back().root, button);
}

// True means the key was used up here. Other keys, and any key with ctrl held, are left to the
// caller even while a dialog is open.
bool Dialogs::KeyPressed(const KeyPress& press) {
    if (open_.empty() || press.ctrl) return false;
    if (press.key == Key::Return || press.key == Key::Space) {
        Press(kDefaultButton);
        return true;
    }
    if (press.key == Key::Escape) {
        Press(CancelButton(ButtonCount()));
        return true;
    }
    return false;
}

void Dialogs::Answered(Node* root, int button) {
    auto at = std::find_if(open_.begin(), open_.end(), [&](const Box& b) { return b.root == root; });
    if (at == open_.end()) return;
    // Moved out and erased first, since the callback may change open_ and leave a reference into
    // it dangling.
    Box box = std::move(*at);
    open_.erase(at);
    const char* type = box.isMessage ? "message" : "dialog";
    std::string text = button >= 0 && button < static_cast<int>(box.buttons.size())
                           ? box.buttons[static_cast<std::size_t>(button)]
                           : std::string();
    Trace::Emit(type, {{"event", "answered"}, {"title", box.title}, {"button", button}, {"text", text}});
    // Removing the root drops the menu whose handler is running; the dispatch holds it.
    box.root->RemoveFromParent(true);
    if (!open_.empty()) open_.back().menu->SetEnabled(true);
    // Last, with this box gone and the one beneath enabled, so the callback may itself open a
    // dialog or call CloseAll.
    if (box.answer) box.answer(button);
}

// Fits open dialogs to a changed visible area. The panel keeps the size Open gave it and is only
// centred again.
void Dialogs::FollowScreen() {
    Runtime& runtime = Runtime::Inst();
    const Size visible = runtime.VisibleSize();
    for (Box& box : open_) {
        box.root->SetContentSize(visible);
        box.root->SetPosition(runtime.VisibleOrigin());
        box.veil->SetContentSize(visible);
        box.panel->SetPosition(visible.width * 0.5f, visible.height * 0.5f);
    }
}

void Dialogs::CloseAll() {
    std::vector<Box> boxes;
    // The list is emptied before any node goes, so code run by the removal finds no dialog open.
    // Answer callbacks are not called.
    boxes.swap(open_);
    for (Box& box : boxes) box.root->RemoveFromParent(true);
}

}  // namespace eng
