/*
 * Keeps an ordered list of texts and check flags: each text is a node in a PathTree, and each flag
 * is a byte in checked_, which always has the same length as rows_. Appends, removals and clears
 * call the observer once before the vectors change and once after, so a view sees the old state on
 * the first call and the new one on the second. Check changes are announced afterwards with
 * ItemsChanged. Public positions count from 1 and Index turns them into 0-based indexes. A Batch
 * carries its own tree, which Append merges into the list's tree name by name.
 */
#include "presentation/list_model.h"

#include "platform/process_memory.h"

#include <algorithm>
#include <stdexcept>

namespace hm {

// Builds a batch with the source tree's separator and copies only the chosen nodes into the
// batch's own tree; the nodes Copy returns become its rows. A repeated index gives a repeated row.
// rows.at throws std::out_of_range for an index past the end, before anything is copied.
ListModel::Batch ListModel::Batch::Copied(const PathTree& tree, const std::vector<PathTree::Node>& rows,
                                          const std::vector<std::size_t>& indexes)
{
    Batch batch(tree.Separator());
    std::vector<PathTree::Node> nodes;
    nodes.reserve(indexes.size());
    for (const std::size_t i : indexes)
        nodes.push_back(rows.at(i));
    batch.rows_ = batch.tree_.Copy(tree, nodes);
    return batch;
}

// Position 3 in a 5-row list gives index 2; position 0 or 6 throws, and nothing has changed at
// that point.
std::size_t ListModel::Index(std::size_t position) const
{
    if (!IsValidPosition(position))
        throw std::out_of_range("Invalid list position " + std::to_string(position));
    return position - 1;
}

// Announces the 0-based rows rows_.size() to rows_.size()+count-1 before they exist: with 4 rows
// and count 3 that is 4..6. It must run before rows_ grows, and with count 0 the last index would
// fall below the first, which is why callers return early on empty input.
void ListModel::BeginAppend(std::size_t count)
{
    if (observer_)
        observer_->ItemsAboutToBeAppended(rows_.size(), rows_.size() + count - 1);
}

void ListModel::Add(std::string_view text, bool checked)
{
    // The text enters the tree before the observer hears of a row, so if Add throws, rows_,
    // checked_ and the view are left as they were.
    const PathTree::Node at = tree_.Add(text);
    BeginAppend(1);
    rows_.push_back(at);
    checked_.push_back(checked ? 1 : 0);
    if (observer_)
        observer_->ItemsAppended();
}

void ListModel::Append(const std::vector<Item>& items)
{
    if (items.empty())
        return;
    // All nodes are made first; only then is the view told, and rows_ and checked_ grow together
    // right after.
    std::vector<PathTree::Node> stored;
    stored.reserve(items.size());
    for (const Item& item : items)
        stored.push_back(tree_.Add(item.text));
    BeginAppend(items.size());
    rows_.insert(rows_.end(), stored.begin(), stored.end());
    for (const Item& item : items)
        checked_.push_back(item.checked ? 1 : 0);
    if (observer_)
        observer_->ItemsAppended();
}

void ListModel::Append(const Batch& batch, bool checked)
{
    if (batch.Empty())
        return;
    // Name by name: no text of the batch is spelled out whole.
    const std::vector<PathTree::Node> mapped = tree_.Merge(batch.tree_);
    // mapped is indexed by the batch tree's node value, so mapped[node] is where the same chain of
    // names now stands in this list's tree.
    std::vector<PathTree::Node> stored;
    stored.reserve(batch.Size());
    for (PathTree::Node node : batch.rows_)
        stored.push_back(mapped[node]);
    BeginAppend(batch.Size());
    rows_.insert(rows_.end(), stored.begin(), stored.end());
    // Every row of the batch takes the same check state.
    checked_.insert(checked_.end(), batch.Size(), checked ? 1 : 0);
    if (observer_)
        observer_->ItemsAppended();
}

bool ListModel::Checked(std::size_t position) const
{
    return CheckedAt(Index(position));
}

// Only the one row is reported as changed.
void ListModel::SetChecked(std::size_t position, bool checked)
{
    const std::size_t i = Index(position);
    checked_[i] = checked ? 1 : 0;
    if (observer_)
        observer_->ItemsChanged(i, i);
}

// An empty list announces nothing; otherwise the whole range 0..Count()-1 is reported in one call.
void ListModel::SetAllChecked(bool checked)
{
    if (rows_.empty())
        return;
    std::fill(checked_.begin(), checked_.end(), checked ? 1 : 0);
    if (observer_)
        observer_->ItemsChanged(0, rows_.size() - 1);
}

// Removing position 1 of three rows erases index 0, and the former positions 2 and 3 become 1 and
// 2.
void ListModel::Remove(std::size_t position)
{
    const std::size_t i = Index(position);
    if (observer_)
        observer_->ItemsAboutToBeRemoved(i, i);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    checked_.erase(checked_.begin() + static_cast<std::ptrdiff_t>(i));
    if (observer_)
        observer_->ItemsRemoved();
}

void ListModel::RemoveIndexes(const std::vector<std::size_t>& ascending)
{
    if (ascending.empty())
        return;
    if (ascending.size() == 1) {
        // Remove takes a 1-based position, hence the +1. A single index here also throws
        // std::out_of_range when past the end.
        Remove(ascending.front() + 1);
        return;
    }
    // Many removals at once: one reset is far cheaper for a view than
    // thousands of single-row removals. The names stay in the tree until
    // the list is cleared.
    if (observer_)
        observer_->AboutToReset();
    // Compacts in one pass: next walks the ascending indexes and kept is where the next surviving
    // row goes. Removing {1,3} from a b c d e keeps a, skips b, moves c to 1, skips d, moves e to
    // 2, leaving a c e.
    std::size_t next = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (next < ascending.size() && ascending[next] == i) {
            ++next;
            continue;
        }
        rows_[kept] = rows_[i];
        checked_[kept] = checked_[i];
        ++kept;
    }
    rows_.resize(kept);
    checked_.resize(kept);
    if (observer_)
        observer_->Reset();
}

void ListModel::Clear()
{
    if (observer_)
        observer_->AboutToReset();
    // Given back, not kept: the next scan may be far smaller.
    std::vector<PathTree::Node>().swap(rows_);
    std::vector<std::uint8_t>().swap(checked_);
    // Read before tree_.Clear(), which would make the size zero.
    const bool wasLarge = tree_.Size() > 100000;
    tree_.Clear();
    // After a long list, hand the freed pages back, so that one scan after
    // another doesn't grow the process.
    if (wasLarge)
        GiveBackFreeMemory();
    if (observer_)
        observer_->Reset();
}

std::vector<ListModel::Item> ListModel::Items() const
{
    std::vector<Item> items;
    items.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        items.push_back(Item{std::string(TextAt(i)), checked_[i] != 0});
    return items;
}

} // namespace hm
