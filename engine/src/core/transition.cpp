#include "eng/transition.h"

#include "eng/runtime.h"

namespace eng {

Transition::Transition(float duration, Scene* in) : duration_(duration), in_(in) {
    if (in_) in_->Retain();
}

Transition::~Transition() {
    if (out_) {
        if (out_->InRunningScene()) out_->OnLeaveScene();
        out_->Cleanup();
        out_->Release();
    }
    if (in_) {
        // Only when the transition never finished; otherwise the runtime runs it now.
        if (!finished_ && in_->InRunningScene()) in_->OnLeaveScene();
        in_->Release();
    }
}

void Transition::TakeOver(Scene* out) {
    // The runtime hands over its reference to the outgoing scene.
    out_ = out;
    TreeChanged();
}

void Transition::OnJoinScene() {
    Scene::OnJoinScene();
    if (in_ && !in_->InRunningScene()) in_->OnJoinScene();
}

void Transition::Redirect(Scene* in) {
    if (finished_ || !in || in == in_) return;
    in->Retain();
    Scene* replaced = in_;
    in_ = in;
    TreeChanged();
    if (InRunningScene() && !in_->InRunningScene()) in_->OnJoinScene();
    if (replaced) {
        if (replaced->InRunningScene()) replaced->OnLeaveScene();
        replaced->Cleanup();
        replaced->Release();
    }
}

void Transition::Finish() {
    if (finished_) return;
    finished_ = true;
    if (out_) {
        if (out_->InRunningScene()) out_->OnLeaveScene();
        out_->Cleanup();
        out_->Release();
        out_ = nullptr;
        TreeChanged();
    }
    // Makes `in` the running scene; may release this transition (a step of one of its
    // own actions keeps it alive until that step returns).
    Runtime::Inst().FinishTransition(this, in_);
}

void Transition::ListDrawn(std::vector<Node*>& list) {
    if (!Visible()) return;
    if (out_) out_->ListDrawn(list);
    if (in_) in_->ListDrawn(list);
    Scene::ListDrawn(list);
}

void Transition::WalkVisible(const std::function<void(Node*)>& fn) {
    if (!Visible()) return;
    if (out_) out_->WalkVisible(fn);
    if (in_) in_->WalkVisible(fn);
    Scene::WalkVisible(fn);
}

}  // namespace eng
