/*
 * Keeps settings in a map under one string key built from app, section and key, with a mutex
 * around every access; each save counts a write under the lock and then bumps an atomic change
 * counter.
 */
#include "fakes/memory_settings_store.h"

namespace hm {

// Joins the three names with NUL bytes, so ("ab","c") and ("a","bc") stay apart; app "a", section
// "b", key "c" gives the five bytes a\0b\0c.
std::string MemorySettingsStore::Address(std::string_view app, std::string_view section,
                                         std::string_view key)
{
    std::string address;
    address.reserve(app.size() + section.size() + key.size() + 2);
    address.append(app).push_back('\0');
    address.append(section).push_back('\0');
    address.append(key);
    return address;
}

std::string MemorySettingsStore::GetSetting(std::string_view app, std::string_view section,
                                            std::string_view key, std::string_view defaultValue) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(Address(app, section, key));
    return it == values_.end() ? std::string(defaultValue) : it->second;
}

void MemorySettingsStore::SaveSetting(std::string_view app, std::string_view section,
                                      std::string_view key, std::string_view value)
{
    {
        std::lock_guard lock(mutex_);
        values_[Address(app, section, key)] = std::string(value);
        ++writes_;
    }
    // Bumped after the value is stored, so a reader that sees the new count also sees the value.
    changes_.fetch_add(1, std::memory_order_acq_rel);
}

std::optional<std::string> MemorySettingsStore::Stored(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    // Looks only under the program's own app name and section.
    auto it = values_.find(Address(kAppName, kSection, key));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::size_t MemorySettingsStore::WriteCount() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

} // namespace hm
