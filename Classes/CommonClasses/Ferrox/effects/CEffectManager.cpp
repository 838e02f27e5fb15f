#include "CommonClasses/Ferrox/effects/CEffectManager.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include <algorithm>

#include "CommonClasses/CorePlatform/DebugLog.h"

namespace {

bool Contains(const std::vector<IGameEffect*>& list, const IGameEffect* effect) {
    return std::find(list.begin(), list.end(), effect) != list.end();
}

}  // namespace

CEffectManager* CEffectManager::Inst() {
    return &ProcessHome::Current().Get<CEffectManager>();
}

CEffectManager::~CEffectManager() {
    clearAllEffects(false);
}

IGameEffect* CEffectManager::addGameEffect(eng::Node* node, IGameEffect* effect) {
    if (!effect) {
        MY_LOG_ERROR("CEffectManager::addGameEffect: no effect given");
        return nullptr;
    }
    effect->SetTarget(node);
    effect->onStart();
    newlyAdded_.push_back(effect);
    return effect;
}

void CEffectManager::DestroyQueuedForRemoval() {
    if (toRemove_.empty()) return;
    // Taken out first: a destructor must not find the list half walked.
    std::vector<IGameEffect*> doomed;
    doomed.swap(toRemove_);
    for (IGameEffect* effect : doomed) {
        std::erase(active_, effect);
        delete effect;
    }
}

void CEffectManager::update(float dt) {
    updating_ = true;
    DestroyQueuedForRemoval();
    active_.insert(active_.end(), newlyAdded_.begin(), newlyAdded_.end());
    newlyAdded_.clear();

    // While this loop runs, effects are only added to the newly-added list and only
    // marked as removed, so the active list keeps its entries; the index is re-checked
    // against the size anyway.
    for (std::size_t i = 0; i < active_.size(); ++i) {
        IGameEffect* effect = active_[i];
        if (effect->IsRemoved()) continue;
        if (!effect->isComplete()) {
            if (!effect->IsPaused()) effect->onUpdate(dt);
            continue;
        }
        if (effect->GetLoopCount() > 0) effect->SetLoopCount(effect->GetLoopCount() - 1);
        effect->SetFinishing(true);
        effect->onFinish();
        effect->SetFinishing(false);
        if (effect->IsRemoved()) continue;  // its owner removed it while it finished
        int32_t loops = effect->GetLoopCount();
        if (loops > 0 || loops == IGameEffect::kLoopForever) {
            effect->onStart();
            if (!effect->IsPaused()) effect->onUpdate(dt);
        } else {
            effect->SetRemoved(true);
            toRemove_.push_back(effect);
        }
    }
    updating_ = false;
}

void CEffectManager::RemoveEffect(IGameEffect* effect, bool finish) {
    if (!effect) return;
    auto added = std::find(newlyAdded_.begin(), newlyAdded_.end(), effect);
    if (added != newlyAdded_.end()) {
        // It has never run: nobody can be in the middle of using it.
        newlyAdded_.erase(added);
        delete effect;
        return;
    }
    if (!Contains(active_, effect) || effect->IsRemoved()) return;
    effect->OnBeforeDestroy();
    toRemove_.push_back(effect);
    effect->SetRemoved(true);
    if (finish) {
        effect->SetFinishing(true);
        effect->onFinish();
        effect->SetFinishing(false);
    }
}

std::vector<IGameEffect*> CEffectManager::EffectsOf(const eng::Node* node) const {
    std::vector<IGameEffect*> found;
    for (const auto* list : {&active_, &newlyAdded_}) {
        for (IGameEffect* effect : *list) {
            if (effect->GetTarget() == node && !effect->IsRemoved()) found.push_back(effect);
        }
    }
    return found;
}

void CEffectManager::RemoveEffectsWithParent(eng::Node* node, bool finish) {
    // A finishing effect may call back into the runner; RemoveEffect ignores an effect
    // that a callback has already taken out.
    for (IGameEffect* effect : EffectsOf(node)) {
        if (Holds(effect)) RemoveEffect(effect, finish);
    }
}

void CEffectManager::PauseEffectsWithParent(eng::Node* node) {
    for (IGameEffect* effect : EffectsOf(node)) effect->SetPaused(true);
}

void CEffectManager::ResumeEffectsWithParent(eng::Node* node) {
    for (IGameEffect* effect : EffectsOf(node)) effect->SetPaused(false);
}

bool CEffectManager::Holds(const IGameEffect* effect) const {
    if (Contains(newlyAdded_, effect)) return true;
    auto at = std::find(active_.begin(), active_.end(), effect);
    return at != active_.end() && !(*at)->IsRemoved();
}

void CEffectManager::clearAllEffects(bool finish) {
    // Effects that never ran go at once, as RemoveEffect does with them.
    std::vector<IGameEffect*> fresh;
    fresh.swap(newlyAdded_);
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) delete *it;

    // The running ones are removed one by one, the last first, so that an owner that a
    // finishing callback destroys takes its other effects out before they are finished.
    std::vector<IGameEffect*> running = active_;
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        if (Holds(*it)) RemoveEffect(*it, finish);
    }
    // While updating, the effect being advanced must outlive this call: the next update
    // destroys them.
    if (!updating_) DestroyQueuedForRemoval();
}
