#pragma once

#include "scan/protected_places.h"

#include <atomic>
#include <string>
#include <string_view>

namespace hm {

// A folder answered through the file system: by an open handle, or by its
// path (opened when first asked). path is not copied: it must outlive the
// object.
class FolderOnDisk final : public ParentFolder {
public:
    // With stop, no call begins once it is true: every question answers no.
    FolderOnDisk(FileSystem& fileSystem, FileSystem::Handle handle, std::string_view path,
                 const std::atomic<bool>* stop = nullptr);
    ~FolderOnDisk();
    FolderOnDisk(const FolderOnDisk&) = delete;
    FolderOnDisk& operator=(const FolderOnDisk&) = delete;

    bool IsMountRoot() override;
    bool Holds(Marker marker) override;
    bool HoldsAt(std::initializer_list<std::string_view> path) override;
    bool ReadFile(std::string_view name, std::string& content) override;
    std::string PathOf(std::string_view name) override;

private:
    FileSystem::Handle Handle();
    bool Stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    FileSystem& fs_;
    FileSystem::Handle handle_;
    bool owned_ = false;
    std::string_view path_;
    const std::atomic<bool>* stop_;
};

// Answers HoldsAt and ReadFile through an open folder handle; for the
// walks, whose listings answer the rest.
bool HoldsAtThrough(FileSystem& fileSystem, FileSystem::Handle folder, std::initializer_list<std::string_view> path);
bool ReadFileThrough(FileSystem& fileSystem, FileSystem::Handle folder, std::string_view name, std::string& content);

} // namespace hm
