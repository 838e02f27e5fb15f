// Transition: a scene that stands in for the running scene while one scene replaces
// another. It holds the outgoing scene (the one running when it starts) and the
// incoming one, draws the outgoing scene first, then the incoming one, then its own
// children (a subclass puts its fade layers there and animates them with actions).
//
// Life: the runtime starts it like any scene; starting takes over the outgoing scene
// and lets the incoming one join the running scene, so both run (actions, updates)
// while it lasts. Finish() makes the incoming scene the running scene, lets the
// outgoing one leave and releases it, and ends the transition. Touches go nowhere while
// a transition runs. Redirect() points a running transition at another incoming scene,
// for a change of mind before the first one has been shown.
// Depends on node.h.
#pragma once

#include "eng/node.h"

namespace eng {

class Transition : public Scene {
public:
    Transition(float duration, Scene* in);  // retains `in`
    ~Transition() override;

    float Duration() const { return duration_; }
    Scene* InScene() const { return in_; }
    Scene* OutScene() const { return out_; }
    bool Finished() const { return finished_; }

    void Finish();
    // `in` (retained) becomes the incoming scene and joins the running scene when the
    // transition runs; the scene it replaces leaves and is released. Nothing once
    // finished.
    void Redirect(Scene* in);

    // Called by the runtime when the transition becomes the running scene.
    void TakeOver(Scene* out);

    void OnJoinScene() override;
    void ListDrawn(std::vector<Node*>& list) override;
    void WalkVisible(const std::function<void(Node*)>& fn) override;

private:
    float duration_;
    Scene* in_;
    Scene* out_ = nullptr;
    bool finished_ = false;
};

}  // namespace eng
