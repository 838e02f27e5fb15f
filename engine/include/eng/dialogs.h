// Dialogs: a message box and a dialog of up to three buttons, built as scene-graph
// nodes on the runtime's overlay (a dim full-screen layer, an opaque panel centred on
// what shows, labels and one menu item per button). They never block: frames run on
// while they are open, and while any is open touches go only to the overlay. The
// newest dialog is on top and is the only one that hears. Pressing a button closes the
// dialog and then calls its answer with the button's index (0 for the first). Each
// shown and answered dialog is written to the trace ("message" or "dialog").
// Keys answer the top dialog too: Return (or Space) presses its default button, the
// first; Escape its cancel button, the last ("No", "CANCEL"; a message's one "OK" is
// both), so a dialog's buttons are listed from the one that goes ahead to the one that
// goes back.
//
// Their look is a DialogStyle: by default plain colours and the UI font; a game gives
// its own bitmap font, text scales, and images for the panel and the buttons (drawn
// sliced, so that their corners stay as drawn at any size). A message too wide for
// what shows is scaled down to fit.
// Depends on node.h, menu.h, label.h, layer.h, sprite.h, trace.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/geometry.h"
#include "eng/keys.h"
#include "eng/node.h"

namespace eng {

class Menu;

struct DialogStyle {
    std::string font = "fonts/font.fnt";
    float titleScale = 1.0f;
    float messageScale = 1.0f;
    float buttonTextScale = 1.0f;
    Color3 textColor{255, 255, 255};
    Color4 dim{0, 0, 0, 150};  // over the whole screen, behind the panel
    // An image for the panel and one for each button; empty: the plain colours. The
    // corner is the image's unstretched border in pixels (see SlicedSprite).
    std::string panelImage;
    float panelCorner = 0.0f;
    Color4 panelColor{40, 40, 48, 255};
    std::string buttonImage;
    float buttonCorner = 0.0f;
    Color4 buttonColor{80, 80, 96, 255};
    float buttonHeight = 56.0f;
};

class Dialogs {
public:
    using Answer = std::function<void(int button)>;

    // A message with one "OK" button.
    void ShowMessage(const std::string& text, const std::string& title);
    // One to three buttons; more are cut to three (log), none gives one "OK".
    void Show(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
              Answer answer);

    bool Open() const { return !open_.empty(); }
    std::size_t OpenCount() const { return open_.size(); }
    // About the top dialog (empty / 0 / origin when none is open).
    std::string Title() const;
    std::string Message() const;
    int ButtonCount() const;
    std::string ButtonText(int button) const;  // empty outside 0 .. ButtonCount() - 1
    Vec2 ButtonLocation(int button) const;     // world: where a tap presses it
    // Answers the top dialog as a tap on that button would.
    void Press(int button);
    // The key's answer to the top dialog (see above); false, doing nothing, when no
    // dialog is open or the key answers nothing.
    bool KeyPressed(const KeyPress& press);
    static constexpr int kDefaultButton = 0;
    // The cancel button of a dialog with `count` buttons: the last.
    static int CancelButton(int count) { return count > 0 ? count - 1 : 0; }
    void CloseAll();  // without answering
    // The open dialogs centred again on what shows, and their veils stretched over it:
    // the frame or the design area changed (a resized window).
    void FollowScreen();

    // Dialogs opened afterwards take it; open ones keep theirs.
    void SetStyle(const DialogStyle& style) { style_ = style; }
    const DialogStyle& Style() const { return style_; }
    void SetFont(const std::string& font) { style_.font = font; }
    const std::string& Font() const { return style_.font; }

private:
    struct Box {
        Node* root = nullptr;  // child of the overlay
        Menu* menu = nullptr;
        Node* veil = nullptr;  // children of the root
        Node* panel = nullptr;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        Answer answer;
        bool isMessage;
    };
    void Open(Box box);
    void Answered(Node* root, int button);

    std::vector<Box> open_;
    DialogStyle style_;
};

}  // namespace eng
