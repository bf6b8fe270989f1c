#pragma once

#include <utility>

namespace hm {

// Closes what it holds when it goes out of scope: one wrapper for every kind
// of handle the program opens (a descriptor, a Win32 handle, a folder of the
// FileSystem seam). Close says what holds nothing and how to close:
//   struct Close {
//       using Value = ...;
//       static Value None();
//       void operator()(Value value) const;  // never given None()
//   };
// A Close may carry state (the file system a folder handle belongs to).
template <typename Close>
class Owned {
public:
    using Value = typename Close::Value;

    Owned() = default;
    explicit Owned(Value value, Close close = {}) : value_(value), close_(std::move(close)) {}
    ~Owned() { Reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : value_(other.release()), close_(other.close_) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            Reset(other.release());
            close_ = other.close_;
        }
        return *this;
    }

    Value get() const { return value_; }
    bool ok() const { return value_ != Close::None(); }
    // Gives up ownership without closing.
    Value release() { return std::exchange(value_, Close::None()); }
    // Closes what it held and holds value instead.
    void Reset(Value value = Close::None())
    {
        if (value_ != Close::None())
            close_(value_);
        value_ = value;
    }
    // Closes what it held and lets a call that opens write the new value.
    Value& out()
    {
        Reset();
        return value_;
    }

private:
    Value value_ = Close::None();
    Close close_{};
};

} // namespace hm
