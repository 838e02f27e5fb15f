/*
 * Runs an image button from touch to click. Touch lists pass a hit test and a finger check into
 * setState, which swaps the images, starts a scale animation on the effect runner and writes the
 * trace. The click is delivered there, or from OnEffectFinish when the click animation ends. The
 * static active button is the lock that lets one button at a time be grabbed, so a path that
 * leaves the held states must clear it. A static list of the existing buttons serves the calls
 * that act on many at once.
 */
#include "CommonClasses/Ferrox/Button.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/SpriteHelper.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "CommonClasses/Ferrox/effects/NodeEffectButtonScale.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/trace.h"

namespace ig_interface {

int32_t Button::ms_lastButtonId = 0;
Button* Button::ms_activeButton = nullptr;
std::vector<Button*>& Button::ms_existingButtons = *new std::vector<Button*>();

namespace {

const char* const kLabelFont = "fonts/font.fnt";
const eng::Color3 kEnabledLabelColor{255, 255, 255};
const eng::Color3 kDisabledLabelColor{128, 128, 128};

}  // namespace

// --- creation ---

Button::Button() : id_(++ms_lastButtonId) {
    listener_ = new eng::TouchListener;  // the button keeps the creation reference
    // The handlers hold a bare pointer to the button, so the listener has to leave the dispatcher
    // before the button dies; the destructor sees to that.
    listener_->began = [this](const eng::TouchList& touches) { OnTouchesBegan(touches); };
    listener_->moved = [this](const eng::TouchList& touches) { OnTouchesMoved(touches); };
    listener_->ended = [this](const eng::TouchList& touches) { OnTouchesEnded(touches); };
    listener_->cancelled = [this](const eng::TouchList& touches) { OnTouchesCancelled(touches); };
}

Button* Button::MakeButtonWithTextures(const std::string& normalTexture, const std::string& pressedTexture,
                                       IBtnDelegate* delegate, const std::string& text) {
    // Made without a parent, since InitWithNodes adopts the images. A failed load arrives there as
    // null: an empty node stands in for the normal image, and a missing pressed one is left out.
    eng::Node* normal = SpriteHelper::CreateSpriteWithTextureName(nullptr, 0, normalTexture);
    eng::Node* pressed = pressedTexture.empty()
                             ? nullptr
                             : SpriteHelper::CreateSpriteWithTextureName(nullptr, 0, pressedTexture);
    return MakeButtonWithNodes(normal, pressed, delegate, text);
}

Button* Button::MakeButtonWithSpriteFrames(eng::Frame* normalFrame, eng::Frame* pressedFrame,
                                           IBtnDelegate* delegate, const std::string& text) {
    eng::Node* normal = normalFrame ? eng::Sprite::Create(normalFrame) : nullptr;
    eng::Node* pressed = pressedFrame ? eng::Sprite::Create(pressedFrame) : nullptr;
    return MakeButtonWithNodes(normal, pressed, delegate, text);
}

Button* Button::MakeButtonWithNodes(eng::Node* normalNode, eng::Node* pressedNode, IBtnDelegate* delegate,
                                    const std::string& text) {
    auto* button = new Button;
    button->ReleaseAtFrameEnd();
    button->InitWithNodes(normalNode, pressedNode, delegate, text);
    return button;
}

void Button::InitWithNodes(eng::Node* normalImage, eng::Node* pressedImage, IBtnDelegate* delegate,
                           const std::string& text) {
    if (!normalImage) {
        // A missing image was reported where it was loaded; an empty node keeps every
        // path of the button alike, with nothing to see and no area to hit.
        normalImage = eng::Node::Create();
    }
    normalImage_ = normalImage;
    AddChild(normalImage_, 0);
    normalImage_->SetAnchor(eng::Vec2(0.5f, 0.5f));
    // One node given for both images counts as no pressed image: it cannot be added twice, and
    // hiding it would hide the normal image too.
    if (pressedImage && pressedImage != normalImage) {
        pressedImage_ = pressedImage;
        AddChild(pressedImage_, 0);
        pressedImage_->SetAnchor(eng::Vec2(0.5f, 0.5f));
        pressedImage_->SetVisible(false);
    }
    if (delegate) {
        delegate_ = delegate;
        hasDelegate_ = true;
    }
    registerWithTouchDispatcher();

    eng::Size imageSize = normalImage_->BoundingBox().size;
    width_ = imageSize.width;
    height_ = imageSize.height;
    // The images sit at the centre of the button and the button's anchor is its centre,
    // so the button's position is the images' centre and presses shrink around it.
    SetContentSize(eng::Size(width_ + 2.0f, height_ + 2.0f));
    SetAnchor(eng::Vec2(0.5f, 0.5f));
    // A 100 by 40 image gives a content size of 102 by 42 and a centre of (51, 21). The default
    // hit test works from the bare 100 by 40, measured once here.
    eng::Vec2 centre((width_ + 2.0f) * 0.5f, (height_ + 2.0f) * 0.5f);
    normalImage_->SetPosition(centre);
    if (pressedImage_) pressedImage_->SetPosition(centre);

    // The labels copy their position from the normal image, so they come after it is placed.
    text_ = text;
    UpdateLabels();
    ms_existingButtons.push_back(this);
    state_ = BUTTON_STATE_RELEASED;
}

Button::~Button() {
    // The effects work on this node and report to it, so they go before it does.
    CEffectManager::Inst()->RemoveEffectsWithParent(this, false);
    currentScaleEffect_ = nullptr;
    if (ms_activeButton == this) ms_activeButton = nullptr;
    // The last entry fills the gap, so the list does not stay in order of creation. Since
    // destroying a button changes the list, a loop that may destroy one must walk a copy.
    auto at = std::find(ms_existingButtons.begin(), ms_existingButtons.end(), this);
    if (at != ms_existingButtons.end()) {
        *at = ms_existingButtons.back();
        ms_existingButtons.pop_back();
    }
    eng::Runtime::Inst().Touches().Remove(listener_);
    listener_->Release();
}

// --- settings ---

void Button::SetScale(float scale) {
    eng::Node::SetScale(scale, scale);
    normalScale_ = scale;
}

void Button::SetEasingType(MorvickGames::EasingCurveType type, float parameter) {
    // Read when the next scale animation is made; one already running keeps the curve it was
    // given.
    easingType_ = type;
    easingParameter_ = parameter;
}

void Button::setEnabled(bool enabled, bool recolorLabels) {
    // Disabling does not let go of a held button here. Its next move or lift fails the hit test
    // and releases it without a click, unless bounds are ignored while held.
    enabled_ = enabled;
    if (!recolorLabels) return;
    eng::Color3 color = enabled ? kEnabledLabelColor : kDisabledLabelColor;
    if (normalLabel_) normalLabel_->SetColor(color);
    if (pressedLabel_) pressedLabel_->SetColor(color);
}

void Button::setText(const std::string& text) {
    text_ = text;
    UpdateLabels();
}

void Button::setOpactity(unsigned char opacity) {
    // The normal image needs no null check after InitWithNodes. The labels are children of the
    // button, not of the images, and are not touched here.
    normalImage_->SetOpacity(opacity);
    if (pressedImage_) pressedImage_->SetOpacity(opacity);
}

void Button::UpdateLabels() {
    if (text_.empty()) {
        // The loop takes the addresses of the two fields so that it can clear the fields
        // themselves; a later text then makes new labels.
        for (eng::TextLabel** label : {&normalLabel_, &pressedLabel_}) {
            if (*label) (*label)->RemoveFromParent();
            *label = nullptr;
        }
        return;
    }
    eng::Vec2 centre = normalImage_->Position();
    auto make = [&](eng::Node* image) {
        eng::TextLabel* label = eng::TextLabel::Create(text_, kLabelFont, eng::TextAlign::Center);
        label->SetAnchor(eng::Vec2(0.5f, 0.5f));
        label->SetPosition(centre);
        // A label made during a press follows its own image, so only the one that belongs to the
        // image on show is seen. Drawing order 1 puts it above the images at 0.
        label->SetVisible(image->Visible());
        AddChild(label, 1);
        return label;
    };
    // Labels are made only when absent; otherwise the existing nodes just take the new text.
    if (!normalLabel_) normalLabel_ = make(normalImage_);
    if (pressedImage_ && !pressedLabel_) pressedLabel_ = make(pressedImage_);
    normalLabel_->SetText(text_);
    if (pressedLabel_) pressedLabel_->SetText(text_);
}

// --- touch dispatch ---

void Button::registerWithTouchDispatcher() {
    // The listener is checked too: an engine reset drops every listener at once.
    if (registered_ && listener_->Registered()) return;
    registered_ = true;
    eng::Runtime::Inst().Touches().Add(listener_, this);
    CEffectManager::Inst()->ResumeEffectsWithParent(this);
}

void Button::unregisterWithTouchDispatcher() {
    if (!registered_) return;
    // Cleared first, and it also ends a touch loop under way: the began, moved and ended handlers
    // test it before each touch.
    registered_ = false;
    if (state_ != BUTTON_STATE_RELEASED) {
        // Set directly and not through setState, so there is no trace line and no spring-back. A
        // click still waiting for its animation is dropped because OnEffectFinish then no longer
        // finds the clicked state.
        state_ = BUTTON_STATE_RELEASED;
        ShowPressedImage(false);
        eng::Node::SetScale(normalScale_, normalScale_);
        if (ms_activeButton == this) ms_activeButton = nullptr;
    }
    eng::Runtime::Inst().Touches().Remove(listener_);
    CEffectManager::Inst()->PauseEffectsWithParent(this);
}

void Button::RegisterWithTouchDispatcherAllButtonsWithParent(bool doRegister, eng::Node* parent,
                                                             bool onlyVisible) {
    std::vector<Button*> chosen;
    for (Button* button : ms_existingButtons) {
        // Only direct children match; a button deeper in the tree is not reached.
        if (button->Parent() != parent) continue;
        if (onlyVisible && !button->Visible()) continue;
        chosen.push_back(button);
    }
    for (Button* button : chosen) {
        if (doRegister) {
            button->registerWithTouchDispatcher();
        } else {
            button->unregisterWithTouchDispatcher();
        }
    }
}

void Button::checkButtonsForAutoRelease() {
    // Gathered first, because releasing a button below runs its destructor, which changes the list
    // being walked.
    std::vector<Button*> loose;
    for (Button* button : ms_existingButtons) {
        if (!button->Parent()) loose.push_back(button);
    }
    for (Button* button : loose) {
        // Read now, as the button may be gone by the time the warning is written.
        int32_t id = button->id_;
        int tag = button->Tag();
        // A parentless button lives on its creation reference alone, still waiting for
        // the frame-end release: taking it back and releasing it destroys the button.
        if (button->TakeBackFrameEndRelease()) button->Release();
        // The pointer is only compared with the list here, not followed, since it may no longer
        // point to a live button.
        bool alive = std::find(ms_existingButtons.begin(), ms_existingButtons.end(), button) !=
                     ms_existingButtons.end();
        if (alive)
            MY_LOG_WARNING("Button %d (tag %d) has no parent but is held elsewhere; left alive", id, tag);
    }
}

// --- hit test ---

bool Button::isWithinBounds(eng::Vec2 world) const {
    if (!enabled_ || !Visible()) return false;
    if (width_ <= 0.0f || height_ <= 0.0f) return false;  // no image, nothing to hit
    // The button's position is in its parent's coordinates, so the world point is brought there;
    // without a parent the two are taken as the same.
    eng::Vec2 point = Parent() ? Parent()->ToLocal(world) : world;
    if (hitByBoundingBox_) return BoundingBox().Contains(point);
    // The normal-scale rectangle: a button shrunk by its press keeps its whole area.
    float width = normalScale_ * width_;
    float height = normalScale_ * height_;
    eng::Vec2 centre = Position();
    // At normal scale 2 a 100 by 40 image is hit up to 100 units left or right of the centre and
    // 40 above or below it.
    return eng::Rect(centre.x - width * 0.5f, centre.y - height * 0.5f, width, height).Contains(point);
}

// --- touches ---

void Button::OnTouchesBegan(const eng::TouchList& touches) {
    eng::Held<Button> keepAlive(this);  // a delegate may drop the last reference to it
    for (const eng::Touch* touch : touches) {
        // The delegate may have unregistered the button while hearing of an earlier touch in the
        // same list.
        if (!registered_) return;
        eng::Vec2 point = touch->Location();
        // The state is tested as well as the lock: a click-immediately button frees the lock while
        // it is still clicked, and must not be grabbed again until its animation ends.
        if (!isWithinBounds(point) || ms_activeButton || state_ != BUTTON_STATE_RELEASED) continue;
        grabbingTouchId_ = touch->Id();
        onGrabbed();
        // Told after the state change, so the delegate finds the button already grabbed.
        Tell(eng::TouchPhase::Began, point);
    }
}

void Button::OnTouchesMoved(const eng::TouchList& touches) {
    OnHeldTouches(touches, false);
}

void Button::OnTouchesEnded(const eng::TouchList& touches) {
    OnHeldTouches(touches, true);
}

void Button::OnHeldTouches(const eng::TouchList& touches, bool ended) {
    eng::Held<Button> keepAlive(this);
    for (const eng::Touch* touch : touches) {
        if (!registered_) return;
        // After a release or a click the state is no longer grabbed, so later touches in the list
        // pass by.
        if (state_ != BUTTON_STATE_GRABBED || touch->Id() != grabbingTouchId_) continue;
        eng::Vec2 point = touch->Location();
        if (!ignoreBoundsWhileHeld_ && !isWithinBounds(point)) {
            onRelease();  // dragged or lifted off: no click, and nothing told
        } else if (ended) {
            // A button that clicks at once runs its click callback and onClickAction inside this
            // call, before the delegate hears of the ended touch. Otherwise the ended touch comes
            // first and the click follows the animation.
            onClicked();
            Tell(eng::TouchPhase::Ended, point);
        } else {
            Tell(eng::TouchPhase::Moved, point);
        }
    }
}

void Button::OnTouchesCancelled(const eng::TouchList& touches) {
    // A finger the system took away springs the button back without a click; left
    // grabbed, it would keep every other button from being pressed.
    for (const eng::Touch* touch : touches) {
        // Other fingers may be cancelled without effect. The delegate gets no touch event for this
        // release.
        if (state_ == BUTTON_STATE_GRABBED && touch->Id() == grabbingTouchId_) onRelease();
    }
}

void Button::Tell(eng::TouchPhase phase, eng::Vec2 location) {
    if (!hasDelegate_) return;
    TouchEvent event;
    event.type = TouchEvent::TypeOf(phase);
    event.location = location;
    event.location2 = location;
    delegate_->onTouch(this, event);
}

// --- states ---

void Button::ShowPressedImage(bool pressed) {
    if (!pressedImage_) return;  // without a pressed image the normal one stays
    pressedImage_->SetVisible(pressed);
    normalImage_->SetVisible(!pressed);
    if (pressedLabel_) pressedLabel_->SetVisible(pressed);
    if (normalLabel_) normalLabel_->SetVisible(!pressed);
}

void Button::setState(ButtonStateEnum state) {
    // The state is set first: the callbacks below may ask for it.
    ButtonStateEnum old = state_;
    state_ = state;
    float normal = normalScale_;
    // The pressed size is relative to the normal one: 2 with a down scale of 0.85 gives 1.7. When
    // the width is kept, x stays at 2 and only y goes to 1.7.
    float down = normalScale_ * downScale_;
    float pressedWidth = keepWidthWhenPressed_ ? normal : down;
    switch (state) {
        case BUTTON_STATE_GRABBED:
            ShowPressedImage(true);
            if (old == BUTTON_STATE_GRABBED) return;
            ms_activeButton = this;
            // An earlier spring-back may still be running, so the press is made to begin at the
            // normal scale.
            eng::Node::SetScale(normal, normal);
            Emit("grabbed");
            AddScaleEffect(pressedWidth, down, kPressEffectTag);
            return;
        case BUTTON_STATE_RELEASED:
            ShowPressedImage(false);
            if (old == BUTTON_STATE_RELEASED) return;
            if (ms_activeButton == this) ms_activeButton = nullptr;
            // Coming from a click only the state and the lock change: the trace line and the
            // animation were already made when the click began.
            if (old == BUTTON_STATE_GRABBED) {
                Emit("released");
                // Put at the full pressed scale before the spring-back is added, however far the
                // press animation had come.
                eng::Node::SetScale(pressedWidth, down);
                AddScaleEffect(normal, normal, kPressEffectTag);
            }
            return;
        case BUTTON_STATE_CLICKED:
            ShowPressedImage(false);
            Emit("released");
            // This tag marks the animation whose end may deliver the click; a plain spring-back
            // carries the other tag and delivers none.
            AddScaleEffect(normal, normal, kClickEffectTag);
            if (actsAtOnce_) {
                // Free before the click runs: what the click does may want another press.
                state_ = BUTTON_STATE_RELEASED;
                if (ms_activeButton == this) ms_activeButton = nullptr;
                onClickAction();
                // Leaving here keeps a button with both flags from clicking twice. The state is
                // already released, so the end of the animation delivers nothing more.
                return;
            }
            if (clickImmediately_) {
                // The lock is held while the callbacks run and freed after them. The state stays
                // clicked until the animation ends, so other buttons can be pressed before this
                // one can.
                onClickAction();
                if (ms_activeButton == this) ms_activeButton = nullptr;
            }
            // With neither flag the lock is kept until the click animation ends, and
            // OnEffectFinish then delivers the click.
            return;
    }
}

void Button::onClickAction() {
    // The callback may drop the last reference to the button, whose delegate is still read
    // afterwards.
    eng::Held<Button> keepAlive(this);
    Emit("clicked");
    // A copy: the callback may replace itself.
    QFunction<void()> callback = clickCallback_;
    callback();
    if (hasDelegate_) delegate_->onClickAction(this);
}

void Button::AddScaleEffect(float scaleX, float scaleY, int32_t tag) {
    CEffectManager* effects = CEffectManager::Inst();
    if (currentScaleEffect_) {
        // Looked up before it is touched: clearing all effects destroys it unannounced.
        IGameEffect* current = currentScaleEffect_;
        // The target is compared too, because another effect may since have been made at the same
        // address.
        if (effects->Holds(current) && current->GetTarget() == this) effects->RemoveEffect(current, true);
        currentScaleEffect_ = nullptr;
    }
    auto* effect = new NodeEffectButtonScale(this, scaleX, scaleY, effectDuration_);
    // Curve, tag and notifier are set before the runner gets the effect, so they are in place from
    // its first step.
    effect->SetEasingType(easingType_, easingParameter_);
    effect->SetTag(tag);
    effect->SetNotifier(this);
    currentScaleEffect_ = effects->addGameEffect(this, effect);
}

void Button::OnEffectStart(IGameEffect* effect) {}

void Button::OnEffectFinish(IGameEffect* effect) {
    // An effect that has been replaced no longer matches, and the pointer to the newer one stays.
    if (effect == currentScaleEffect_) currentScaleEffect_ = nullptr;
    // The tag passes over presses and spring-backs; the state passes over a click that was dropped
    // or already finished.
    if (effect->GetTag() != kClickEffectTag || state_ != BUTTON_STATE_CLICKED) return;
    eng::Held<Button> keepAlive(this);
    // Released before the click is delivered, so the lock is free for whatever the click leads to.
    // A click-immediately button delivered its click at the lift and only changes state here.
    setState(BUTTON_STATE_RELEASED);
    if (!clickImmediately_) onClickAction();
}

void Button::Emit(const char* phase) const {
    // The id tells apart buttons that share a tag.
    eng::Trace::Emit("button", {{"phase", phase}, {"tag", Tag()}, {"id", id_}});
}

}  // namespace ig_interface
