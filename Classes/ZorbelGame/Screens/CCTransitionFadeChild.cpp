/*
 * Changes scenes through black: a layer darkens for half the duration, the scenes are swapped
 * behind it, and it clears for the other half. Action sequences on that layer drive the steps:
 * visibility first, then Leave and Enter, then the fade out, with kStepDelay before each of the
 * last two. The swapped_ flag tells a redirect which side of the black moment it falls on.
 */
#include "ZorbelGame/Screens/CCTransitionFadeChild.h"

#include "eng/action.h"
#include "eng/runtime.h"
#include "eng/trace.h"

namespace {

void TracePhase(const char* phase) {
    eng::Trace::Emit("transition", {{"phase", phase}});
}

}  // namespace

CCTransitionFadeChild* CCTransitionFadeChild::Create(float duration, SceneBase* inScene,
                                                     IScenesHideOutShowIn* observer) {
    return new CCTransitionFadeChild(duration, inScene, observer);
}

CCTransitionFadeChild::CCTransitionFadeChild(float duration, SceneBase* inScene,
                                             IScenesHideOutShowIn* observer)
    : eng::Transition(duration, inScene), observer_(observer) {}

void CCTransitionFadeChild::OnJoinScene() {
    eng::Transition::OnJoinScene();
    // A repeated join still reaches the base class but must not add a second layer or run the
    // steps twice.
    if (started_) return;
    started_ = true;

    if (InScene()) InScene()->SetVisible(false);
    eng::Runtime& runtime = eng::Runtime::Inst();
    fadeLayer_ = eng::SolidLayer::Create(eng::Color4{0, 0, 0, startOpacity_}, runtime.VisibleSize());
    fadeLayer_->SetPosition(runtime.VisibleOrigin());
    AddChild(fadeLayer_, kFadeLayerZOrder);

    TracePhase("fade_in");
    // The two pauses come on top of Duration(): with 1.0 the screen is black at 0.5, and clearing
    // starts at 0.5 plus twice kStepDelay.
    const float half = Duration() * 0.5f;
    fadeLayer_->RunAction(eng::Sequence::Create({
        eng::FadeTo::Create(half, 255),
        eng::CallNode::Create([this](eng::Node*) { HideOutShowIn(); }),
        eng::Delay::Create(kStepDelay),
        eng::CallNode::Create([this](eng::Node*) { PerformOnLeaveAndOnEnter(); }),
        eng::Delay::Create(kStepDelay),
        eng::CallNode::Create([this](eng::Node*) { RunFadeOut(); }),
    }));
}

void CCTransitionFadeChild::Redirect(SceneBase* inScene) {
    if (!inScene || !CanRedirect()) return;
    eng::Trace::Emit("transition", {{"phase", "redirect"}, {"name", inScene->Name()}});
    eng::Transition::Redirect(inScene);
    // Before black the new target must wait hidden; after it, HideOutShowIn has already run and
    // would not show it.
    inScene->SetVisible(swapped_);
}

void CCTransitionFadeChild::HideOutShowIn() {
    swapped_ = true;
    TracePhase("black");
    if (InScene()) InScene()->SetVisible(true);
    if (OutScene()) OutScene()->SetVisible(false);
    if (observer_) observer_->OnScenesHideOutShowIn(OutScene(), InScene());
}

void CCTransitionFadeChild::PerformOnLeaveAndOnEnter() {
    // Set first: a change asked for from the new screen's OnEnter follows this fade.
    stepsRun_ = true;
    // Scenes that are not screens of the game (a plain engine scene) have no steps.
    if (auto* outgoing = dynamic_cast<SceneBase*>(OutScene())) outgoing->Leave();
    // InScene() is read when this step runs, not captured when the sequence is built.
    if (auto* incoming = dynamic_cast<SceneBase*>(InScene())) incoming->Enter();
}

void CCTransitionFadeChild::RunFadeOut() {
    if (!fadeLayer_) return;
    TracePhase("fade_out");
    fadeLayer_->RunAction(eng::Sequence::Create({
        eng::FadeTo::Create(Duration() * 0.5f, 0),
        eng::CallNode::Create([this](eng::Node*) { FinishFade(); }),
    }));
}

void CCTransitionFadeChild::FinishFade() {
    TracePhase("finish");
    // May destroy this transition: nothing of it is touched afterwards.
    Finish();
}
