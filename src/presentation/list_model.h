#pragma once

#include "base/path_tree.h"

#include <cstddef>
#include <cstdint>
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
// Built for a million rows and for deep trees: the texts are held as a tree of
// names (PathTree), so a row costs a node and a byte beside its own name and
// the rows of a 100,000-deep chain hold 100,000 names, not 10 GB of paths;
// checking every row is one pass over the bytes.
class ListModel {
public:
    struct Item {
        std::string text;
        bool checked = false;
    };

    // Texts gathered elsewhere (on the scan's thread, say) and appended in one
    // go; held as names too, so a batch costs no allocation per text.
    class Batch {
    public:
        Batch() : Batch(kNativeSeparator) {}
        explicit Batch(char separator) : tree_(separator) {}
        void Add(std::string_view text) { rows_.push_back(tree_.Add(text)); }
        std::size_t Size() const { return rows_.size(); }
        bool Empty() const { return rows_.empty(); }
        const PathTree& Tree() const { return tree_; }
        PathTree::Node NodeAt(std::size_t index) const { return rows_[index]; }
        // The texts at the given 0-based indexes, in that order, name by name.
        Batch Pick(const std::vector<std::size_t>& indexes) const { return Copied(tree_, rows_, indexes); }

    private:
        friend class ListModel;
        static Batch Copied(const PathTree& tree, const std::vector<PathTree::Node>& rows,
                            const std::vector<std::size_t>& indexes);
        PathTree tree_;
        std::vector<PathTree::Node> rows_;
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

    ListModel() : ListModel(kNativeSeparator) {}
    explicit ListModel(char separator) : tree_(separator) {}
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
    std::string Text(std::size_t position) const { return TextAt(Index(position)); }
    bool Checked(std::size_t position) const;
    void SetChecked(std::size_t position, bool checked);
    void SetAllChecked(bool checked);
    void Remove(std::size_t position); // later items move up by one
    // Removes the items at the given 0-based indexes, which must be ascending.
    void RemoveIndexes(const std::vector<std::size_t>& ascending);
    void Clear();

    // Without a position check, for a view asking for the rows it shows.
    std::string TextAt(std::size_t index) const { return tree_.Path(rows_[index]); }
    bool CheckedAt(std::size_t index) const { return checked_[index] != 0; }
    // The texts as a tree, and where a row's text stands in it.
    const PathTree& Tree() const { return tree_; }
    PathTree::Node NodeAt(std::size_t index) const { return rows_[index]; }

    // The texts of the items at the given 0-based indexes, in that order, as
    // a batch: name by name, so a deep chain's rows cost their names.
    Batch Rows(const std::vector<std::size_t>& indexes) const { return Batch::Copied(tree_, rows_, indexes); }

    // A copy of every item, for small lists and tests.
    std::vector<Item> Items() const;

private:
    std::size_t Index(std::size_t position) const;
    void BeginAppend(std::size_t count);

    PathTree tree_;
    std::vector<PathTree::Node> rows_;
    std::vector<std::uint8_t> checked_;
    Observer* observer_ = nullptr;
};

} // namespace hm
