#pragma once

#include "platform/filesystem.h"
#include "scan/entry_verdict.h"
#include "scan/read_records.h"
#include "scan/snapshot_nodes.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace hm {

// Judges again a folder that holds nothing but zero-byte or junk files: its
// listing and the look-ups of its files were made at different moments, and
// a file with data may have come under a new name while an old name came
// back empty. A read that counts lies between two looks at the folder's
// change time that agree.
class FolderRecheck {
public:
    struct Rules {
        const EntryVerdict& verdict;
        std::optional<std::int64_t> modifiedAtOrBefore;
    };

    FolderRecheck(FileSystem& fs, const std::atomic<bool>& stop, const SnapshotNodes& nodes, ReadRecords& records,
                  const Rules& rules)
        : fs_(fs), stop_(stop), nodes_(nodes), records_(records), rules_(rules)
    {
    }

    // Reads the folder of node index once more, up to kRereads times until
    // two looks at its change time agree: 0 when it still holds nothing but
    // such files and its subfolders are those read, DirectNonZero when it
    // holds data now, Failed when it kept changing or a call failed (the
    // error recorded), TreeIncomplete after a stop.
    std::uint16_t Run(std::uint32_t index, FileSystem::Handle folder);

    static constexpr int kRereads = 3;

private:
    class Reading;

    FileSystem& fs_;
    const std::atomic<bool>& stop_;
    const SnapshotNodes& nodes_;
    ReadRecords& records_;
    const Rules& rules_;
};

} // namespace hm
