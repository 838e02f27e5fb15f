#include "CommonClasses/Ferrox/effects/IGameEffect.h"

void IGameEffect::RunOnFinishedIfLastLoop() {
    if (m_loopCount != 0 || !m_onFinished) return;
    // Cleared before the call: the callback may add or remove effects, this one too.
    QFunction<void()> callback = m_onFinished;
    m_onFinished.Clear();
    callback();
}
