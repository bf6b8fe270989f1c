#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The list both windows' lists are made of: an ordered sequence of items, each
// a text and a check state. Positions count from 1. Equal texts may stand in
// several items; the list is never sorted.
//
// Every change is announced to one observer, so a view can follow the list
// without the list knowing about views.
//
// Built for a million rows: the texts are packed into large blocks, and a row
// costs a pointer and a byte beside its text; checking every row is one pass
// over the bytes.
class ListModel {
public:
    struct Item {
        std::string text;
        bool checked = false;
    };

    // Texts gathered elsewhere (on the scan's thread, say) and appended in one
    // go; packed, so a batch costs no allocation per text.
    class Batch {
    public:
        void Add(std::string_view text)
        {
            text_.append(text);
            ends_.push_back(text_.size());
        }
        std::size_t Size() const { return ends_.size(); }
        bool Empty() const { return ends_.empty(); }

    private:
        friend class ListModel;
        std::string text_;
        std::vector<std::size_t> ends_;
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

    ListModel() = default;
    ListModel(ListModel&&) = default;
    ListModel& operator=(ListModel&&) = default;

    void SetObserver(Observer* observer) { observer_ = observer; }

    std::size_t Count() const { return rows_.size(); }
    bool IsValidPosition(std::size_t position) const { return position >= 1 && position <= rows_.size(); }

    // Appends after the last item; the new item starts unchecked unless told.
    void Add(std::string_view text, bool checked = false);
    void Append(const std::vector<Item>& items);
    void Append(const Batch& batch, bool checked);

    // Position from 1. The accessors throw std::out_of_range outside 1..Count().
    std::string Text(std::size_t position) const { return std::string(TextView(position)); }
    std::string_view TextView(std::size_t position) const;
    bool Checked(std::size_t position) const;
    void SetChecked(std::size_t position, bool checked);
    void SetAllChecked(bool checked);
    void Remove(std::size_t position); // later items move up by one
    // Removes the items at the given 0-based indexes, which must be ascending.
    void RemoveIndexes(const std::vector<std::size_t>& ascending);
    void Clear();

    // Without a position check, for a view asking for the rows it shows.
    std::string_view TextAt(std::size_t index) const;
    bool CheckedAt(std::size_t index) const { return checked_[index] != 0; }

    // A copy of every item, for small lists and tests.
    std::vector<Item> Items() const;

private:
    std::size_t Index(std::size_t position) const;
    // Copies a text into the blocks and returns where it went.
    const char* Store(std::string_view text);
    void BeginAppend(std::size_t count);

    // Each row points at its text in a block: its length (4 bytes) and then
    // its bytes.
    std::vector<const char*> rows_;
    std::vector<std::uint8_t> checked_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
    Observer* observer_ = nullptr;
};

} // namespace hm
