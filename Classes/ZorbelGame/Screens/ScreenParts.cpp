/*
 * Supplies the pieces that screens share: background, buttons, labels, stars, dialogs, sharing,
 * and the route by which solver answers reach the engine's thread. The Add functions attach what
 * they build to the given parent and return a plain pointer to it, and the button makers all
 * finish in AddButton. PlaceButtons and Recentre work on children that already exist, after the
 * window has changed size. The only state kept here is the list of held solver answers, which
 * worker threads share under a mutex.
 */
#include "ZorbelGame/Screens/ScreenParts.h"

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "Bridges/GameMetadata.h"
#include "Bridges/Helper.h"
#include "Bridges/SWProfile.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/CorePlatform/StringHelper.h"
#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "eng/layer.h"
#include "eng/runtime.h"
#include "puzzle/Par.h"

namespace ScreenParts {

// Fits the image to the window's height and lets the width follow: an image 1024 high in a window
// 768 high gets scale 0.75. Returns null when the image or the scroller cannot be made, so the
// caller must cope with having no background.
CCTileScroller* AddScrollingBackground(eng::Node* parent) {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    eng::Sprite* sprite = SpriteHelper::CreateSpriteWithTextureName(nullptr, 0, "textures/bg.png");
    if (!sprite) return nullptr;
    sprite->SetPosition(window.width / 2, window.height / 2);
    float contentHeight = sprite->ContentSize().height;
    if (contentHeight > 0.0f) sprite->SetScale(window.height / contentHeight);
    CCTileScroller* scroller = CCTileScroller::Create(sprite, kBackgroundSpeed);
    if (scroller) parent->AddChild(scroller, -1);
    return scroller;
}

CCTileScroller* ReplaceScrollingBackground(eng::Node* parent, CCTileScroller* old) {
    // The old scroller goes first, so two backgrounds never overlap; the caller must drop its
    // pointer to it and keep the returned one, which may be null.
    if (old) old->RemoveFromParent(true);
    return AddScrollingBackground(parent);
}

// Asks `place` for a position by tag, so buttons that share a tag land on the same spot. Only
// direct children are visited; a button inside another node stays where it was.
void PlaceButtons(eng::Node* parent, const std::function<eng::Vec2(int tag)>& place) {
    for (eng::Node* child : parent->Children())
        if (auto* button = dynamic_cast<ig_interface::Button*>(child))
            button->SetPosition(place(button->Tag()));
}

// Keeps a centred layout centred by moving it half the change in width: from 1000 to 1200 the
// shift is 100, and a child at 500 goes to 600. `oldWidth` must be the width the children are laid
// out for now; a second call with the same value would shift them again. Heights stay as they are.
void Recentre(eng::Node* parent, float oldWidth) {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const float shift = (window.width - oldWidth) * 0.5f;
    for (eng::Node* child : parent->Children()) {
        // A colour layer exactly as wide as the old window counts as a full-screen cover: it is
        // stretched to the new size, since shifting it would leave an edge bare.
        if (dynamic_cast<eng::SolidLayer*>(child) && child->ContentSize().width == oldWidth) {
            child->SetContentSize(window);
            continue;
        }
        child->SetPosition(child->Position().x + shift, child->Position().y);
    }
}

ig_interface::Button* AddButton(eng::Node* parent, ig_interface::Button* button, eng::Vec2 position,
                                float scale, int tag) {
    parent->AddChild(button);
    button->SetButtonDownScale(kButtonDownScale);
    button->SetScale(scale);
    button->SetPosition(position);
    button->SetTag(tag);
    return button;
}

ig_interface::Button* AddTextureButton(eng::Node* parent, ig_interface::IBtnDelegate* delegate,
                                       const std::string& image, eng::Vec2 position, float scale, int tag) {
    return AddButton(parent, ig_interface::Button::MakeButtonWithTextures(image, "", delegate, ""), position,
                     scale, tag);
}

ig_interface::Button* AddIconButton(eng::Node* parent, ig_interface::IBtnDelegate* delegate, int iconCell,
                                    eng::Vec2 position, float scale, int tag) {
    // The cell number is cast without a range check, and the frames must be loaded by then;
    // StartServices runs IconsHolder's Init before the first screen is made.
    eng::Frame* frame = IconsHolder::Inst()->GetFrame(static_cast<IconType::Type>(iconCell));
    return AddButton(parent, ig_interface::Button::MakeButtonWithSpriteFrames(frame, nullptr, delegate, ""),
                     position, scale, tag);
}

eng::TextLabel* AddLabel(eng::Node* parent, const std::string& text, eng::Vec2 position, float scale,
                         eng::TextAlign align, int z) {
    eng::TextLabel* label = eng::TextLabel::Create(text, kCaptionFont, align);
    label->SetAnchor(eng::Vec2(0.5f, 0.5f));
    label->SetPosition(position);
    label->SetScale(scale);
    parent->AddChild(label, z);
    return label;
}

std::vector<eng::Sprite*> AddStars(eng::Node* parent, int earned, eng::Vec2 centre, float gap, float size,
                                   int z) {
    std::vector<eng::Sprite*> stars;
    // No stars earned gives an empty list, not a row of empty stars.
    if (earned <= 0) return stars;
    for (int i = 0; i < kMaxStars; ++i) {
        const char* image = i < earned ? "textures/gui/star.png" : "textures/gui/star_empty.png";
        eng::Sprite* star = SpriteHelper::CreateSpriteWithTextureName(parent, z, image);
        if (!star) continue;  // the helper has said which file is missing
        // The star at index 1 sits on the centre and is a fifth larger: with size 50 it is 60
        // across, so an image 120 wide gets scale 0.5. With gap 70 its neighbours stand 70 to
        // either side.
        const float across = i == 1 ? size * 1.2f : size;
        star->SetPosition(centre.x + gap * static_cast<float>(i - 1), centre.y);
        if (star->ContentSize().width > 0.0f) star->SetScale(across / star->ContentSize().width);
        stars.push_back(star);
    }
    return stars;
}

void ShowMessage(const std::string& text, const std::string& title) {
    eng::Runtime::Inst().GetDialogs().ShowMessage(text, title);
}

void StyleDialogs() {
    eng::DialogStyle style;
    style.font = kCaptionFont;
    style.titleScale = 0.75f;
    style.messageScale = 0.6f;
    style.buttonTextScale = 0.6f;
    // The corners the asset generator leaves unstretched in the two images
    // (kDialogPanelCorner and kDialogButtonCorner there).
    style.panelImage = "textures/gui/dialog_panel.png";
    style.panelCorner = 40.0f;
    style.buttonImage = "textures/gui/dialog_button.png";
    style.buttonCorner = 40.0f;
    style.buttonHeight = 64.0f;
    // Without the images the colours stand in, opaque, in the same hues.
    style.panelColor = eng::Color4{58, 63, 143, 255};
    style.buttonColor = eng::Color4{35, 169, 149, 255};
    eng::Runtime::Inst().GetDialogs().SetStyle(style);
}

// Used for both networks, which get the store link as a separate argument; EmailBody has to carry
// the link in its own text.
std::string SharingMessage() {
    return StringHelper::format(
        "I discovered an awesome game called %s today. You can download it right now.",
        gamemetadata::kGameTitle);
}

std::string EmailSubject() {
    return std::string("Check out ") + gamemetadata::kGameTitle + "!";
}

std::string EmailBody() {
    return StringHelper::format(
        "I discovered an awesome game called <a href=\"%s\">%s</a> today. You can download it right now.",
        gamemetadata::kStorePageLink, gamemetadata::kGameTitle);
}

void ShareOnFacebook() {
    sk::SWProfile::shared()->postFacebook(SharingMessage(), gamemetadata::kStorePageLink,
                                          gamemetadata::kIconImageLink);
}

void ShareOnTwitter() {
    sk::SWProfile::shared()->postTwitter(SharingMessage(), gamemetadata::kStorePageLink, true);
}

void ShareByEmail() {
    std::shared_ptr<sk::Helper> helper = sk::Helper::shared();
    if (!helper->canSendEmail()) {
        ShowMessage("Please setup your email account.", "Error.");
        return;
    }
    sk::Helper::EmailInfo info;
    info.subject = EmailSubject();
    info.body = EmailBody();
    helper->presentEmailComposer(info);
}

ig_interface::Button* AddWideButton(eng::Node* parent, ig_interface::IBtnDelegate* delegate,
                                    const char* image, const std::string& text, eng::Vec2 position, int tag,
                                    eng::TextLabel** label) {
    // A centred picture with a caption over it, as one face.
    eng::Node* face = eng::Node::Create();
    eng::Sprite* picture = SpriteHelper::CreateSpriteWithTextureName(face, 0, image);
    // Without the picture the face has size zero, but the caption and the button are still made,
    // so the action stays reachable by its text.
    eng::Size size = picture ? picture->ContentSize() : eng::Size();
    face->SetContentSize(size);
    if (picture) picture->SetPosition(size.width / 2, size.height / 2);
    eng::TextLabel* caption = AddLabel(face, text, {size.width / 2, size.height / 2 - 5.0f}, 0.9f);
    if (label) *label = caption;
    return AddButton(parent, ig_interface::Button::MakeButtonWithNodes(face, nullptr, delegate, ""), position,
                     kBaseButtonScale * kWideButtonScale, tag);
}

// Copies the settings as they are at this moment, so CurrentGameState must be loaded first;
// nothing here follows a later change.
void ApplySettings() {
    const CurrentGameState* state = CurrentGameState::Inst();
    BoardMotion::SetReduced(state->IsReducedMotion());
    TextureHelper::Inst()->SetHighContrast(state->IsHighContrast());
}

namespace {

// The answers a test holds back (HoldSolverAnswers). The workers post from their threads.
struct HeldAnswers {
    // Guards both fields below.
    std::mutex mutex;
    bool holding = false;
    std::vector<std::function<void()>> tasks;
};
HeldAnswers& Held() {
    // Made on first use; the language makes that initialization thread-safe, which matters because
    // a worker may be the first to get here.
    static HeldAnswers held;
    return held;
}

}  // namespace

BackgroundSolver::MainThread SolverMainThread() {
    BackgroundSolver::MainThread mainThread;
    mainThread.post = [](std::function<void()> task) {
        {
            HeldAnswers& held = Held();
            // Testing the flag and storing the task under one lock means no answer is left behind:
            // it is either in the list before a release empties it or sees the flag cleared and
            // goes straight on. The lock ends before the engine's Post is called.
            std::lock_guard<std::mutex> lock(held.mutex);
            if (held.holding) {
                held.tasks.push_back(std::move(task));
                return;
            }
        }
        eng::Runtime::Inst().Post(std::move(task));
    };
    mainThread.workBegins = [] { eng::Runtime::Inst().BeginBackgroundWork(); };
    mainThread.workEnds = [] { eng::Runtime::Inst().EndBackgroundWork(); };
    return mainThread;
}

void HoldSolverAnswers(bool hold) {
    {
        std::lock_guard<std::mutex> lock(Held().mutex);
        Held().holding = hold;
    }
    // Runs after the block above has given up the lock, because ReleaseSolverAnswers takes the
    // same mutex, which is not recursive.
    if (!hold) ReleaseSolverAnswers();
}

// Posts the held answers in the order they came and leaves the flag alone: called while holding
// with three answers stored, it lets those three through and a fourth is held again. Swapping the
// list out keeps the lock short and the posting outside it.
void ReleaseSolverAnswers() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(Held().mutex);
        tasks.swap(Held().tasks);
    }
    for (auto& task : tasks) eng::Runtime::Inst().Post(std::move(task));
}

}  // namespace ScreenParts
