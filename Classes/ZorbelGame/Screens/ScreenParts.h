// ScreenParts: the pieces several screens build the same way, so that they look and
// behave alike: the slowly drifting background picture, a screen button made to the
// usual recipe, a centred bitmap-font label, a row of stars, the engine's plain message
// box, the three ways of telling others about the game (Facebook, Twitter, e-mail)
// with their texts, and the main thread as the background solver reaches it.
// Depends on Button, CCTileScroller, IconsHolder, SpriteHelper, InputHelper,
// StringHelper, Par (the number of stars), BackgroundSolver, the bridges (sk::Helper,
// sk::SWProfile), the game configuration (gamemetadata) and the engine's runtime.
#pragma once

#include <functional>

#include <string>
#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/CCTileScroller.h"
#include "eng/label.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "puzzle/BackgroundSolver.h"

namespace ScreenParts {

// The press scale of every screen button.
constexpr float kButtonDownScale = 0.95f;
// The scale the screens' layouts start from before their own factors.
constexpr float kBaseButtonScale = 0.85333335f;
// The icon buttons' scale (sound, music, sharing).
constexpr float kIconButtonScale = 0.61333334f;
// The font of every player-facing caption.
constexpr const char* kCaptionFont = "fonts/font_huggable.fnt";
// Each screen's background drifts left at this many points a second.
constexpr float kBackgroundSpeed = -10.0f;

// "textures/bg.png" centred on the virtual screen, scaled to its height, drifting; added
// to `parent` at drawing order -1. Null (after the sprite's own log line) when the
// picture is missing.
CCTileScroller* AddScrollingBackground(eng::Node* parent);
// After the virtual screen took another size: `old` (may be null) removed from `parent`
// and a background made for the new size in its place.
CCTileScroller* ReplaceScrollingBackground(eng::Node* parent, CCTileScroller* old);
// Every button among the direct children of `parent` moved to where `place` says the
// button of its tag stands now.
void PlaceButtons(eng::Node* parent, const std::function<eng::Vec2(int tag)>& place);
// Every direct child of `parent` moved sideways by half of what the virtual screen
// gained in width (`oldWidth` to now), and the veils the size of the old screen
// stretched to the new one: for a panel laid out about the screen's middle.
void Recentre(eng::Node* parent, float oldWidth);

// `button` added to `parent`, pressed to 0.95, at `scale`, `position` and `tag`.
ig_interface::Button* AddButton(eng::Node* parent, ig_interface::Button* button, eng::Vec2 position,
                                float scale, int tag);
// The same for an image button.
ig_interface::Button* AddTextureButton(eng::Node* parent, ig_interface::IBtnDelegate* delegate,
                                       const std::string& image, eng::Vec2 position, float scale, int tag);
// The same from an icon cell of the GUI sheet (IconsHolder).
ig_interface::Button* AddIconButton(eng::Node* parent, ig_interface::IBtnDelegate* delegate, int iconCell,
                                    eng::Vec2 position, float scale, int tag);

// The wide buttons' scale, beside kBaseButtonScale.
constexpr float kWideButtonScale = 0.71f;
// A wide button: the picture `image` with `text` over it in the caption font, at the
// wide buttons' scale; `label`, if not null, receives the caption to change later.
ig_interface::Button* AddWideButton(eng::Node* parent, ig_interface::IBtnDelegate* delegate,
                                    const char* image, const std::string& text, eng::Vec2 position, int tag,
                                    eng::TextLabel** label = nullptr);

// A label anchored at its centre, added to `parent` at drawing order `z`.
eng::TextLabel* AddLabel(eng::Node* parent, const std::string& text, eng::Vec2 position, float scale,
                         eng::TextAlign align = eng::TextAlign::Center, int z = 0);

// A row of three stars centred on `centre`, `gap` apart, the first `earned` gold and the
// others dark, each `size` points across (the middle one a fifth larger), added to
// `parent` at drawing order `z`. None for `earned` 0 (nothing judged). The sprites
// from left to right.
std::vector<eng::Sprite*> AddStars(eng::Node* parent, int earned, eng::Vec2 centre, float gap, float size,
                                   int z);

// The engine's plain message box.
void ShowMessage(const std::string& text, const std::string& title);
// Message boxes and dialogs (the engine's, the host's) in the game's look: the caption
// font, the level-complete panel, the teal pill buttons. Once, at start-up.
void StyleDialogs();

// "I discovered an awesome game called <title> today. You can download it right now."
std::string SharingMessage();
// "Check out <title>!"
std::string EmailSubject();
// The HTML body with a link on the title to the store page.
std::string EmailBody();

void ShareOnFacebook();
// The posting result is shown in a message box.
void ShareOnTwitter();
// Without an e-mail account: the message box "Please setup your email account." /
// "Error."; otherwise the host's composer with the subject and body above.
void ShareByEmail();

// Carries out the player's settings of CurrentGameState that are not sound: reduced
// motion (BoardMotion) and the high-contrast gem set (TextureHelper). At start-up and
// after each change.
void ApplySettings();

// The engine's task queue, which runs a solver's answer at the start of the next frame,
// and its count of background work, which a scripted run waits for.
BackgroundSolver::MainThread SolverMainThread();
// For tests that look at a screen while its search or job is under way: while held, an
// answer waits however soon the worker gives it; ReleaseSolverAnswers hands the waiting
// ones, in order, to the next frame's tasks. Main thread only, as the tests are.
void HoldSolverAnswers(bool hold);
void ReleaseSolverAnswers();

}  // namespace ScreenParts
