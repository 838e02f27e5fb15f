// CCTransitionFadeChild: the fade through black with which one screen replaces another.
// Its timeline, once the engine starts it (the frame after the request):
//   1. the incoming scene is hidden; a black layer over both scenes (drawing order 2)
//      fades in over half the duration;
//   2. fully black: the scenes swap (incoming shown, outgoing hidden) and the observer,
//      if any, is told;
//   3. 0.01 s later, PerformOnLeaveAndOnEnter: the outgoing screen's OnLeave, then the
//      incoming screen's OnEnter, while the screen is black;
//   4. 0.01 s after that, RunFadeOut: the black layer fades out over half the duration;
//   5. the transition finishes and the incoming scene runs on its own.
// Each phase writes a "transition" line to the trace: fade_in, black, fade_out, finish.
//
// A second change asked for before step 3 does not start a fade of its own: the
// running fade is redirected to the newer screen (Redirect), keeps darkening from where
// it is and swaps to that screen in its black middle, so the screen being left stays in
// view and the screen asked for first is never entered. A change asked for after step 3
// cuts the fade short (the engine finishes it at once) and a new fade starts from the
// darkness the cut one had reached (SetStartOpacity), without a flash of the screen.
// Depends on eng/transition.h, eng/layer.h, eng/action.h, eng/trace.h, SceneBase,
// IScenesHideOutShowIn.
#pragma once

#include <cstdint>

#include "ZorbelGame/Screens/IScenesHideOutShowIn.h"
#include "ZorbelGame/Screens/SceneBase.h"
#include "eng/layer.h"
#include "eng/transition.h"

class CCTransitionFadeChild : public eng::Transition {
public:
    static constexpr int kFadeLayerZOrder = 2;
    // The pause between the swap and the screens' steps, and between those and the fade out.
    static constexpr float kStepDelay = 0.01f;

    // A fade of `duration` seconds towards `inScene` (retained). Returned with its one
    // creation reference, which the caller drops once the engine has it. `observer` may
    // be null.
    static CCTransitionFadeChild* Create(float duration, SceneBase* inScene,
                                         IScenesHideOutShowIn* observer = nullptr);

    // Starts the timeline when the engine makes the transition the running scene.
    void OnJoinScene() override;

    // Whether the screens have not been told to leave and enter yet, so that the fade
    // can still go to another screen.
    bool CanRedirect() const { return started_ && !stepsRun_; }
    // Goes to `inScene` instead (retained; the screen it replaces is let go without
    // having been entered). Shown at once when the scenes have already swapped.
    void Redirect(SceneBase* inScene);
    // The black layer's opacity when the fade starts (0 unless set); it still reaches
    // full black half the duration later.
    void SetStartOpacity(uint8_t opacity) { startOpacity_ = opacity; }

    void HideOutShowIn();
    void PerformOnLeaveAndOnEnter();
    void RunFadeOut();

    // The black layer, null until the timeline starts.
    eng::SolidLayer* GetFadeLayer() const { return fadeLayer_; }

private:
    CCTransitionFadeChild(float duration, SceneBase* inScene, IScenesHideOutShowIn* observer);
    void FinishFade();

    IScenesHideOutShowIn* observer_;
    eng::SolidLayer* fadeLayer_ = nullptr;  // a child of the transition
    uint8_t startOpacity_ = 0;
    bool started_ = false;
    bool swapped_ = false;   // HideOutShowIn has run
    bool stepsRun_ = false;  // PerformOnLeaveAndOnEnter has run
};
