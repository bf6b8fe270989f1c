#pragma once

namespace hm {

// Lets this process hold as many open files as the system allows it: the
// soft limit raised to the hard one, as many tools do at start, so that a
// scan keeps open every folder it will read from. Nothing where the system
// has no such limit (Windows).
void RaiseOpenFileLimit();

} // namespace hm
