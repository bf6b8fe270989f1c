#pragma once

// A file system for tests: passes every call to a real one (the machine's by
// default) while remembering the path of each open handle, so a test can make
// chosen folders fail to open or to list, change what listings say, stop a
// scan after some folders, and see how many handles were open at once; and
// misbehave as network and FUSE file systems do: fail, delay or change any
// chosen call (fault), and give every entry of a listing twice.

#include "platform/filesystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace hm::fakes {

class TracingFileSystem : public FileSystem {
public:
    explicit TracingFileSystem(FileSystem& inner = NativeFileSystem()) : inner_(inner) {}

    // Paths are spelled as the scan reports them: the root as given less any
    // trailing separator, then the separator and each name.
    void FailListing(const std::string& path, int error) { failList_[path] = error; }
    void FailOpening(const std::string& path, int error) { failOpen_[path] = error; }
    // Reports every entry of this type as another one (or Unknown).
    void DisguiseType(EntryType from, EntryType to) { disguise_[from] = to; }
    // Called with the path of every folder about to be listed.
    std::function<void(const std::string&)> beforeListing;

    enum class Call : std::uint8_t { Open, List, Inspect, Remove };
    // Asked before every call with the path it concerns (for Inspect, the
    // entry's own path): the error the call fails with, or 0 to make it. It
    // may wait, as a slow file system does, or change the tree meanwhile.
    std::function<int(Call, const std::string&)> fault;
    // Every entry a listing gives is given twice, as some network and FUSE
    // file systems do after a change.
    void RepeatEntries() { repeat_ = true; }

    std::size_t MostOpenAtOnce() const { return mostOpen_; }
    std::size_t OpenNow() const
    {
        std::lock_guard lock(mutex_);
        return paths_.size();
    }
    std::size_t Listings() const { return listings_; }

    PathStyle Style() const override { return inner_.Style(); }
    std::string WindowsFolder() const override { return inner_.WindowsFolder(); }
    std::string SystemFolder() const override { return inner_.SystemFolder(); }

    int OpenFolder(const std::string& given, bool followLink, Handle& folder) override
    {
        std::string path = given;
        while (path.size() > 1 && path.back() == Separator(inner_.Style()))
            path.pop_back();
        return Open(path, folder, [&] { return inner_.OpenFolder(given, followLink, folder); });
    }

    int CanonicalFolderPath(Handle folder, const std::string& path, std::string& canonical) override
    {
        return inner_.CanonicalFolderPath(folder, path, canonical);
    }

    int OpenSubfolder(Handle parent, std::string_view name, Handle& folder) override
    {
        return Open(ChildPath(parent, name), folder, [&] { return inner_.OpenSubfolder(parent, name, folder); });
    }

    int OpenSubfolderWithinMount(Handle parent, std::string_view name, Handle& folder,
                                 bool& mayBeMountRoot) override
    {
        mayBeMountRoot = true;
        return Open(ChildPath(parent, name), folder,
                    [&] { return inner_.OpenSubfolderWithinMount(parent, name, folder, mayBeMountRoot); });
    }

    int ListFolder(Handle folder, FolderEntryVisitor& visitor) override
    {
        const std::string path = PathOf(folder);
        ++listings_;
        if (beforeListing)
            beforeListing(path);
        if (auto it = failList_.find(path); it != failList_.end())
            return it->second;
        if (const int error = fault ? fault(Call::List, path) : 0)
            return error;
        if (disguise_.empty() && !repeat_)
            return inner_.ListFolder(folder, visitor);
        Disguiser disguiser(visitor, disguise_, repeat_);
        return inner_.ListFolder(folder, disguiser);
    }

    int Inspect(Handle folder, std::string_view name, EntryInfo& info) override
    {
        ++inspections_;
        if (const int error = fault ? fault(Call::Inspect, ChildPath(folder, name)) : 0)
            return error;
        return inner_.Inspect(folder, name, info);
    }

    void CloseFolder(Handle folder) override
    {
        {
            std::lock_guard lock(mutex_);
            paths_.erase(folder);
        }
        inner_.CloseFolder(folder);
    }

    std::string DescribeError(int error) const override { return inner_.DescribeError(error); }

    int Identify(Handle folder, FolderIdentity& identity) override { return inner_.Identify(folder, identity); }
    int RewindFolder(Handle folder) override { return inner_.RewindFolder(folder); }

    int OpenParent(Handle folder, Handle& parent) override
    {
        std::string path = PathOf(folder);
        path.erase(std::min(path.size(), path.find_last_of(Separator(inner_.Style()))));
        return Open(path, parent, [&] { return inner_.OpenParent(folder, parent); });
    }
    int RemoveEmptySubfolder(Handle parent, std::string_view name) override
    {
        if (const int error = fault ? fault(Call::Remove, ChildPath(parent, name)) : 0)
            return error;
        return inner_.RemoveEmptySubfolder(parent, name);
    }

    std::size_t Inspections() const { return inspections_; }

private:
    class Disguiser final : public FolderEntryVisitor {
    public:
        Disguiser(FolderEntryVisitor& inner, const std::map<EntryType, EntryType>& map, bool repeat)
            : inner_(inner), map_(map), repeat_(repeat)
        {
        }
        void Entry(const FolderEntry& entry) override
        {
            FolderEntry changed = entry;
            if (auto it = map_.find(entry.type); it != map_.end())
                changed.type = it->second;
            inner_.Entry(changed);
            if (repeat_)
                inner_.Entry(changed);
        }
        bool MoreWanted() const override { return inner_.MoreWanted(); }

    private:
        FolderEntryVisitor& inner_;
        const std::map<EntryType, EntryType>& map_;
        bool repeat_;
    };

    // Fails as the test asked, or opens through the inner file system and
    // remembers the path of what it opened.
    template <typename OpenInner>
    int Open(const std::string& path, Handle& folder, OpenInner openInner)
    {
        if (auto it = failOpen_.find(path); it != failOpen_.end())
            return it->second;
        if (const int error = fault ? fault(Call::Open, path) : 0)
            return error;
        const int error = openInner();
        if (error == 0)
            Remember(folder, path);
        return error;
    }

    void Remember(Handle folder, const std::string& path)
    {
        std::lock_guard lock(mutex_);
        paths_[folder] = path;
        mostOpen_ = std::max(mostOpen_, paths_.size());
    }

    std::string ChildPath(Handle parent, std::string_view name) const
    {
        std::string path = PathOf(parent);
        if (path.empty() || path.back() != Separator(inner_.Style()))
            path += Separator(inner_.Style());
        path += name;
        return path;
    }

    std::string PathOf(Handle folder) const
    {
        std::lock_guard lock(mutex_);
        auto it = paths_.find(folder);
        return it == paths_.end() ? std::string("?") : it->second;
    }

    FileSystem& inner_;
    mutable std::mutex mutex_;
    std::map<Handle, std::string> paths_;
    std::size_t mostOpen_ = 0;
    std::map<std::string, int> failList_;
    std::map<std::string, int> failOpen_;
    std::map<EntryType, EntryType> disguise_;
    bool repeat_ = false;
    std::atomic<std::size_t> listings_{0};
    std::atomic<std::size_t> inspections_{0};
};

// Holds the listing of one chosen folder until the test lets it go, so a test
// can look at a scan while the rest of its walk waits. Hook it in with
// fs.beforeListing = gate.Hook().
class ListingGate {
public:
    explicit ListingGate(std::string path) : path_(std::move(path)) {}
    ~ListingGate() { Release(); }

    std::function<void(const std::string&)> Hook()
    {
        return [this](const std::string& path) {
            if (path != path_)
                return;
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        };
    }

    // False when the folder was not reached in time.
    bool WaitUntilHeld(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return held_; });
    }
    bool Held() const
    {
        std::lock_guard lock(mutex_);
        return held_ && !released_;
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

} // namespace hm::fakes
