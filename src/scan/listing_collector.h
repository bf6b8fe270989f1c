#pragma once

#include "platform/filesystem.h"
#include "scan/entry_verdict.h"
#include "scan/listing_marks.h"
#include "scan/name_arena.h"
#include "scan/unsized_files.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace hm {

// A subfolder as one listing found it.
struct ChildName {
    const char* name; // in the reader's NameArena
    std::uint16_t length;
    bool hidden;
    bool tooNew;
    bool kept; // kept itself (what lies in it is read as anywhere else)
};

// Takes one folder's listing in: its subfolders go to children (their names
// to the arena), what its files say of it to flags (SnapshotNode's Direct
// ones), and the regular files whose sizes still decide to unsized.
class ListingCollector final : public FolderEntryVisitor {
public:
    struct Rules {
        const EntryVerdict& verdict;
        std::optional<std::int64_t> modifiedAtOrBefore; // anything newer holds its folder as data does
    };

    ListingCollector(FileSystem& fs, FileSystem::Handle folder, const std::atomic<bool>& stop, const Rules& rules,
                     NameArena& names, std::vector<ChildName>& children, UnsizedFiles& unsized)
        : fs_(fs), folder_(folder), stop_(stop), rules_(rules), style_(rules.verdict.Style()), names_(names),
          children_(children), unsized_(unsized)
    {
    }

    void Entry(const FolderEntry& entry) override;
    bool MoreWanted() const override { return !stop_.load(std::memory_order_relaxed); }

    std::uint16_t flags = 0;
    ListingMarks marks;
    int failure = 0; // the first look-up that failed
    bool junkSeen = false;

private:
    // What is known of the entry: what the listing gave, and what one
    // look-up adds once something needs it (never two for one entry).
    struct Known {
        EntryType type;
        bool sizeKnown;
        std::uint64_t size;
        bool timeKnown;
        std::int64_t modified;
        bool lookedUp;
    };

    int LookUp(const FolderEntry& entry, Known& known);
    bool TooNew(const FolderEntry& entry, Known& known);

    FileSystem& fs_;
    FileSystem::Handle folder_;
    const std::atomic<bool>& stop_;
    const Rules& rules_;
    const PathStyle style_;
    NameArena& names_;
    std::vector<ChildName>& children_;
    UnsizedFiles& unsized_;
};

} // namespace hm
