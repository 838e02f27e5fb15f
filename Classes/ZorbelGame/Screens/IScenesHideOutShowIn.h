// IScenesHideOutShowIn: told by the fade (CCTransitionFadeChild) at the moment the
// screen is fully black and the scenes swap: the outgoing scene is hidden, the
// incoming one shown. Whoever asks for such a fade implements it and outlives the fade.
// Depends on eng/node.h.
#pragma once

#include "eng/node.h"

class IScenesHideOutShowIn {
public:
    virtual ~IScenesHideOutShowIn() = default;
    // Either scene may be null (a fade from nothing, or towards a scene not yet made).
    virtual void OnScenesHideOutShowIn(eng::Scene* outScene, eng::Scene* inScene) = 0;
};
