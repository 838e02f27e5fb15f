#include "CommonClasses/CorePlatform/ProcessHome.h"

ProcessHome& ProcessHome::Current() {
    // Never destroyed: what the services hold (engine handlers, host callbacks) may be
    // looked at while the process exits; the program takes the services down itself.
    static ProcessHome* home = new ProcessHome;
    return *home;
}

void ProcessHome::TakeDown() {
    while (!entries_.empty()) {
        const Entry last = entries_.back();
        entries_.pop_back();
        last.destroy(last.object);
    }
}
