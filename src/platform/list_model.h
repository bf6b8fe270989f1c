#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace hm {

// The list both windows' lists are made of: an ordered sequence of items, each
// a text and a check state. Positions count from 1. Equal texts may stand in
// several items; the list is never sorted.
//
// Every change is announced to one observer, so a view can follow the list
// without the list knowing about views.
class ListModel {
public:
    struct Item {
        std::string text;
        bool checked = false;
    };

    struct Observer {
        virtual ~Observer() = default;
        virtual void ItemsAboutToBeAppended(std::size_t first, std::size_t last) = 0; // 0-based
        virtual void ItemsAppended() = 0;
        virtual void ItemsAboutToBeRemoved(std::size_t first, std::size_t last) = 0;
        virtual void ItemsRemoved() = 0;
        virtual void ItemsChanged(std::size_t first, std::size_t last) = 0;
        virtual void AboutToReset() = 0;
        virtual void Reset() = 0;
    };

    void SetObserver(Observer* observer) { observer_ = observer; }

    std::size_t Count() const { return items_.size(); }
    bool IsValidPosition(std::size_t position) const { return position >= 1 && position <= items_.size(); }

    // Appends after the last item; the new item starts unchecked unless told.
    void Add(std::string text, bool checked = false);
    void Append(std::vector<Item> items);

    // Position from 1. The accessors throw std::out_of_range outside 1..Count().
    const std::string& Text(std::size_t position) const;
    bool Checked(std::size_t position) const;
    void SetChecked(std::size_t position, bool checked);
    void SetAllChecked(bool checked);
    void Remove(std::size_t position); // later items move up by one
    // Removes the items at the given 0-based indexes, which must be ascending.
    void RemoveIndexes(const std::vector<std::size_t>& ascending);
    void Clear();

    const std::vector<Item>& Items() const { return items_; }

private:
    std::size_t Index(std::size_t position) const;

    std::vector<Item> items_;
    Observer* observer_ = nullptr;
};

} // namespace hm
