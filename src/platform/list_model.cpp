#include "platform/list_model.h"

#include <stdexcept>

namespace hm {

std::size_t ListModel::Index(std::size_t position) const
{
    if (!IsValidPosition(position))
        throw std::out_of_range("Invalid list position " + std::to_string(position));
    return position - 1;
}

void ListModel::Add(std::string text, bool checked)
{
    const std::size_t at = items_.size();
    if (observer_)
        observer_->ItemsAboutToBeAppended(at, at);
    items_.push_back(Item{std::move(text), checked});
    if (observer_)
        observer_->ItemsAppended();
}

void ListModel::Append(std::vector<Item> items)
{
    if (items.empty())
        return;
    const std::size_t first = items_.size();
    if (observer_)
        observer_->ItemsAboutToBeAppended(first, first + items.size() - 1);
    if (items_.empty())
        items_ = std::move(items);
    else
        items_.insert(items_.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    if (observer_)
        observer_->ItemsAppended();
}

const std::string& ListModel::Text(std::size_t position) const
{
    return items_[Index(position)].text;
}

bool ListModel::Checked(std::size_t position) const
{
    return items_[Index(position)].checked;
}

void ListModel::SetChecked(std::size_t position, bool checked)
{
    const std::size_t i = Index(position);
    items_[i].checked = checked;
    if (observer_)
        observer_->ItemsChanged(i, i);
}

void ListModel::SetAllChecked(bool checked)
{
    if (items_.empty())
        return;
    for (Item& item : items_)
        item.checked = checked;
    if (observer_)
        observer_->ItemsChanged(0, items_.size() - 1);
}

void ListModel::Remove(std::size_t position)
{
    const std::size_t i = Index(position);
    if (observer_)
        observer_->ItemsAboutToBeRemoved(i, i);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    if (observer_)
        observer_->ItemsRemoved();
}

void ListModel::RemoveIndexes(const std::vector<std::size_t>& ascending)
{
    if (ascending.empty())
        return;
    if (ascending.size() == 1) {
        Remove(ascending.front() + 1);
        return;
    }
    // Many removals at once: one reset is far cheaper for a view than
    // thousands of single-row removals.
    if (observer_)
        observer_->AboutToReset();
    std::vector<Item> kept;
    kept.reserve(items_.size() - ascending.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (next < ascending.size() && ascending[next] == i) {
            ++next;
            continue;
        }
        kept.push_back(std::move(items_[i]));
    }
    items_ = std::move(kept);
    if (observer_)
        observer_->Reset();
}

void ListModel::Clear()
{
    if (observer_)
        observer_->AboutToReset();
    items_.clear();
    if (observer_)
        observer_->Reset();
}

} // namespace hm
