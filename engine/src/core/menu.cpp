#include "eng/menu.h"

#include "eng/runtime.h"

namespace eng {

// --- MenuItem ---

MenuItem* MenuItem::Create(Size size, Handler handler) {
    auto* item = MakeAtFrameEnd<MenuItem>();
    item->SetContentSize(size);
    item->SetHandler(std::move(handler));
    return item;
}

MenuItem::MenuItem() {
    SetAnchor({0.5f, 0.5f});
}

bool MenuItem::Hit(Vec2 world) const {
    if (!enabled_ || !VisibleInTree()) return false;
    // Undoes the whole world transform, so the plain size check also holds for a scaled item or
    // menu.
    Vec2 local = ToLocal(world);
    return Rect(Vec2(), ContentSize()).Contains(local);
}

void MenuItem::Activate() {
    if (!handler_) return;
    // The handler may drop the item (a menu rebuilt on click): keep both alive until done.
    Handler handler = handler_;
    Retain();
    handler(this);
    Release();
}

// --- MenuLabel ---

MenuLabel* MenuLabel::Create(TextLabel* label, Handler handler) {
    auto* item = MakeAtFrameEnd<MenuLabel>(label);
    item->SetHandler(std::move(handler));
    return item;
}

MenuLabel::MenuLabel(TextLabel* label) : label_(label) {
    // A null label is replaced by an empty one, so the other methods use label_ unchecked.
    if (!label_) label_ = TextLabel::Create("", "");
    AddChild(label_);
    Fit();
}

void MenuLabel::SetText(const std::string& text) {
    label_->SetText(text);
    Fit();
}

const std::string& MenuLabel::Text() const {
    return label_->Text();
}

void MenuLabel::SetMinimumSize(Size size) {
    minimum_ = size;
    Fit();
}

// Takes the larger of label and minimum on each axis: a label of 80x20 with a minimum of 100x44
// gives 100x44, with the label placed at (50, 22). Must run after each change of text or minimum.
void MenuLabel::Fit() {
    Size text = label_->BoundingBox().size;
    Size size(std::max(text.width, minimum_.width), std::max(text.height, minimum_.height));
    SetContentSize(size);
    label_->SetPosition(size.width * 0.5f, size.height * 0.5f);
}

// --- Menu ---

Menu* Menu::Create() {
    return MakeAtFrameEnd<Menu>();
}

Menu::Menu() {
    listener_ = new TouchListener;  // the menu keeps the creation reference
    listener_->began = [this](const TouchList& t) { OnBegan(t); };
    listener_->moved = [this](const TouchList& t) { OnMoved(t); };
    listener_->ended = [this](const TouchList& t) { OnEnded(t); };
    listener_->cancelled = [this](const TouchList& t) { OnCancelled(t); };
    Runtime::Inst().Touches().Add(listener_, this);
}

Menu::~Menu() {
    // A dispatch in progress may still hold the listener (this menu may be going away
    // from inside its own callback); once removed it is never called again.
    Runtime::Inst().Touches().Remove(listener_);
    listener_->Release();
}

MenuItem* Menu::ItemAt(Vec2 world) const {
    // Front first: the item drawn last wins where items overlap.
    const auto& children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Other kinds of children are passed over, and a disabled or hidden item lets the touch
        // through to the one behind it.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->Hit(world)) return item;
    }
    return nullptr;
}

void Menu::AlignItemsVertically(float padding) {
    // Starts one padding short because the loop adds one per child, while n children have n - 1
    // gaps. Two items of height 40 with padding 10 give -10 + 50 + 50 = 90, so the column starts
    // at y 45 and the centres land at 25 and -25.
    float height = -padding;
    for (Node* child : Children()) height += child->ContentSize().height * child->ScaleY() + padding;
    float y = height * 0.5f;
    for (Node* child : Children()) {
        float h = child->ContentSize().height * child->ScaleY();
        child->SetPosition(0.0f, y - h * 0.5f);
        y -= h + padding;
    }
}

void Menu::OnBegan(const TouchList& touches) {
    // While an item is pressed, further fingers are ignored.
    if (!enabled_ || selected_ || !VisibleInTree()) return;
    for (Touch* touch : touches) {
        if (MenuItem* item = ItemAt(touch->Location())) {
            selected_ = Held<MenuItem>(item);
            touchId_ = touch->Id();
            item->SetSelected(true);
            return;
        }
    }
}

void Menu::OnMoved(const TouchList& touches) {
    // Leaving the item shows it released; coming back shows it pressed again.
    if (!selected_) return;
    for (Touch* touch : touches) {
        // Compares with the front item at that point, so sliding under an overlapping item also
        // counts as leaving.
        if (touch->Id() == touchId_) selected_->SetSelected(ItemAt(touch->Location()) == selected_.get());
    }
}

void Menu::OnEnded(const TouchList& touches) {
    if (!selected_) return;
    for (Touch* touch : touches) {
        if (touch->Id() != touchId_) continue;
        // The press is closed before the handler runs, since the handler may destroy this menu; no
        // member is used after Activate.
        Held<MenuItem> item = selected_;
        selected_ = Held<MenuItem>();
        touchId_ = -1;
        item->SetSelected(false);
        // The item may have been taken out of this menu while the finger was down; its handler
        // then does not run.
        bool stillOurs = item->Parent() == this;
        if (enabled_ && stillOurs && ItemAt(touch->Location()) == item.get()) item->Activate();
        return;
    }
}

void Menu::OnCancelled(const TouchList& touches) {
    if (!selected_) return;
    for (Touch* touch : touches) {
        if (touch->Id() == touchId_) {
            selected_->SetSelected(false);
            selected_ = Held<MenuItem>();
            touchId_ = -1;
        }
    }
}

}  // namespace eng
