#pragma once

#include "scan/pending_folder.h"

#include <cstdint>
#include <vector>

namespace hm {

// A subfolder handed to a reader: the folder it lies in, and its node.
struct ReadTask {
    PendingFolder* parent;
    std::uint32_t node;
};

// Which folder is read next. The folders with children still to be handed
// out, and the subfolders being read, form a list in result order; a reader
// takes the earliest subfolder not yet taken, and the place it leaves in the
// list takes what that subfolder turns out to hold. So one reader alone goes
// depth first, several go depth first through the earliest part together and
// the first results are read first; the folders waiting with open handles are
// no more than the ancestors of those being read.
//
// Not safe for threads by itself: its caller holds one lock around it.
class ReadingOrder {
public:
    // A place in the order: a folder with subfolders still to hand out, or
    // (folder null) a subfolder being read, whose place waits for what it finds.
    struct Place {
        PendingFolder* folder;
        Place* previous;
        Place* next;
    };

    ReadingOrder();
    ~ReadingOrder();
    ReadingOrder(const ReadingOrder&) = delete;
    ReadingOrder& operator=(const ReadingOrder&) = delete;

    // The root, read, with subfolders to hand out.
    void Begin(PendingFolder* root);

    // Hands out the earliest subfolder not yet taken; null when none is left
    // to hand out now (others may still be being read).
    Place* Take(ReadTask& task);

    // The subfolder of place is read: what it found (a folder with children
    // still to hand out, or null) takes its place.
    void Fill(Place* place, PendingFolder* found);

    // Takes every folder still in the order out, handing each to drop (a stop
    // leaves them).
    template <typename Drop>
    void Clear(Drop drop)
    {
        while (ends_.next != &ends_) {
            Place* left = ends_.next;
            if (left->folder)
                drop(left->folder);
            Unlink(left);
        }
    }

private:
    Place* InsertBefore(Place* next, PendingFolder* folder);
    void Unlink(Place* place);

    Place ends_{nullptr, &ends_, &ends_}; // ends_.next is the earliest
    std::vector<Place*> spare_;
};

} // namespace hm
