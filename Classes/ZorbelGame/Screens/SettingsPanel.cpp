/*
 * Builds a column of setting buttons over a dimmed screen and carries out their presses. Build
 * makes one row for each entry of the row table, and both a click and the keyboard end in Press.
 * Press changes CurrentGameState, then traces, applies the settings, redraws the rows with Refresh
 * and tells the listener. No row keeps a copy of its setting: Refresh reads the state again
 * through IsOn, so the words and faces follow what was stored. Closing is delayed a moment,
 * because the listener may destroy the panel in the callback.
 */
#include "ZorbelGame/Screens/SettingsPanel.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "Utility/SoundManager.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "eng/layer.h"
#include "eng/trace.h"

namespace {

constexpr float kRowStep = 82.0f;
constexpr float kRowScale = 0.72f;
constexpr float kLabelScale = 0.6f;
constexpr float kPanelWidth = 600.0f;
constexpr float kTitleRoom = 110.0f;
constexpr float kBottomRoom = 40.0f;
constexpr float kPanelCorner = 40.0f;
constexpr float kCloseScale = 0.6f;
constexpr float kFocusMargin = 14.0f;
constexpr float kFocusCorner = 32.0f;
constexpr eng::Color4 kVeil{8, 10, 26, 170};

struct RowSpec {
    int tag;
    const char* name;  // in the words and the trace
    const char* trace;
};
// The order here is the order on screen, from top to bottom. A new row also needs a case in Press,
// whose default ignores unknown tags, and one in IsOn, whose default reports the row as on.
const RowSpec kRows[] = {
    {SettingsPanel::kSoundTag, "SOUND", "sound"},
    {SettingsPanel::kMusicTag, "MUSIC", "music"},
    {SettingsPanel::kReducedMotionTag, "REDUCED MOTION", "reduced_motion"},
    {SettingsPanel::kHighContrastTag, "HIGH CONTRAST", "high_contrast"},
    {SettingsPanel::kGuideTag, "SHOW THE GUIDE", "guide"},
};

// The default answer true gives the guide's row the teal face; Refresh adds no ON or OFF to its
// words.
bool IsOn(int tag) {
    const CurrentGameState* state = CurrentGameState::Inst();
    switch (tag) {
        case SettingsPanel::kSoundTag:
            return state->IsSoundOn();
        case SettingsPanel::kMusicTag:
            return state->IsMusicOn();
        case SettingsPanel::kReducedMotionTag:
            return state->IsReducedMotion();
        case SettingsPanel::kHighContrastTag:
            return state->IsHighContrast();
        default:
            return true;  // the guide's row is always ready
    }
}

}  // namespace

SettingsPanel* SettingsPanel::Create(bool offerGuide) {
    auto* panel = new SettingsPanel(offerGuide);
    panel->ReleaseAtFrameEnd();
    panel->Build();
    return panel;
}

void SettingsPanel::Build() {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float w = window.width;
    const float h = window.height;
    // Drawing orders keep the layers apart: the veil at -2, the panel picture at -1, the labels
    // and buttons at 0 and the focus ring at 5.
    AddChild(eng::SolidLayer::Create(kVeil, window), -2);

    std::vector<RowSpec> specs;
    for (const RowSpec& spec : kRows)
        if (spec.tag != kGuideTag || offerGuide_) specs.push_back(spec);
    // The panel grows with its rows: five rows give 110 + 5 * 82 + 40 = 560 points, and four,
    // without the guide, give 478.
    const float height = kTitleRoom + kRowStep * static_cast<float>(specs.size()) + kBottomRoom;
    const eng::Vec2 centre(w * 0.5f, h * 0.5f);
    if (eng::SlicedSprite* panel = eng::SlicedSprite::Create("textures/gui/dialog_panel.png", kPanelCorner)) {
        panel->SetContentSize(eng::Size(kPanelWidth, height));
        panel->SetAnchor(eng::Vec2(0.5f, 0.5f));
        panel->SetPosition(centre);
        AddChild(panel, -1);
    }
    const float top = centre.y + height * 0.5f;
    ScreenParts::AddLabel(this, "SETTINGS", {centre.x, top - kTitleRoom * 0.5f}, 0.75f);
    ScreenParts::AddTextureButton(this, this, "textures/gui/close.png",
                                  {centre.x + kPanelWidth * 0.5f - 40.0f, top - 40.0f}, kCloseScale,
                                  kCloseTag);

    rows_.clear();
    for (size_t i = 0; i < specs.size(); ++i) {
        eng::Node* face = eng::Node::Create();
        eng::Sprite* on = SpriteHelper::CreateSpriteWithTextureName(face, 0, "textures/gui/setting_on.png");
        eng::Sprite* off = SpriteHelper::CreateSpriteWithTextureName(face, 0, "textures/gui/setting_off.png");
        // The teal picture sets the size of the whole face, for the slate one and the label too.
        // Without it the size is zero, and the label and the slate picture sit about the face's
        // origin.
        const eng::Size size = on ? on->ContentSize() : eng::Size();
        face->SetContentSize(size);
        for (eng::Sprite* picture : {on, off})
            if (picture) picture->SetPosition(size.width / 2, size.height / 2);
        eng::TextLabel* label = ScreenParts::AddLabel(face, "", {size.width / 2, size.height / 2 - 4.0f},
                                                      kLabelScale, eng::TextAlign::Center, 1);
        // The half step puts a row in the middle of its 82-point slot: row 0 lies 151 points below
        // the panel's top and row 4 lies 479 below, which leaves the 40 points of bottom room
        // under the last slot.
        const float y = top - kTitleRoom - kRowStep * (static_cast<float>(i) + 0.5f);
        ig_interface::Button* button =
            ScreenParts::AddButton(this, ig_interface::Button::MakeButtonWithNodes(face, nullptr, this, ""),
                                   {centre.x, y}, kRowScale, specs[i].tag);
        rows_.push_back({specs[i].tag, button, label, on, off});
    }
    // The ring stays hidden until Focus places it. If its picture is missing, focusRing_ stays
    // null and the keyboard still moves focus_, only without a frame.
    if (eng::SlicedSprite* ring = eng::SlicedSprite::Create("textures/gui/focus_ring.png", kFocusCorner)) {
        ring->SetAnchor(eng::Vec2(0.5f, 0.5f));
        ring->SetVisible(false);
        AddChild(ring, 5);
        focusRing_ = ring;
    }
    Refresh();
}

void SettingsPanel::Refresh() {
    for (RowParts& row : rows_) {
        // The search cannot fail, since rows_ is filled from this same table; that is why the
        // result is used without a check against the end.
        const RowSpec* spec = std::find_if(std::begin(kRows), std::end(kRows),
                                           [&](const RowSpec& s) { return s.tag == row.tag; });
        const bool on = IsOn(row.tag);
        std::string words = spec->name;
        if (row.tag != kGuideTag) words += on ? ": ON" : ": OFF";
        if (row.label) row.label->SetText(words);
        if (row.on) row.on->SetVisible(on);
        if (row.off) row.off->SetVisible(!on);
    }
}

ig_interface::Button* SettingsPanel::Row(int tag) const {
    for (const RowParts& row : rows_)
        if (row.tag == tag) return row.button;
    // The close button is not in rows_, so it is looked for among the children. Focus relies on
    // this to frame it.
    for (eng::Node* child : Children()) {
        auto* button = dynamic_cast<ig_interface::Button*>(child);
        if (button && button->Tag() == tag) return button;
    }
    return nullptr;
}

std::string SettingsPanel::RowText(int tag) const {
    for (const RowParts& row : rows_)
        if (row.tag == tag && row.label) return row.label->Text();
    return "";
}

// Turns the focus index into a tag: 0 when nothing is framed, which no button here uses, and the
// close button for the index just past the rows.
int SettingsPanel::FocusedTag() const {
    if (focus_ < 0) return 0;
    if (focus_ < static_cast<int>(rows_.size())) return rows_[static_cast<size_t>(focus_)].tag;
    return kCloseTag;
}

void SettingsPanel::Focus(int index) {
    const int count = static_cast<int>(rows_.size()) + 1;  // the rows, then the close button
    // The second modulo brings negative indices back into range, so the focus wraps both ways.
    // With five rows the count is 6: index -1 becomes 5, the close button, and index 6 becomes 0.
    focus_ = ((index % count) + count) % count;
    ig_interface::Button* button = Row(FocusedTag());
    if (!focusRing_ || !button) return;
    // The ring is resized rather than scaled, so the button's own scale has to be multiplied in. A
    // button 500 points wide at scale 0.72 gets a ring of 360 + 28 = 388.
    const float scale = button->GetNormalScale();
    focusRing_->SetContentSize(eng::Size(button->GetWidth() * scale + 2 * kFocusMargin,
                                         button->GetHeight() * scale + 2 * kFocusMargin));
    focusRing_->SetPosition(button->Position());
    focusRing_->SetVisible(true);
}

bool SettingsPanel::PressKey(const eng::KeyPress& press) {
    if (press.ctrl || closing_) return false;
    switch (press.key) {
        case eng::Key::Escape:
            Close();
            return true;
        case eng::Key::Up:
        case eng::Key::W:
            // With nothing framed yet, Up starts at the close button, the last stop; Down starts
            // at the first row, because -1 + 1 is 0.
            Focus(focus_ < 0 ? static_cast<int>(rows_.size()) : focus_ - 1);
            return true;
        case eng::Key::Down:
        case eng::Key::S:
            Focus(focus_ + 1);
            return true;
        case eng::Key::Return:
        case eng::Key::Space:
            // The first Return or Space only brings up the frame on row 0, so that no setting
            // flips before the player sees which one is meant.
            if (focus_ < 0) {
                Focus(0);
                return true;
            }
            // A key press does not pass through onTouch, where the click sound of a touched button
            // is played.
            SoundManager::Inst()->PlayButtonClick();
            Press(FocusedTag());
            return true;
        default:
            return false;
    }
}

void SettingsPanel::Close() {
    if (closing_) return;
    closing_ = true;
    // The wait lets the click or key handler that led here finish before the listener removes the
    // panel. closing_ is already set by then, so a second request starts no second callback.
    RunAction(CCCallLambda::Create(0.01f, [this] {
        if (closed_) closed_();
    }));
}

void SettingsPanel::onTouch(ig_interface::Button*, const ig_interface::TouchEvent& event) {
    if (event.type == ig_interface::TouchEvent::kBegan) SoundManager::Inst()->PlayButtonClick();
}

void SettingsPanel::onClickAction(ig_interface::Button* button) {
    Press(button->Tag());
}

void SettingsPanel::Press(int tag) {
    CurrentGameState* state = CurrentGameState::Inst();
    const RowSpec* spec =
        std::find_if(std::begin(kRows), std::end(kRows), [&](const RowSpec& s) { return s.tag == tag; });
    Change change = Change::Sound;
    // Stays true for sound and music, whose setters are not asked. When one of the other two
    // setters reports false, Press leaves before the trace, the redraw and the callback.
    bool kept = true;
    switch (tag) {
        case kCloseTag:
            Close();
            return;
        case kSoundTag:
            state->SetIsSoundOn(!state->IsSoundOn());
            break;
        case kMusicTag:
            change = Change::Music;
            state->SetIsMusicOn(!state->IsMusicOn());
            if (state->IsMusicOn()) {
                SoundManager::Inst()->PlayBgMusic();
            } else {
                SoundManager::Inst()->StopBgMusic();
            }
            break;
        case kReducedMotionTag:
            change = Change::ReducedMotion;
            kept = state->SetReducedMotion(!state->IsReducedMotion());
            break;
        case kHighContrastTag:
            change = Change::HighContrast;
            kept = state->SetHighContrast(!state->IsHighContrast());
            break;
        case kGuideTag:
            change = Change::Guide;
            break;
        default:
            return;
    }
    if (!kept) return;
    if (spec == std::end(kRows)) return;
    if (tag == kGuideTag) {
        eng::Trace::Emit("setting", {{"name", spec->trace}});
    } else {
        eng::Trace::Emit("setting", {{"name", spec->trace}, {"on", IsOn(tag)}});
    }
    // The settings take effect before the listener hears of them: after a change of contrast it
    // reloads the gem pictures, which must already come from the new set.
    ScreenParts::ApplySettings();
    Refresh();
    if (changed_) changed_(change);
}
