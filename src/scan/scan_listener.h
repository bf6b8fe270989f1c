#pragma once

#include "scan/protected_places.h"

#include <string>
#include <string_view>

namespace hm {

// Step numbers of the walk that a failure names.
inline constexpr int kStepListFolder = 112; // a folder's entries could not be read
inline constexpr int kStepOpenRoot = 122;   // a root could not be opened as a folder

struct ScanFailure {
    std::string path;        // the folder that failed
    int step = 0;            // the step of the walk that failed
    std::string description; // the system's description of the failure
};

// The one narrow interface through which a scan hands out what it found. The
// result list of the window and the printer of the headless scanner are two
// implementations of it.
//
// All calls come from the thread that runs the scan, one at a time. Folders
// arrive in final result order: roots in the order given, each root's folders
// in pre-order, every result already checked against its whole tree.
class ScanListener {
public:
    virtual ~ScanListener() = default;
    virtual void FolderFound(const std::string& path) = 0;
    virtual void ScanFailed(const ScanFailure& failure) = 0;
    // A root that lies inside a protected place: nothing below it is read, and
    // message says why ("'X' is inside the trash; nothing in it is listed").
    virtual void RootProtected(const std::string& message) { (void)message; }
    // A protected place met below a root (path), which is kept: neither it
    // nor any folder above it is in the result. In result order too.
    virtual void PlaceKept(const std::string& path, ProtectedPlace place)
    {
        (void)path;
        (void)place;
    }
};

} // namespace hm
