// QFunction<Signature>: a copyable, owning wrapper of any callable (lambdas handed to
// actions, button callbacks, message-box answers). Copies are independent: each owns
// its own copy of the callable. Calling an empty one does nothing and, for a
// signature with a result, returns a value-initialised result (false, 0, empty).
// Depends on the C++ library only. Not thread-safe (nothing in the game needs it).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

template <class Signature>
class QFunction;

template <class Result, class... Args>
class QFunction<Result(Args...)> {
public:
    QFunction() = default;

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, QFunction>>>
    QFunction(F&& callable) : function_(std::forward<F>(callable)) {}

    Result operator()(Args... args) const {
        if (!function_) return Result();
        return function_(std::forward<Args>(args)...);
    }

    void Clear() { function_ = nullptr; }
    bool IsEmpty() const { return !function_; }
    explicit operator bool() const { return static_cast<bool>(function_); }

private:
    std::function<Result(Args...)> function_;
};
