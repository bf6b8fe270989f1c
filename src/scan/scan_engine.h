#pragma once

#include "platform/filesystem.h"
#include "scan/protected_places.h"
#include "scan/scan_listener.h"
#include "scan/scan_options_source.h"
#include "scan/scan_progress.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace hm {

// Why a root that opened as a folder is still none a scan can take: it lies
// on one of the kernel's own file systems, whose folders show the running
// system (/proc/PID/net and the like would list as empty). Empty when it can.
std::string RootRefusal(FileSystem& fileSystem, FileSystem::Handle folder);

// The empty-folder search.
//
// A folder strictly below a root is in the result when
//  (a) neither the system-directory rule nor the ignore-name rule excludes it,
//  (b) the hidden-folder rule doesn't (it is on, the folder is hidden and no
//      file lies directly in it), and
//  (c) its whole tree holds no file, or, with the zero-byte rule on, every file
//      in its tree is a regular file of 0 bytes.
// Excluded folders are still entered. Links are never entered nor reported;
// anything that is not a real folder counts as a file. A folder that can't be
// read is a failure, and neither it nor any folder above it is in the result.
// A protected place (protected_places.h) is not even read, and no folder above
// it is in the result; a root inside one yields nothing but a word of why.
class ScanEngine {
public:
    // Reading waits on the device far more than on the processor: on a cold
    // disk more reads in flight pay even on two cores (32 read a cold tree of
    // 100,000 folders on a virtual disk in 0.88 of the time 16 take), and on a
    // warm one only as many as processors read. So the readers are chosen for
    // the device: this many at most, let in while reads keep waiting.
    static constexpr unsigned kDefaultReaders = 32;

    // threads: how many threads read; 0 picks kDefaultReaders.
    ScanEngine(FileSystem& fileSystem, ScanOptionsSource& options, unsigned threads = 0);

    // Walks one root and hands its results and failures to the listener. The
    // root itself is never reported. Once StopScan is true nothing more is
    // handed out: what went out is the start of the whole result.
    void SearchEmptyFoldersinFolder(const std::string& root, ScanListener& listener,
                                    const std::atomic<bool>& StopScan, ScanProgress* progress = nullptr);

    // Walks the roots in order; a root that can't be opened is reported and
    // the next root goes on. StopScan is tested before each root.
    void ScanRoots(const std::vector<std::string>& roots, ScanListener& listener,
                   const std::atomic<bool>& StopScan, ScanProgress* progress = nullptr);

    // How many folder handles a scan may hold open for folders still to be
    // read (beyond that, folders are reopened from the root). By default a
    // quarter of the open files the process may have, from 128 to 4096.
    void SetOpenFolderLimit(std::size_t limit) { openFolderLimit_ = limit; }

    // Whether results go out as soon as they are decided, while the tree is
    // still being read (the default), or only once a root's whole tree is read.
    void SetResultsAsRead(bool asRead) { resultsAsRead_ = asRead; }

private:
    FileSystem& fileSystem_;
    ScanOptionsSource& options_;
    unsigned threads_;
    std::size_t openFolderLimit_ = 128;
    bool resultsAsRead_ = true;
    ProtectedPlaces places_ = ProtectedPlaces::ForThisUser();
};

} // namespace hm
