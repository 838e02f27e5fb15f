// MemoryManagement::shared_ptr<T>: a reference-counted owning pointer, used for level
// records that several screens and boards hold at once. The last owner deletes the
// object, once. A copy of an empty pointer is empty.
// Depends on the C++ library only. The count is not meant for several threads.
#pragma once

#include <memory>
#include <utility>

namespace MemoryManagement {

template <class T>
class shared_ptr {
public:
    shared_ptr() = default;
    // Takes ownership of `object` (null gives an empty pointer).
    explicit shared_ptr(T* object) : ptr_(object) {}

    T* get() const { return ptr_.get(); }
    T& operator*() const { return *ptr_; }
    T* operator->() const { return ptr_.get(); }
    explicit operator bool() const { return static_cast<bool>(ptr_); }
    long use_count() const { return ptr_.use_count(); }

    void reset() { ptr_.reset(); }
    void reset(T* object) { ptr_.reset(object); }

    bool operator==(const shared_ptr& other) const { return ptr_ == other.ptr_; }

private:
    std::shared_ptr<T> ptr_;
};

template <class T, class... Args>
shared_ptr<T> make_shared(Args&&... args) {
    return shared_ptr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace MemoryManagement
