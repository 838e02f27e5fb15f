// Menus: Menu (a node that hears touches for its items) and its items, MenuItem (a node
// with a handler) and MenuLabel (an item showing a TextLabel).
//
// A tap is a touch that goes down on an item and comes up on the same item; it calls
// the item's handler with the item as sender. The menu listens with its own node, so it
// hears before the layer it sits on. Items are children of the menu; a hidden or
// disabled item is never hit.
// Depends on node.h, touch.h, label.h.
#pragma once

#include <functional>
#include <string>

#include "eng/label.h"
#include "eng/node.h"
#include "eng/touch.h"

namespace eng {

class MenuItem : public Node {
public:
    using Handler = std::function<void(MenuItem* sender)>;

    static MenuItem* Create(Size size, Handler handler);  // handed to the frame-end release
    MenuItem();

    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Selected() const { return selected_; }
    // Whether a world point lies on the item's content rectangle.
    bool Hit(Vec2 world) const;
    virtual void Activate();
    virtual void SetSelected(bool selected) { selected_ = selected; }

private:
    Handler handler_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuLabel : public MenuItem {
public:
    // Takes a label without a parent and shows it centred on the item.
    static MenuLabel* Create(TextLabel* label, Handler handler);  // frame-end release
    explicit MenuLabel(TextLabel* label);

    TextLabel* Label() const { return label_; }
    void SetText(const std::string& text);
    const std::string& Text() const;
    // The item is at least this big, whatever the text (an easier target).
    void SetMinimumSize(Size size);

private:
    void Fit();
    TextLabel* label_;
    Size minimum_;
};

class Menu : public Node {
public:
    static Menu* Create();  // handed to the frame-end release
    Menu();
    ~Menu() override;

    void AddItem(MenuItem* item, int z = 0) { AddChild(item, z, item->Tag()); }
    // Stacks the items top to bottom in drawing order, `padding` apart, centred on the
    // menu's origin.
    void AlignItemsVertically(float padding = 5.0f);
    MenuItem* ItemAt(Vec2 world) const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    void OnBegan(const TouchList& touches);
    void OnMoved(const TouchList& touches);
    void OnEnded(const TouchList& touches);
    void OnCancelled(const TouchList& touches);

    TouchListener* listener_;
    Held<MenuItem> selected_;  // kept alive even if removed while the finger is down
    int touchId_ = -1;
    bool enabled_ = true;
};

}  // namespace eng
