// Reference counting for everything that lives in the scene graph (nodes, actions,
// textures, frames, fonts, listeners) and the end-of-frame release.
//
// An object is created with one reference, its "creation reference". Whoever keeps a
// pointer calls Retain() and later Release(); the last Release() deletes the object.
// ReleaseAtFrameEnd() hands the creation reference to the end-of-frame release: after
// the current frame the object loses that reference, so it survives only if something
// (typically a parent node) retained it in the meantime.
// Depends on nothing. Main thread only: counts are plain integers.
#pragma once

#include <cstddef>

namespace eng {

class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void Retain() { ++refs_; }
    void Release() {
        if (refs_ <= 0) return ReportReleaseTooMany();
        if (--refs_ == 0) delete this;
    }
    // Returns the object itself so that a creation reads `return (new T)->...`.
    Object* ReleaseAtFrameEnd();
    int RefCount() const { return refs_; }

    // Takes this object's creation reference back from the end-of-frame release when it
    // is still waiting there; the caller then owns that reference (and usually releases
    // it at once). False when nothing of this object is waiting.
    bool TakeBackFrameEndRelease();

    // Drops every creation reference handed over since the last call. The runtime calls
    // it once at the end of each frame; tests without a frame loop may call it directly.
    static void ReleasePending();
    static std::size_t PendingCount();

private:
    static void ReportReleaseTooMany();
    int refs_ = 1;
};

// Creates a T with one reference and hands that reference to the end-of-frame release.
template <class T, class... Args>
T* MakeAtFrameEnd(Args&&... args) {
    T* object = new T(static_cast<Args&&>(args)...);
    object->ReleaseAtFrameEnd();
    return object;
}

// Holds one reference to an object for as long as it lives (a member that keeps a
// texture, a frame or a font alive). Copying retains again; a null holder is allowed.
template <class T>
class Held {
public:
    Held() = default;
    Held(T* object) : object_(object) {  // NOLINT: implicit on purpose
        if (object_) object_->Retain();
    }
    Held(const Held& other) : Held(other.object_) {}
    Held(Held&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Held& operator=(Held other) noexcept {
        T* old = object_;
        object_ = other.object_;
        other.object_ = old;
        return *this;
    }
    ~Held() {
        if (object_) object_->Release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace eng
