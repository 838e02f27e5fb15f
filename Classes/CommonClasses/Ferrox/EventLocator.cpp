#include "CommonClasses/Ferrox/EventLocator.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

EventLocator* EventLocator::Inst() {
    return &ProcessHome::Current().Get<EventLocator>();
}

void EventLocator::UnregisterAllCallbacks(void* owner) {
    for (auto& [key, list] : events_) {
        if (!list) {
            emptied_.push_back(key);
            continue;
        }
        list->DetachWithParent(owner);
        if (list->IsEmpty()) emptied_.push_back(key);
    }
    // A notification that is running holds its own reference to the list, so erasing
    // the entry here never destroys a list that is being walked.
    for (auto key = emptied_.rbegin(); key != emptied_.rend(); ++key) events_.erase(*key);
    emptied_.clear();
}
