/*
 * Each text is copied once into large blocks as a 4-byte length followed by its bytes. rows_ holds
 * a pointer to that record, and checked_ holds a check byte at the same index. Every change is
 * announced to the observer in pairs: an about-to call before rows_ changes and a done call after
 * it. Public methods take 1-based positions and turn them into indexes through Index, while the
 * *At accessors take 0-based indexes unchecked. Texts of removed rows stay in their blocks until
 * Clear frees every block.
 */
#include "platform/list_model.h"

#include "platform/process_memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hm {
namespace {

// 1 MiB per block. A text whose record is larger gets a block of exactly its own size.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

} // namespace

std::size_t ListModel::Index(std::size_t position) const
{
    if (!IsValidPosition(position))
        throw std::out_of_range("Invalid list position " + std::to_string(position));
    return position - 1;
}

const char* ListModel::Store(std::string_view text)
{
    // The length is kept in 4 bytes, so a longer text can't be stored.
    if (text.size() > 0xFFFFFFFFu)
        throw std::length_error("List text too long");
    const std::size_t need = kLengthBytes + text.size();
    // A new block starts whenever the record doesn't fit in the space left, and the rest of the
    // old block stays unused. Both counters start at 0, so the first Store always allocates. A 2
    // MiB text needs 2 MiB + 4 bytes and gets a block of that size, which is then full.
    if (need > blockSize_ - blockUsed_) {
        blockSize_ = std::max(kBlockSize, need);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    const auto length = static_cast<std::uint32_t>(text.size());
    // memcpy rather than a cast, because a record may begin at any byte offset, so the length is
    // unaligned.
    std::memcpy(at, &length, kLengthBytes);
    if (!text.empty())
        std::memcpy(at + kLengthBytes, text.data(), text.size());
    blockUsed_ += need;
    return at;
}

std::string_view ListModel::TextAt(std::size_t index) const
{
    const char* at = rows_[index];
    std::uint32_t length = 0;
    std::memcpy(&length, at, kLengthBytes);
    return {at + kLengthBytes, length};
}

void ListModel::BeginAppend(std::size_t count)
{
    // count is at least 1 for every caller (Add passes 1 and both Appends return on empty), so
    // last never wraps below first.
    if (observer_)
        observer_->ItemsAboutToBeAppended(rows_.size(), rows_.size() + count - 1);
}

void ListModel::Add(std::string_view text, bool checked)
{
    const char* at = Store(text);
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
    // Every text is stored before the observer hears anything, so a throw from Store leaves rows_
    // and the view untouched.
    std::vector<const char*> stored;
    stored.reserve(items.size());
    for (const Item& item : items)
        stored.push_back(Store(item.text));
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
    std::vector<const char*> stored;
    stored.reserve(batch.Size());
    std::size_t begin = 0;
    // ends_ holds each text's end offset in text_, so each text runs from the previous end to its
    // own. For "ab" then "c", text_ is "abc" and ends_ is {2, 3}.
    for (std::size_t end : batch.ends_) {
        stored.push_back(Store(std::string_view(batch.text_).substr(begin, end - begin)));
        begin = end;
    }
    BeginAppend(batch.Size());
    rows_.insert(rows_.end(), stored.begin(), stored.end());
    checked_.insert(checked_.end(), batch.Size(), checked ? 1 : 0);
    if (observer_)
        observer_->ItemsAppended();
}

std::string_view ListModel::TextView(std::size_t position) const
{
    return TextAt(Index(position));
}

bool ListModel::Checked(std::size_t position) const
{
    return CheckedAt(Index(position));
}

void ListModel::SetChecked(std::size_t position, bool checked)
{
    const std::size_t i = Index(position);
    checked_[i] = checked ? 1 : 0;
    if (observer_)
        observer_->ItemsChanged(i, i);
}

void ListModel::SetAllChecked(bool checked)
{
    if (rows_.empty())
        return;
    std::fill(checked_.begin(), checked_.end(), checked ? 1 : 0);
    if (observer_)
        observer_->ItemsChanged(0, rows_.size() - 1);
}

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
        // Remove takes a 1-based position, hence the +1 on the 0-based index.
        Remove(ascending.front() + 1);
        return;
    }
    // Many removals at once: one reset is far cheaper for a view than
    // thousands of single-row removals. The texts stay in their blocks until
    // the list is cleared.
    if (observer_)
        observer_->AboutToReset();
    std::size_t next = 0;
    std::size_t kept = 0;
    // One compacting pass in place: next walks the ascending indexes, and kept is where the next
    // surviving row lands. With 5 rows and {1, 3} removed, rows 0, 2 and 4 move to 0, 1 and 2.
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
    std::vector<const char*>().swap(rows_);
    std::vector<std::uint8_t>().swap(checked_);
    // Every block holds at least 1 MiB, so more than 8 blocks means over 8 MiB of texts were held.
    const bool wasLarge = blocks_.size() > 8;
    blocks_.clear();
    // Both counters are zeroed so that the next Store starts a fresh block.
    blockUsed_ = blockSize_ = 0;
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
