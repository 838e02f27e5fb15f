// ig_interface::Button: the image button of every screen, and the interface through
// which it reports to its screen (IBtnDelegate).
//
// A press grabs the button (state 1) and shrinks it by the down scale; lifting the
// finger inside clicks it (state 2) and springs it back; the click reaches the delegate
// when that release animation ends (0.25 s by default), or at once with the
// click-immediately flag. Only one button in the process is grabbed or clicking at a
// time: while one is, no other can be grabbed. Dragging a held finger off the button
// releases it without a click. A button that acts at once (SetActsAtOnce) clicks as the
// finger lifts and is free again at that moment, while its spring-back plays on: taps
// faster than the animation, on it or on another button, are each counted. A held button follows the finger
// that grabbed it alone: other fingers neither release nor click it, and a cancelled finger releases it.
//
// Each step is written to the trace as a "button" line with its phase, tag and id:
// "grabbed" (finger down), "released" (finger lifted or dragged off), "clicked" (the
// click reaches the click callback and the delegate).
//
// A button listens for touches while it is registered (it registers when made) with the
// priority of the scene graph: buttons drawn in front hear first, and the layer below
// them hears the same touches afterwards. Its animations run on the effect runner.
// Buttons are reference counted nodes: a new one lives on only while a parent holds it.
// Depends on eng/node.h, eng/sprite.h, eng/label.h, eng/touch.h, eng/trace.h,
// Ferrox/QFunction.h, Ferrox/EasingCurves.h and effects/ (CEffectManager,
// NodeEffectButtonScale).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/EasingCurves.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "CommonClasses/Ferrox/effects/IGameEffect.h"
#include "eng/geometry.h"
#include "eng/label.h"
#include "eng/node.h"
#include "eng/texture.h"
#include "eng/touch.h"

namespace ig_interface {

enum ButtonStateEnum : int32_t {
    BUTTON_STATE_RELEASED = 0,
    BUTTON_STATE_GRABBED = 1,
    BUTTON_STATE_CLICKED = 2,
};

// What a button tells its delegate about a touch on it. Its type numbers the phases
// as delegates have always read them; the phase itself is the engine's.
struct TouchEvent {
    static constexpr int32_t kBegan = 1;
    static constexpr int32_t kEnded = 2;
    static constexpr int32_t kMoved = 3;
    // kBegan, kMoved or kEnded for the engine's phase; 0 for a cancelled touch.
    static constexpr int32_t TypeOf(eng::TouchPhase phase) {
        return phase == eng::TouchPhase::Began   ? kBegan
               : phase == eng::TouchPhase::Moved ? kMoved
               : phase == eng::TouchPhase::Ended ? kEnded
                                                 : 0;
    }

    int32_t type = 0;
    eng::Vec2 location;   // world coordinates (origin bottom left, y up)
    eng::Vec2 location2;  // the same point
};

class Button;

class IBtnDelegate {
public:
    virtual ~IBtnDelegate() = default;
    // Every touch the button takes: began when it is grabbed, moved while it is held,
    // ended when it is clicked. A screen plays its click sound on kBegan.
    virtual void onTouch(Button* button, const TouchEvent& event) = 0;
    virtual void onClickAction(Button* button) = 0;
};

class Button : public eng::Node, public IGameEffectNotifier {
public:
    // Tags of the scale animations: 0 press and spring-back, 3 the click's release.
    static constexpr int32_t kPressEffectTag = 0;
    static constexpr int32_t kClickEffectTag = 3;

    // Each returns a new button handed to the frame-end release: add it to a parent.
    // An empty pressed name (a null pressed frame or node) means no pressed image;
    // an empty text means no labels.
    static Button* MakeButtonWithTextures(const std::string& normalTexture, const std::string& pressedTexture,
                                          IBtnDelegate* delegate, const std::string& text);
    static Button* MakeButtonWithSpriteFrames(eng::Frame* normalFrame, eng::Frame* pressedFrame,
                                              IBtnDelegate* delegate, const std::string& text);
    static Button* MakeButtonWithNodes(eng::Node* normalNode, eng::Node* pressedNode, IBtnDelegate* delegate,
                                       const std::string& text);

    ~Button() override;

    // --- settings ---
    // The node's scale and the normal scale the press animation returns to. Set the
    // scale of a button through this, not through eng::Node.
    using eng::Node::SetScale;
    void SetScale(float scale);
    void SetButtonDownScale(float downScale) { downScale_ = downScale; }
    // -1 selects the press curve; another type a curve of EasingCurves, with
    // `parameter` as its overshoot when not 0.
    void SetEasingType(MorvickGames::EasingCurveType type, float parameter);
    void SetButtonEffectScaleDuration(float seconds) { effectDuration_ = seconds; }
    // A disabled button ignores touches; `recolorLabels` also greys its labels out.
    void setEnabled(bool enabled, bool recolorLabels);
    void setText(const std::string& text);
    void setOpactity(unsigned char opacity);
    void SetHitByBoundingBox(bool on) { hitByBoundingBox_ = on; }
    void SetClickImmediately(bool on) { clickImmediately_ = on; }
    // Clicks at the lift, as SetClickImmediately does, and is released (state 0, no
    // longer the active button) as it clicks; the release animation runs on.
    void SetActsAtOnce(bool on) { actsAtOnce_ = on; }
    bool ActsAtOnce() const { return actsAtOnce_; }
    void SetKeepWidthWhenPressed(bool on) { keepWidthWhenPressed_ = on; }
    void SetIgnoreBoundsWhileHeld(bool on) { ignoreBoundsWhileHeld_ = on; }
    // Called before the delegate on every click.
    void SetClickCallback(QFunction<void()> callback) { clickCallback_ = callback; }

    // --- reading ---
    int32_t GetId() const { return id_; }
    ButtonStateEnum GetState() const { return state_; }
    bool IsEnabled() const { return enabled_; }
    bool IsRegistered() const { return registered_; }
    bool IsClickImmediately() const { return clickImmediately_; }
    float GetNormalScale() const { return normalScale_; }
    float GetButtonDownScale() const { return downScale_; }
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }
    const std::string& GetText() const { return text_; }
    eng::Node* GetNormalImage() const { return normalImage_; }
    eng::Node* GetPressedImage() const { return pressedImage_; }
    eng::TextLabel* GetNormalLabel() const { return normalLabel_; }
    IGameEffect* GetCurrentScaleEffect() const { return currentScaleEffect_; }

    // --- touch dispatch ---
    // Registering resumes the button's paused animations. Unregistering puts a held or
    // clicking button back to released at once, at its normal scale, with no callback
    // (a pending click is dropped), and pauses its animations.
    void registerWithTouchDispatcher();
    void unregisterWithTouchDispatcher();
    // Registers or unregisters every existing button whose parent is `parent` (or that
    // has no parent when `parent` is null), only the visible ones when `onlyVisible`.
    static void RegisterWithTouchDispatcherAllButtonsWithParent(bool doRegister, eng::Node* parent,
                                                                bool onlyVisible);
    // Destroys every existing button that has no parent. Callers run it after detaching
    // their buttons; a parentless button that is still held elsewhere is left alive
    // with one log line, since taking its holder's reference would leave it dangling.
    static void checkButtonsForAutoRelease();

    // Whether a world point lies on the button: never when disabled or hidden.
    bool isWithinBounds(eng::Vec2 world) const;

    static Button* GetActiveButton() { return ms_activeButton; }
    static const std::vector<Button*>& GetExistingButtons() { return ms_existingButtons; }

    // --- effect notifier ---
    void OnEffectStart(IGameEffect* effect) override;
    void OnEffectFinish(IGameEffect* effect) override;

protected:
    Button();
    // Takes the images (children at drawing order 0) and finishes the set-up.
    void InitWithNodes(eng::Node* normalImage, eng::Node* pressedImage, IBtnDelegate* delegate,
                       const std::string& text);

    void onGrabbed() { setState(BUTTON_STATE_GRABBED); }
    void onRelease() { setState(BUTTON_STATE_RELEASED); }
    void onClicked() { setState(BUTTON_STATE_CLICKED); }
    // The click: the click callback, then the delegate.
    void onClickAction();
    void setState(ButtonStateEnum state);
    void AddScaleEffect(float scaleX, float scaleY, int32_t tag);

private:
    void OnTouchesBegan(const eng::TouchList& touches);
    void OnTouchesMoved(const eng::TouchList& touches);
    void OnTouchesEnded(const eng::TouchList& touches);
    // Moves and lifts of the grabbing finger.
    void OnHeldTouches(const eng::TouchList& touches, bool ended);
    void OnTouchesCancelled(const eng::TouchList& touches);
    void ShowPressedImage(bool pressed);
    void Tell(eng::TouchPhase phase, eng::Vec2 location);
    void UpdateLabels();
    void Emit(const char* phase) const;

    eng::Node* normalImage_ = nullptr;
    eng::Node* pressedImage_ = nullptr;
    eng::TextLabel* normalLabel_ = nullptr;
    eng::TextLabel* pressedLabel_ = nullptr;
    int32_t id_ = 0;
    IBtnDelegate* delegate_ = nullptr;
    bool hasDelegate_ = false;
    ButtonStateEnum state_ = BUTTON_STATE_RELEASED;
    float width_ = 0.0f;
    float height_ = 0.0f;
    bool enabled_ = true;
    std::string text_;
    float normalScale_ = 1.0f;
    float downScale_ = 0.85f;
    MorvickGames::EasingCurveType easingType_ = MorvickGames::EASING_PRESS_CURVE;
    float easingParameter_ = 0.0f;
    float effectDuration_ = 0.25f;
    bool registered_ = false;
    bool hitByBoundingBox_ = false;
    bool clickImmediately_ = false;
    bool actsAtOnce_ = false;
    bool keepWidthWhenPressed_ = false;
    bool ignoreBoundsWhileHeld_ = false;
    QFunction<void()> clickCallback_;
    IGameEffect* currentScaleEffect_ = nullptr;
    eng::TouchListener* listener_ = nullptr;
    // The finger that grabbed the button: other fingers neither release nor click it.
    int grabbingTouchId_ = 0;

    static int32_t ms_lastButtonId;
    static Button* ms_activeButton;
    // Never destroyed: a button may die during the process's exit, after static data.
    static std::vector<Button*>& ms_existingButtons;
};

}  // namespace ig_interface
