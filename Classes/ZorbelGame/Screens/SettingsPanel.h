// SettingsPanel: the player's settings, reachable during play: sound and music on or
// off, reduced motion (the board stays still: no floating, no glides or turns drawn),
// the high-contrast gem set, and, where the screen offers it, the first level's guide
// again. Each row is a wide button that says its setting and whether it is on (teal) or
// off (slate); a press flips it at once and keeps it (CurrentGameState), and the panel
// tells its screen. A close button, Escape, or the screen closing it ends it.
// The keyboard: Up and Down (or W and S) move a white frame from row to row, Return or
// Space presses the framed row, Escape closes.
// A plain node over a dimmed screen: it hears no touches itself, only its buttons do;
// the screen that opens it keeps its own buttons and board from touches meanwhile.
// Trace: "setting" with the setting's name ("sound", "music", "reduced_motion",
// "high_contrast") and its new value, and "setting" "guide" when the guide is asked for.
// Depends on Button, ScreenParts, CurrentGameState, SoundManager, QFunction,
// CCCallLambda, the engine's labels, sliced sprites, keys and trace.
#pragma once

#include <string>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/keys.h"
#include "eng/label.h"
#include "eng/node.h"
#include "eng/sprite.h"

class SettingsPanel : public eng::Node, public ig_interface::IBtnDelegate {
public:
    enum ButtonTag {
        kSoundTag = 3001,
        kMusicTag = 3002,
        kReducedMotionTag = 3003,
        kHighContrastTag = 3004,
        kGuideTag = 3005,
        kCloseTag = 3006,
    };
    enum class Change { Sound, Music, ReducedMotion, HighContrast, Guide };

    // A built panel, handed to the frame-end release: the screen adds it as a child.
    // With `offerGuide` it has a row that asks for the first level's guide.
    static SettingsPanel* Create(bool offerGuide);

    // Told after a setting changed (and was kept), or the guide was asked for.
    void SetChangeCallback(QFunction<void(Change)> callback) { changed_ = callback; }
    // Called 0.01 s after the panel is closed; the screen removes it there.
    void SetCloseCallback(QFunction<void()> callback) { closed_ = callback; }
    // The keyboard's keys; true when the panel took the key.
    bool PressKey(const eng::KeyPress& press);
    // Closes as the close button does.
    void Close();

    // For tests: the row with `tag` and what it says, and the framed row.
    ig_interface::Button* Row(int tag) const;
    std::string RowText(int tag) const;
    int FocusedTag() const;

    void onTouch(ig_interface::Button* button, const ig_interface::TouchEvent& event) override;
    void onClickAction(ig_interface::Button* button) override;

private:
    explicit SettingsPanel(bool offerGuide) : offerGuide_(offerGuide) {}
    void Build();
    // Shows each row's words and colour for the settings as they are.
    void Refresh();
    void Press(int tag);
    void Focus(int index);

    bool offerGuide_;
    QFunction<void(Change)> changed_;
    QFunction<void()> closed_;
    struct RowParts {
        int tag;
        ig_interface::Button* button;
        eng::TextLabel* label;
        eng::Sprite* on;   // the teal face, shown while the setting is on
        eng::Sprite* off;  // the slate face
    };
    std::vector<RowParts> rows_;
    eng::Node* focusRing_ = nullptr;
    int focus_ = -1;  // index into rows_ and then the close button (rows_.size()); -1: none
    bool closing_ = false;
};
