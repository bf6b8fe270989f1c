#include "scan/listing_collector.h"

#include "scan/retried_call.h"
#include "scan/snapshot_node.h"

namespace hm {

void ListingCollector::Entry(const FolderEntry& entry)
{
    using F = SnapshotNode;
    Known known{entry.type, entry.sizeKnown, entry.size, entry.timeKnown, entry.modified, false};
    if (known.type == EntryType::Unknown) {
        if (LookUp(entry, known) != 0)
            return; // the folder is not read completely (failure)
    }
    if (known.type == EntryType::Folder && entry.name.size() <= 0xFFFF) {
        marks.Note(entry.name, true, style_);
        children_.push_back(ChildName{names_.Add(entry.name), static_cast<std::uint16_t>(entry.name.size()),
                                      entry.hidden, TooNew(entry, known), false});
        return;
    }
    marks.Note(entry.name, false, style_);
    // Once the folder holds a file with data, no other file can change
    // what it says.
    if ((flags & (F::DirectFiles | F::DirectNonZero)) == (F::DirectFiles | F::DirectNonZero))
        return;
    EntryVerdict::Kind kind = rules_.verdict.Of(entry.name, known.type, known.sizeKnown, known.size);
    if (kind == EntryVerdict::Kind::Folder)
        kind = EntryVerdict::Kind::NotRegular; // a name too long to keep: it counts as a file
    switch (kind) {
    case EntryVerdict::Kind::Placeholder:
        flags |= F::DirectFiles | F::DirectNonZero;
        return;
    case EntryVerdict::Kind::Junk:
        // A junk file doesn't count, but its age does.
        if (!(flags & F::DirectNonZero) && TooNew(entry, known))
            flags |= F::DirectNonZero;
        junkSeen = true;
        return;
    default:
        break;
    }
    flags |= F::DirectFiles;
    if (flags & F::DirectNonZero)
        return;
    // Where no size matters, any file counts as one with data.
    if (kind == EntryVerdict::Kind::NotRegular || !rules_.verdict.SizesMatter()) {
        flags |= F::DirectNonZero;
        return;
    }
    // Its age can't wait (the size look-up may never come); judging it
    // looks the size up too.
    if (TooNew(entry, known)) {
        flags |= F::DirectNonZero;
        return;
    }
    // Otherwise looked up once the listing is over, and only while this
    // folder could still hold nothing but zero-byte files (most often the
    // first file settles it).
    if (!known.sizeKnown) {
        unsized_.Add(entry.name);
        return;
    }
    if (known.size != 0)
        flags |= F::DirectNonZero;
}

// Looks the entry up once; an entry whose type can't be told counts as a
// file, never as nothing, and one whose time can't be read as new. Whatever
// the reason (gone since the listing, too), a look-up that fails leaves the
// folder not read completely.
int ListingCollector::LookUp(const FolderEntry& entry, Known& known)
{
    EntryInfo info;
    const int error = RetriedCall(stop_, [&] { return fs_.Inspect(folder_, entry.name, info); });
    known.lookedUp = true;
    if (error != 0) {
        if (failure == 0)
            failure = error;
        if (known.type == EntryType::Unknown)
            known.type = EntryType::Other;
        return error;
    }
    if (known.type == EntryType::Unknown)
        known.type = info.type;
    known.sizeKnown = true;
    known.size = info.size;
    known.timeKnown = true;
    known.modified = info.modified;
    return 0;
}

// Whether the entry was modified after the age limit; one whose time can't
// be read counts as new.
bool ListingCollector::TooNew(const FolderEntry& entry, Known& known)
{
    const std::optional<std::int64_t>& limit = rules_.modifiedAtOrBefore;
    if (!limit)
        return false;
    if (!known.timeKnown && !known.lookedUp)
        LookUp(entry, known);
    return !known.timeKnown || known.modified > *limit;
}

} // namespace hm
