#pragma once

namespace hm {

// Which of the standard streams the program was started without.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Called first thing in main(), before anything opens a file. A program
// started with descriptor 0, 1 or 2 closed (`prog >&-`) would hand that
// number to the next file it opens, and whatever it prints would land in
// that file: a trash record, a settings file. Each closed one is opened on
// the null device here, so nothing else can take its place; the answer says
// which were closed, so a program can tell its user that its output went
// nowhere. On Windows, where files are opened as handles that never take a
// standard stream's place, nothing needs doing.
ClosedStandardStreams OpenClosedStandardStreams();

} // namespace hm
