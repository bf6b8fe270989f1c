#pragma once

// Mounts for one test, undone at the end. Mounting needs root (CI runs as
// root); where it is refused, tests skip with the reason.

#include <cerrno>
#include <cstring>
#include <string>
#ifndef _WIN32
#include <sys/mount.h>
#else
#define MS_BIND 0UL
#endif

namespace hm::testing {

class ScopedMount {
public:
    // A bind mount of source on target.
    static ScopedMount Bind(const std::string& source, const std::string& target)
    {
        ScopedMount m;
        m.Mount(source.c_str(), target, nullptr, MS_BIND);
        return m;
    }
    // A new file system of type (tmpfs, proc, sysfs, ...) on target.
    static ScopedMount OfType(const std::string& type, const std::string& target)
    {
        ScopedMount m;
        m.Mount(type.c_str(), target, type.c_str(), 0);
        return m;
    }

    ScopedMount(ScopedMount&& other) noexcept : target_(std::move(other.target_)), error_(other.error_)
    {
        other.target_.clear();
    }
    ~ScopedMount()
    {
#ifndef _WIN32
        if (!target_.empty())
            ::umount2(target_.c_str(), MNT_DETACH);
#endif
    }

    bool Mounted() const { return !target_.empty(); }
    std::string Why() const { return std::string("cannot mount here: ") + std::strerror(error_); }

private:
    ScopedMount() = default;
    void Mount(const char* source, const std::string& target, const char* type, unsigned long flags)
    {
#ifdef _WIN32
        // Windows mounts volumes at reparse points, which are never entered.
        (void)source, (void)target, (void)type, (void)flags;
        error_ = ENOSYS;
#else
        if (::mount(source, target.c_str(), type, flags, nullptr) == 0)
            target_ = target;
        else
            error_ = errno;
#endif
    }

    std::string target_;
    int error_ = 0;
};

} // namespace hm::testing
