#include "CommonClasses/CoreFerrox/UI/UIDebugAlert.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/CCLabelHelper.h"
#include "CommonClasses/Ferrox/CustomActions.h"
#include "eng/layer.h"
#include "eng/trace.h"

namespace {

const float kTextRaise = 50.0f;     // the question stands this far above the buttons
const float kButtonSpread = 50.0f;  // YES this far left of the centre, NO this far right
const float kRemovalDelay = 0.01f;
// A dark card under the question: the alert opens over a board full of gems, where
// light text alone would be hard to read.
const eng::Color4 kBackdropColour{0, 0, 0, 200};
const float kBackdropMarginX = 40.0f;
const float kBackdropMinWidth = 260.0f;
const float kBackdropBelow = 35.0f;  // below the buttons' centre line
const float kBackdropAbove = 85.0f;  // above it, past the question

}  // namespace

UIDebugAlert* UIDebugAlert::ShowAlert(eng::Node* host, const std::string& text,
                                      QFunction<void(bool)> answer) {
    if (!host) {
        MY_LOG_ERROR("UIDebugAlert: no host to show \"%s\" on", text.c_str());
        return nullptr;
    }
    UIDebugAlert* alert = new UIDebugAlert;
    alert->ReleaseAtFrameEnd();
    host->AddChild(alert, kZOrder);
    alert->answerCallback_ = answer;
    alert->Build(text);
    eng::Trace::Emit("alert", {{"text", text}});
    return alert;
}

void UIDebugAlert::Build(const std::string& text) {
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    const eng::Vec2 centre(window.width * 0.5f, window.height * 0.5f);

    text_ = CCLabelHelper::CreateLabel(this, text, centre + eng::Vec2(0.0f, kTextRaise));

    const float textWidth = text_->ContentSize().width * text_->ScaleX();
    const float width = std::max(kBackdropMinWidth, textWidth + 2.0f * kBackdropMarginX);
    eng::SolidLayer* backdrop =
        eng::SolidLayer::Create(kBackdropColour, {width, kBackdropBelow + kBackdropAbove});
    backdrop->SetPosition(centre.x - width * 0.5f, centre.y - kBackdropBelow);
    AddChild(backdrop, 0);

    menu_ = eng::Menu::Create();
    menu_->SetPosition(0.0f, 0.0f);
    yes_ = CCLabelHelper::CreateMenuLabel("YES", kYesTag, centre - eng::Vec2(kButtonSpread, 0.0f), this,
                                          &UIDebugAlert::OnAlertButtonClick);
    no_ = CCLabelHelper::CreateMenuLabel("NO", kNoTag, centre + eng::Vec2(kButtonSpread, 0.0f), this,
                                         &UIDebugAlert::OnAlertButtonClick);
    menu_->AddItem(yes_);
    menu_->AddItem(no_);
    AddChild(menu_, kZOrder);
}

void UIDebugAlert::OnAlertButtonClick(eng::MenuItem* sender) {
    if (!sender) return;
    const int tag = sender->Tag();
    if (tag != kYesTag && tag != kNoTag) return;
    Answer(tag == kYesTag);
}

void UIDebugAlert::Answer(bool yes) {
    // A second tap in the frames before the alert is gone must not answer again.
    if (answered_) return;
    answered_ = true;
    menu_->SetEnabled(false);
    eng::Trace::Emit("alert_answer", {{"yes", yes}});
    // Kept alive through the call: the answer may make the host drop its children.
    Retain();
    answerCallback_(yes);
    RunAction(CCCallLambda::Create(kRemovalDelay, [this] { RemoveFromParent(true); }));
    Release();
}
