#include "scan/reading_order.h"

namespace hm {

ReadingOrder::ReadingOrder() = default;

ReadingOrder::~ReadingOrder()
{
    Clear([](PendingFolder*) {});
    for (Place* place : spare_)
        delete place;
}

void ReadingOrder::Begin(PendingFolder* root)
{
    InsertBefore(&ends_, root);
}

ReadingOrder::Place* ReadingOrder::Take(ReadTask& task)
{
    // The places being read in front of the earliest folder to hand out
    // are at most one a reader.
    Place* earliest = ends_.next;
    while (earliest != &ends_ && !earliest->folder)
        earliest = earliest->next;
    if (earliest == &ends_)
        return nullptr;
    PendingFolder* top = earliest->folder;
    task.parent = top;
    task.node = top->firstChild + top->next;
    // The subfolder's own subfolders come before its later siblings, and
    // after what its earlier siblings hold.
    Place* place = InsertBefore(earliest, nullptr);
    if (++top->next == top->count)
        Unlink(earliest);
    return place;
}

void ReadingOrder::Fill(Place* place, PendingFolder* found)
{
    if (found)
        place->folder = found;
    else
        Unlink(place);
}

ReadingOrder::Place* ReadingOrder::InsertBefore(Place* next, PendingFolder* folder)
{
    Place* place;
    if (spare_.empty()) {
        place = new Place;
    } else {
        place = spare_.back();
        spare_.pop_back();
    }
    *place = Place{folder, next->previous, next};
    next->previous->next = place;
    next->previous = place;
    return place;
}

void ReadingOrder::Unlink(Place* place)
{
    place->previous->next = place->next;
    place->next->previous = place->previous;
    spare_.push_back(place);
}

} // namespace hm
