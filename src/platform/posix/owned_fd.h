#pragma once

#include "base/owned.h"

#include <unistd.h>

namespace hm {

// A file descriptor closed when it goes out of scope.
struct DescriptorClose {
    using Value = int;
    static int None() { return -1; }
    void operator()(int fd) const { ::close(fd); }
};
using OwnedFd = Owned<DescriptorClose>;

} // namespace hm
