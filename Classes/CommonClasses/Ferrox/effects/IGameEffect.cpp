#include "CommonClasses/Ferrox/effects/IGameEffect.h"

void IGameEffect::RunOnFinishedIfLastLoop() {
    if (loopCount_ != 0 || !onFinished_) return;
    // Cleared before the call: the callback may add or remove effects, this one too.
    QFunction<void()> callback = onFinished_;
    onFinished_.Clear();
    callback();
}
