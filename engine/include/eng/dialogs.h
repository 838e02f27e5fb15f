// Dialogs: a message box and a dialog of up to three buttons, built as scene-graph
// nodes on the runtime's overlay (a dim full-screen layer, a panel, labels in the UI
// font and one menu item per button). They never block: frames run on while they are
// open, and while any is open touches go only to the overlay. The newest dialog is on
// top and is the only one that hears. Pressing a button closes the dialog and then
// calls its answer with the button's index (0 for the first). Each shown and answered
// dialog is written to the trace ("message" or "dialog").
// Depends on node.h, menu.h, label.h, layer.h, trace.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/node.h"

namespace eng {

class Menu;

class Dialogs {
public:
    using Answer = std::function<void(int button)>;

    // A message with one "OK" button.
    void ShowMessage(const std::string& text, const std::string& title);
    // One to three buttons; more are cut to three (log), none gives one "OK".
    void Show(const std::string& title, const std::string& message,
              const std::vector<std::string>& buttons, Answer answer);

    bool Open() const { return !open_.empty(); }
    std::size_t OpenCount() const { return open_.size(); }
    // About the top dialog (empty / 0 / origin when none is open).
    std::string Title() const;
    std::string Message() const;
    int ButtonCount() const;
    Vec2 ButtonLocation(int button) const;  // world: where a tap presses it
    // Answers the top dialog as a tap on that button would.
    void Press(int button);
    void CloseAll();  // without answering

    void SetFont(const std::string& font) { font_ = font; }
    const std::string& Font() const { return font_; }

private:
    struct Box {
        Node* root;  // child of the overlay
        Menu* menu;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        Answer answer;
        bool isMessage;
    };
    void Open(Box box);
    void Answered(Node* root, int button);

    std::vector<Box> open_;
    std::string font_ = "fonts/font.fnt";
};

}  // namespace eng
