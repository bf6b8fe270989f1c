#include "scan/folder_recheck.h"

#include "scan/folder_rules.h"
#include "scan/folder_snapshot.h"
#include "scan/retried_call.h"

#include <algorithm>
#include <vector>

namespace hm {

// One more read of the folder: whether it holds data now, and whether its
// entries are still those of the first read (the same subfolders).
class FolderRecheck::Reading final : public FolderEntryVisitor {
public:
    Reading(const FolderRecheck& check, std::uint32_t index, FileSystem::Handle folder)
        : check_(check), folder_(folder), node_(check.nodes_.At(index)), seen_(node_.childCount, false)
    {
    }

    void Entry(const FolderEntry& entry) override
    {
        if (data_ || changed_ || error_ != 0)
            return;
        EntryInfo info{entry.type, entry.size, entry.modified};
        bool sizeKnown = entry.sizeKnown;
        bool timeKnown = entry.timeKnown;
        const auto lookUp = [&] {
            const int error =
                RetriedCall(check_.stop_, [&] { return check_.fs_.Inspect(folder_, entry.name, info); });
            if (error == ENOENT)
                changed_ = true;
            else if (error != 0)
                error_ = error;
            sizeKnown = timeKnown = true;
            return error == 0;
        };
        if (info.type == EntryType::Unknown && !lookUp())
            return;
        if (info.type == EntryType::Folder) {
            if (!Match(entry.name))
                changed_ = true;
            return;
        }
        const EntryVerdict& verdict = check_.rules_.verdict;
        EntryVerdict::Kind kind = verdict.Of(entry.name, info.type, sizeKnown, info.size);
        // A placeholder keeps its folder, as the first read judges it; where
        // no size matters, any file counts as one with data.
        if (kind == EntryVerdict::Kind::Placeholder || kind == EntryVerdict::Kind::NotRegular ||
            (kind == EntryVerdict::Kind::Data && !verdict.SizesMatter())) {
            data_ = true;
            return;
        }
        if (const std::optional<std::int64_t>& limit = check_.rules_.modifiedAtOrBefore) {
            if (!timeKnown && !lookUp())
                return;
            if (info.modified > *limit) {
                data_ = true;
                return;
            }
        }
        if (kind == EntryVerdict::Kind::SizeUnknown) {
            if (!lookUp())
                return;
            kind = verdict.Of(entry.name, info.type, true, info.size);
        }
        if (!EntryVerdict::LeavesEmpty(kind))
            data_ = true;
    }

    bool MoreWanted() const override { return !data_ && !check_.stop_.load(std::memory_order_relaxed); }

    bool Data() const { return data_; }
    // Gone, come or renamed since the first read.
    bool Changed() const { return changed_ || std::find(seen_.begin(), seen_.end(), false) != seen_.end(); }
    int Error() const { return error_; }

private:
    // Marks the subfolder of the first read that has this name; false when
    // there is none.
    bool Match(std::string_view name)
    {
        const std::uint32_t first = node_.firstChild;
        std::uint32_t low = 0;
        std::uint32_t high = node_.childCount;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (FolderNameLess(check_.nodes_.At(first + middle).Name(), name))
                low = middle + 1;
            else
                high = middle;
        }
        if (low == node_.childCount || check_.nodes_.At(first + low).Name() != name)
            return false;
        seen_[low] = true;
        return true;
    }

    const FolderRecheck& check_;
    FileSystem::Handle folder_;
    const SnapshotNode& node_;
    std::vector<bool> seen_;
    bool data_ = false;
    bool changed_ = false;
    int error_ = 0;
};

std::uint16_t FolderRecheck::Run(std::uint32_t index, FileSystem::Handle folder)
{
    const auto retried = [&](auto call) { return RetriedCall(stop_, call); };
    FolderIdentity before;
    int error = retried([&] { return fs_.Identify(folder, before); });
    for (int read = 0; error == 0 && read < kRereads; ++read) {
        error = retried([&] { return fs_.RewindFolder(folder); });
        if (error != 0)
            break;
        Reading again(*this, index, folder);
        error = retried([&] { return fs_.ListFolder(folder, again); });
        if (again.Data())
            return SnapshotNode::DirectNonZero; // whenever it came, the folder is not empty
        if (error == 0)
            error = again.Error();
        FolderIdentity after;
        if (error == 0)
            error = retried([&] { return fs_.Identify(folder, after); });
        if (error != 0)
            break;
        if (!again.Changed() && after.changed == before.changed)
            return 0;
        before = after;
    }
    // A file system that can neither rewind a listing nor tell a change
    // time: the first read stands, as nothing better can be had.
    if (error == ENOSYS)
        return 0;
    if (error == ECANCELED && stop_.load(std::memory_order_relaxed))
        return SnapshotNode::TreeIncomplete;
    records_.RecordError(index, error != 0 ? error : FolderSnapshot::kKeptChanging);
    return SnapshotNode::Failed;
}

} // namespace hm
