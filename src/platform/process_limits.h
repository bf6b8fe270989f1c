#pragma once

#include <cstddef>

namespace hm {

// Lets this process hold as many open files as the system allows it: the
// soft limit raised to the hard one, as many tools do at start, so that a
// scan keeps open every folder it will read from. Nothing where the system
// has no such limit (Windows).
void RaiseOpenFileLimit();

// How many files this process may hold open at once; where the system sets
// no such limit, a number larger than any scan needs.
std::size_t OpenFileLimit();

} // namespace hm
