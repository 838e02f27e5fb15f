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

Button::Button() : m_id(++ms_lastButtonId) {
    m_listener = new eng::TouchListener;  // the button keeps the creation reference
    m_listener->began = [this](const eng::TouchList& touches) { OnTouchesBegan(touches); };
    m_listener->moved = [this](const eng::TouchList& touches) { OnTouchesMoved(touches); };
    m_listener->ended = [this](const eng::TouchList& touches) { OnTouchesEnded(touches); };
    m_listener->cancelled = [this](const eng::TouchList& touches) { OnTouchesCancelled(touches); };
}

Button* Button::MakeButtonWithTextures(const std::string& normalTexture, const std::string& pressedTexture,
                                       IBtnDelegate* delegate, const std::string& text) {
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
    m_normalImage = normalImage;
    AddChild(m_normalImage, 0);
    m_normalImage->SetAnchor(eng::Vec2(0.5f, 0.5f));
    if (pressedImage && pressedImage != normalImage) {
        m_pressedImage = pressedImage;
        AddChild(m_pressedImage, 0);
        m_pressedImage->SetAnchor(eng::Vec2(0.5f, 0.5f));
        m_pressedImage->SetVisible(false);
    }
    if (delegate) {
        m_delegate = delegate;
        m_hasDelegate = true;
    }
    registerWithTouchDispatcher();

    eng::Size imageSize = m_normalImage->BoundingBox().size;
    m_width = imageSize.width;
    m_height = imageSize.height;
    // The images sit at the centre of the button and the button's anchor is its centre,
    // so the button's position is the images' centre and presses shrink around it.
    SetContentSize(eng::Size(m_width + 2.0f, m_height + 2.0f));
    SetAnchor(eng::Vec2(0.5f, 0.5f));
    eng::Vec2 centre((m_width + 2.0f) * 0.5f, (m_height + 2.0f) * 0.5f);
    m_normalImage->SetPosition(centre);
    if (m_pressedImage) m_pressedImage->SetPosition(centre);

    m_text = text;
    UpdateLabels();
    ms_existingButtons.push_back(this);
    m_state = BUTTON_STATE_RELEASED;
}

Button::~Button() {
    CEffectManager::Inst()->RemoveEffectsWithParent(this, false);
    m_currentScaleEffect = nullptr;
    if (ms_activeButton == this) ms_activeButton = nullptr;
    auto at = std::find(ms_existingButtons.begin(), ms_existingButtons.end(), this);
    if (at != ms_existingButtons.end()) {
        *at = ms_existingButtons.back();
        ms_existingButtons.pop_back();
    }
    eng::Runtime::Inst().Touches().Remove(m_listener);
    m_listener->Release();
}

// --- settings ---

void Button::SetScale(float scale) {
    eng::Node::SetScale(scale, scale);
    m_normalScale = scale;
}

void Button::SetEasingType(MorvickGames::EasingCurveType type, float parameter) {
    m_easingType = type;
    m_easingParameter = parameter;
}

void Button::setEnabled(bool enabled, bool recolorLabels) {
    m_enabled = enabled;
    if (!recolorLabels) return;
    eng::Color3 color = enabled ? kEnabledLabelColor : kDisabledLabelColor;
    if (m_normalLabel) m_normalLabel->SetColor(color);
    if (m_pressedLabel) m_pressedLabel->SetColor(color);
}

void Button::setText(const std::string& text) {
    m_text = text;
    UpdateLabels();
}

void Button::setOpactity(unsigned char opacity) {
    m_normalImage->SetOpacity(opacity);
    if (m_pressedImage) m_pressedImage->SetOpacity(opacity);
}

void Button::UpdateLabels() {
    if (m_text.empty()) {
        for (eng::TextLabel** label : {&m_normalLabel, &m_pressedLabel}) {
            if (*label) (*label)->RemoveFromParent();
            *label = nullptr;
        }
        return;
    }
    eng::Vec2 centre = m_normalImage->Position();
    auto make = [&](eng::Node* image) {
        eng::TextLabel* label = eng::TextLabel::Create(m_text, kLabelFont, eng::TextAlign::Center);
        label->SetAnchor(eng::Vec2(0.5f, 0.5f));
        label->SetPosition(centre);
        label->SetVisible(image->Visible());
        AddChild(label, 1);
        return label;
    };
    if (!m_normalLabel) m_normalLabel = make(m_normalImage);
    if (m_pressedImage && !m_pressedLabel) m_pressedLabel = make(m_pressedImage);
    m_normalLabel->SetText(m_text);
    if (m_pressedLabel) m_pressedLabel->SetText(m_text);
}

// --- touch dispatch ---

void Button::registerWithTouchDispatcher() {
    // The listener is checked too: an engine reset drops every listener at once.
    if (m_registered && m_listener->Registered()) return;
    m_registered = true;
    eng::Runtime::Inst().Touches().Add(m_listener, this);
    CEffectManager::Inst()->ResumeEffectsWithParent(this);
}

void Button::unregisterWithTouchDispatcher() {
    if (!m_registered) return;
    m_registered = false;
    if (m_state != BUTTON_STATE_RELEASED) {
        m_state = BUTTON_STATE_RELEASED;
        ShowPressedImage(false);
        eng::Node::SetScale(m_normalScale, m_normalScale);
        if (ms_activeButton == this) ms_activeButton = nullptr;
    }
    eng::Runtime::Inst().Touches().Remove(m_listener);
    CEffectManager::Inst()->PauseEffectsWithParent(this);
}

void Button::RegisterWithTouchDispatcherAllButtonsWithParent(bool doRegister, eng::Node* parent,
                                                             bool onlyVisible) {
    std::vector<Button*> chosen;
    for (Button* button : ms_existingButtons) {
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
    std::vector<Button*> loose;
    for (Button* button : ms_existingButtons) {
        if (!button->Parent()) loose.push_back(button);
    }
    for (Button* button : loose) {
        int32_t id = button->m_id;
        int tag = button->Tag();
        // A parentless button lives on its creation reference alone, still waiting for
        // the frame-end release: taking it back and releasing it destroys the button.
        if (button->TakeBackFrameEndRelease()) button->Release();
        bool alive = std::find(ms_existingButtons.begin(), ms_existingButtons.end(), button) !=
                     ms_existingButtons.end();
        if (alive)
            MY_LOG_WARNING("Button %d (tag %d) has no parent but is held elsewhere; left alive", id, tag);
    }
}

// --- hit test ---

bool Button::isWithinBounds(eng::Vec2 world) const {
    if (!m_enabled || !Visible()) return false;
    if (m_width <= 0.0f || m_height <= 0.0f) return false;  // no image, nothing to hit
    eng::Vec2 point = Parent() ? Parent()->ToLocal(world) : world;
    if (m_hitByBoundingBox) return BoundingBox().Contains(point);
    // The normal-scale rectangle: a button shrunk by its press keeps its whole area.
    float width = m_normalScale * m_width;
    float height = m_normalScale * m_height;
    eng::Vec2 centre = Position();
    return eng::Rect(centre.x - width * 0.5f, centre.y - height * 0.5f, width, height).Contains(point);
}

// --- touches ---

void Button::OnTouchesBegan(const eng::TouchList& touches) {
    eng::Held<Button> keepAlive(this);  // a delegate may drop the last reference to it
    for (const eng::Touch* touch : touches) {
        if (!m_registered) return;
        eng::Vec2 point = touch->Location();
        if (!isWithinBounds(point) || ms_activeButton || m_state != BUTTON_STATE_RELEASED) continue;
        m_grabbingTouchId = touch->Id();
        onGrabbed();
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
        if (!m_registered) return;
        if (m_state != BUTTON_STATE_GRABBED || touch->Id() != m_grabbingTouchId) continue;
        eng::Vec2 point = touch->Location();
        if (!m_ignoreBoundsWhileHeld && !isWithinBounds(point)) {
            onRelease();  // dragged or lifted off: no click, and nothing told
        } else if (ended) {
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
        if (m_state == BUTTON_STATE_GRABBED && touch->Id() == m_grabbingTouchId) onRelease();
    }
}

void Button::Tell(eng::TouchPhase phase, eng::Vec2 location) {
    if (!m_hasDelegate) return;
    TouchEvent event;
    event.type = TouchEvent::TypeOf(phase);
    event.location = location;
    event.location2 = location;
    m_delegate->onTouch(this, event);
}

// --- states ---

void Button::ShowPressedImage(bool pressed) {
    if (!m_pressedImage) return;  // without a pressed image the normal one stays
    m_pressedImage->SetVisible(pressed);
    m_normalImage->SetVisible(!pressed);
    if (m_pressedLabel) m_pressedLabel->SetVisible(pressed);
    if (m_normalLabel) m_normalLabel->SetVisible(!pressed);
}

void Button::setState(ButtonStateEnum state) {
    // The state is set first: the callbacks below may ask for it.
    ButtonStateEnum old = m_state;
    m_state = state;
    float normal = m_normalScale;
    float down = m_normalScale * m_downScale;
    float pressedWidth = m_keepWidthWhenPressed ? normal : down;
    switch (state) {
        case BUTTON_STATE_GRABBED:
            ShowPressedImage(true);
            if (old == BUTTON_STATE_GRABBED) return;
            ms_activeButton = this;
            eng::Node::SetScale(normal, normal);
            Emit("grabbed");
            AddScaleEffect(pressedWidth, down, kPressEffectTag);
            return;
        case BUTTON_STATE_RELEASED:
            ShowPressedImage(false);
            if (old == BUTTON_STATE_RELEASED) return;
            if (ms_activeButton == this) ms_activeButton = nullptr;
            if (old == BUTTON_STATE_GRABBED) {
                Emit("released");
                eng::Node::SetScale(pressedWidth, down);
                AddScaleEffect(normal, normal, kPressEffectTag);
            }
            return;
        case BUTTON_STATE_CLICKED:
            ShowPressedImage(false);
            Emit("released");
            AddScaleEffect(normal, normal, kClickEffectTag);
            if (m_clickImmediately) {
                onClickAction();
                if (ms_activeButton == this) ms_activeButton = nullptr;
            }
            return;
    }
}

void Button::onClickAction() {
    eng::Held<Button> keepAlive(this);
    Emit("clicked");
    // A copy: the callback may replace itself.
    QFunction<void()> callback = m_clickCallback;
    callback();
    if (m_hasDelegate) m_delegate->onClickAction(this);
}

void Button::AddScaleEffect(float scaleX, float scaleY, int32_t tag) {
    CEffectManager* effects = CEffectManager::Inst();
    if (m_currentScaleEffect) {
        // Looked up before it is touched: clearing all effects destroys it unannounced.
        IGameEffect* current = m_currentScaleEffect;
        if (effects->Holds(current) && current->GetTarget() == this) effects->RemoveEffect(current, true);
        m_currentScaleEffect = nullptr;
    }
    auto* effect = new NodeEffectButtonScale(this, scaleX, scaleY, m_effectDuration);
    effect->SetEasingType(m_easingType, m_easingParameter);
    effect->SetTag(tag);
    effect->SetNotifier(this);
    m_currentScaleEffect = effects->addGameEffect(this, effect);
}

void Button::OnEffectStart(IGameEffect* effect) {}

void Button::OnEffectFinish(IGameEffect* effect) {
    if (effect == m_currentScaleEffect) m_currentScaleEffect = nullptr;
    if (effect->GetTag() != kClickEffectTag || m_state != BUTTON_STATE_CLICKED) return;
    eng::Held<Button> keepAlive(this);
    setState(BUTTON_STATE_RELEASED);
    if (!m_clickImmediately) onClickAction();
}

void Button::Emit(const char* phase) const {
    eng::Trace::Emit("button", {{"phase", phase}, {"tag", Tag()}, {"id", m_id}});
}

}  // namespace ig_interface
