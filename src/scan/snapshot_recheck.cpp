#include "scan/snapshot_reader.h"

// Judging again a folder that holds nothing but zero-byte or junk files: its
// listing and the look-ups of its files were made at different moments, and
// a file with data may have come under a new name while an old name came
// back empty. A read that counts lies between two looks at the folder's
// change time that agree.

namespace hm {

// Reads a folder again: whether it holds data now, and whether its entries
// are still those of the first read (the same subfolders).
class FolderSnapshot::Reader::Rechecker final : public FolderEntryVisitor {
public:
    Rechecker(Reader& reader, std::uint32_t index, Handle folder)
        : reader_(reader), folder_(folder), node_(reader.snapshot_.At(index)), seen_(node_.childCount, false)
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
            const int error = reader_.Retried([&] { return reader_.fs_.Inspect(folder_, entry.name, info); });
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
        if (IsPlaceholderFile(entry.name, reader_.style_)) {
            data_ = true; // a file that keeps its folder, as the first read judges it
            return;
        }
        if (info.type != EntryType::RegularFile) {
            data_ = true;
            return;
        }
        const Settings& settings = reader_.settings_;
        const bool junk = settings.junk && settings.junk->Matches(entry.name);
        if (!junk && !settings.fileSizesMatter) {
            data_ = true;
            return;
        }
        if (settings.modifiedAtOrBefore) {
            if (!timeKnown && !lookUp())
                return;
            if (info.modified > *settings.modifiedAtOrBefore) {
                data_ = true;
                return;
            }
        }
        if (junk)
            return;
        if (!sizeKnown && !lookUp())
            return;
        if (info.size != 0)
            data_ = true;
    }

    bool MoreWanted() const override { return !data_ && !reader_.Stopped(); }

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
            if (FolderNameLess(reader_.snapshot_.At(first + middle).Name(), name))
                low = middle + 1;
            else
                high = middle;
        }
        if (low == node_.childCount || reader_.snapshot_.At(first + low).Name() != name)
            return false;
        seen_[low] = true;
        return true;
    }

    Reader& reader_;
    Handle folder_;
    const SnapshotNode& node_;
    std::vector<bool> seen_;
    bool data_ = false;
    bool changed_ = false;
    int error_ = 0;
};

bool FolderSnapshot::Reader::NeedsRecheck(std::uint16_t flags, bool junkSeen)
{
    using F = SnapshotNode;
    return !(flags & (F::DirectNonZero | F::Failed | F::HoldsProtected | F::kRuledOut)) &&
           ((flags & F::DirectFiles) || junkSeen);
}

std::uint16_t FolderSnapshot::Reader::Recheck(std::uint32_t index, Handle folder)
{
    FolderIdentity before;
    int error = Retried([&] { return fs_.Identify(folder, before); });
    for (int read = 0; error == 0 && read < kRereads; ++read) {
        error = Retried([&] { return fs_.RewindFolder(folder); });
        if (error != 0)
            break;
        Rechecker again(*this, index, folder);
        error = Retried([&] { return fs_.ListFolder(folder, again); });
        if (again.Data())
            return SnapshotNode::DirectNonZero; // whenever it came, the folder is not empty
        if (error == 0)
            error = again.Error();
        FolderIdentity after;
        if (error == 0)
            error = Retried([&] { return fs_.Identify(folder, after); });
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
    if (error == ECANCELED && Stopped())
        return SnapshotNode::TreeIncomplete;
    RecordError(index, error != 0 ? error : FolderSnapshot::kKeptChanging);
    return SnapshotNode::Failed;
}

} // namespace hm
