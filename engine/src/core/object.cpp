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

}  // namespace

Object::~Object() = default;

void Object::Retain() { ++refs_; }

void Object::Release() {
    if (refs_ <= 0) {
        log::Console("Object::Release on an object with no reference left: a Release too many");
        return;
    }
    if (--refs_ == 0) delete this;
}

Object* Object::ReleaseAtFrameEnd() {
    Pending().push_back(this);
    return this;
}

void Object::ReleasePending() {
    // A release may destroy a node whose destructor hands more objects over; those are
    // released in the same pass.
    auto& pending = Pending();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Object* object = pending[i];
        object->Release();
    }
    pending.clear();
}

std::size_t Object::PendingCount() { return Pending().size(); }

}  // namespace eng
