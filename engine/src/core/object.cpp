#include "eng/object.h"

#include <vector>

#include "eng/log.h"

namespace eng {
namespace {

// Objects whose creation reference is dropped after the frame. Cleared with clear() so
// its storage is reused and a steady frame does not allocate.
std::vector<Object*>& Pending() {
    static std::vector<Object*> pending;
    return pending;
}

// While ReleasePending runs: the first entry not yet released. Entries before it may
// point at destroyed objects and are never looked at again.
std::size_t& FirstUnreleased() {
    static std::size_t first = 0;
    return first;
}

}  // namespace

Object::~Object() = default;

void Object::ReportReleaseTooMany() {
    log::Console("Object::Release on an object with no reference left: a Release too many",
                 log::Priority::Warn);
}

Object* Object::ReleaseAtFrameEnd() {
    Pending().push_back(this);
    return this;
}

bool Object::TakeBackFrameEndRelease() {
    // The entry is emptied rather than erased, so that a ReleasePending in progress
    // (whose releases may lead here) keeps its place in the list.
    auto& pending = Pending();
    for (std::size_t i = pending.size(); i > FirstUnreleased(); --i) {
        if (pending[i - 1] == this) {
            pending[i - 1] = nullptr;
            return true;
        }
    }
    return false;
}

void Object::ReleasePending() {
    // A release may destroy a node whose destructor hands more objects over; those are
    // released in the same pass.
    auto& pending = Pending();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Object* object = pending[i];
        FirstUnreleased() = i + 1;
        if (object) object->Release();
    }
    pending.clear();
    FirstUnreleased() = 0;
}

std::size_t Object::PendingCount() {
    return Pending().size();
}

}  // namespace eng
