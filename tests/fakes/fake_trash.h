#pragma once

// A trash for core tests without Qt: it really moves a folder away (a rename
// into its own bin folder, as a trash on the same file system does), through
// the folder handle it is given, says where the folder went, can put it back,
// and refuses the paths it is told to, in the trash's own words.

#include "platform/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdio.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_long_path.h"
#include "base/wtf8.h"

#include <windows.h>
#else
#include <fcntl.h>
#endif

namespace hm::fakes {

class RenamingTrash final : public TrashService {
public:
    explicit RenamingTrash(std::string bin) : bin_(std::move(bin)) {}

#ifdef _WIN32
    Result MoveToTrash(const std::string& path) override { return Move(FileSystem::kNoHandle, {}, path); }
    Result MoveToTrashAt(FileSystem::Handle parent, std::string_view name, const std::string& path) override
    {
        return Move(parent, name, path);
    }

    static bool RenameBack(const Result& entry, FileSystem::Handle parent, std::string_view name,
                           std::string& reason)
    {
        wchar_t folder[32768];
        const DWORD length = GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(parent), folder, 32768, 0);
        if (length == 0 || length >= 32768) {
            reason = "the folder to put it back in has no path";
            return false;
        }
        std::u16string to(reinterpret_cast<const char16_t*>(folder), length);
        to += u'\\';
        to += Wtf8ToUtf16(name).value_or(u"?");
        std::u16string from;
        if (const int error = Win32LongPath(entry.trashedPath, from)) {
            reason = std::strerror(error);
            return false;
        }
        if (!MoveFileExW(reinterpret_cast<const wchar_t*>(from.c_str()), reinterpret_cast<const wchar_t*>(to.c_str()),
                         0)) {
            reason = std::strerror(ErrnoFromWin32(GetLastError()));
            return false;
        }
        return true;
    }
#else
    Result MoveToTrash(const std::string& path) override { return Move(AT_FDCWD, path, path); }

    Result MoveToTrashAt(FileSystem::Handle parent, std::string_view name, const std::string& path) override
    {
        return Move(static_cast<int>(parent), std::string(name), path);
    }

    static bool RenameBack(const Result& entry, FileSystem::Handle parent, std::string_view name,
                           std::string& reason)
    {
        if (::renameat2(AT_FDCWD, entry.trashedPath.c_str(), static_cast<int>(parent), std::string(name).c_str(),
                        RENAME_NOREPLACE) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        return true;
    }
#endif

    bool PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                   std::string& reason) override
    {
        putBack.push_back(entry.trashedPath);
        if (refusePutBack) {
            reason = "refused by the test";
            return false;
        }
        return RenameBack(entry, parent, name, reason);
    }

    std::vector<std::string> requested;          // every path asked for, in order
    std::map<std::string, std::string> moved;    // original path -> where it went
    std::map<std::string, std::string> refusals; // path -> reason given
    std::vector<std::string> putBack;            // trashed paths asked to go back
    bool refusePutBack = false;
    bool recycleBin = false; // says where a folder went as the recycle bin does: recycledAs only
    std::function<void(const std::string& path)> afterMove; // acts right after a move

private:
#ifdef _WIN32
    // Renames the folder name inside parent through a handle of its own, so
    // that a link swapped in for a folder on the way is never followed; by
    // path when no parent is given.
    Result Move(FileSystem::Handle parent, std::string_view name, const std::string& path)
    {
        requested.push_back(path);
        if (const auto refusal = refusals.find(path); refusal != refusals.end())
            return Result{false, refusal->second, {}, {}};
        const std::string target = bin_ + "\\" + std::to_string(requested.size());
        std::u16string to;
        if (const int error = Win32LongPath(target, to))
            return Result{false, std::strerror(error), {}, {}};
        if (parent == FileSystem::kNoHandle) {
            std::u16string from;
            if (const int error = Win32LongPath(path, from))
                return Result{false, std::strerror(error), {}, {}};
            if (!MoveFileExW(reinterpret_cast<const wchar_t*>(from.c_str()),
                             reinterpret_cast<const wchar_t*>(to.c_str()), 0))
                return Result{false, std::strerror(ErrnoFromWin32(GetLastError())), {}, {}};
        } else {
            FileSystem::Handle folder = FileSystem::kNoHandle;
            if (const int error = NativeFileSystem().OpenSubfolder(parent, name, folder))
                return Result{false, std::strerror(error), {}, {}};
            HANDLE renamable = ReOpenFile(reinterpret_cast<HANDLE>(folder), DELETE | SYNCHRONIZE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          FILE_FLAG_BACKUP_SEMANTICS);
            NativeFileSystem().CloseFolder(folder);
            if (renamable == INVALID_HANDLE_VALUE)
                return Result{false, std::strerror(ErrnoFromWin32(GetLastError())), {}, {}};
            std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(char16_t));
            auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
            rename->ReplaceIfExists = FALSE;
            rename->RootDirectory = nullptr;
            rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(char16_t));
            std::memcpy(rename->FileName, to.data(), rename->FileNameLength);
            const bool renamed = SetFileInformationByHandle(renamable, FileRenameInfo, rename,
                                                            static_cast<DWORD>(buffer.size())) != 0;
            const DWORD why = GetLastError();
            CloseHandle(renamable);
            if (!renamed)
                return Result{false, std::strerror(ErrnoFromWin32(why)), {}, {}};
        }
        moved[path] = target;
        if (afterMove)
            afterMove(target);
        return recycleBin ? Result{true, {}, {}, {}, target} : Result{true, {}, target, {}};
    }
#else
    Result Move(int at, const std::string& name, const std::string& path)
    {
        requested.push_back(path);
        if (const auto refusal = refusals.find(path); refusal != refusals.end())
            return Result{false, refusal->second, {}, {}};
        const std::string target = bin_ + "/" + std::to_string(requested.size());
        if (::renameat(at, name.c_str(), AT_FDCWD, target.c_str()) != 0)
            return Result{false, std::strerror(errno), {}, {}};
        moved[path] = target;
        if (afterMove)
            afterMove(target);
        return recycleBin ? Result{true, {}, {}, {}, target} : Result{true, {}, target, {}};
    }
#endif

    std::string bin_;
};

} // namespace hm::fakes
