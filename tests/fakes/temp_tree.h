#pragma once

// A private folder tree for one test, made in its own temporary folder and
// removed at the end. Relative names are taken below the tree's root, with
// "/" between names on every system; the makers create missing parent
// folders and return the full path, spelled with the system's separator.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include "base/wtf8.h"

#include <chrono>
#include <thread>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hm::testing {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The core's 8-bit path as the standard library's path, exactly (on
// Windows the narrow constructor would go through the ANSI code page).
inline std::filesystem::path NativePath(const std::string& path)
{
#ifdef _WIN32
    const std::optional<std::u16string> wide = Wtf8ToUtf16(path);
    if (!wide)
        throw std::invalid_argument("not a Windows name: " + path);
    return std::filesystem::path(std::wstring(wide->begin(), wide->end()));
#else
    return std::filesystem::path(path);
#endif
}

inline std::string CorePath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::wstring& wide = path.native();
    return Utf16ToWtf8(std::u16string(wide.begin(), wide.end()));
#else
    return path.native();
#endif
}

// "a/b" with the system's separator.
inline std::string Native(std::string relative)
{
    for (char& c : relative) {
        if (c == '/')
            c = kSeparator;
    }
    return relative;
}

#ifdef _WIN32
// Whether the tests run under Wine, which keeps the host's symbolic links
// and shows each one as a reparse point, but can't make one itself.
inline bool UnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A host path for a Windows one under Wine.
inline std::string HostPath(const std::string& path)
{
    using Convert = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    const std::wstring wide = NativePath(path).wstring();
    char* host = convert ? convert(wide.c_str()) : nullptr;
    if (!host)
        throw std::runtime_error("no host path for " + path);
    std::string result = host;
    HeapFree(GetProcessHeap(), 0, host);
    return result;
}

// Runs a shell command on the host, with the given arguments as $0, $1, ...,
// and waits until it is done. Only under Wine.
inline void RunOnHost(const std::string& script, const std::vector<std::string>& args)
{
    // The host's programs run on their own, unseen by WaitForSingleObject:
    // the marker says when the command is done.
    const std::string marker = CorePath(std::filesystem::temp_directory_path() /
                                        ("hm-host-done-" + std::to_string(GetCurrentProcessId())));
    std::error_code ignored;
    std::filesystem::remove(NativePath(marker), ignored);
    const auto quoted = [](const std::string& text) {
        std::string out(1, '"');
        for (char c : text) {
            if (c == '"')
                out.push_back('\\');
            out.push_back(c);
        }
        out.push_back('"');
        return out;
    };
    std::string command = "/bin/sh -c " + quoted(script + "; : > \"$" + std::to_string(args.size()) + "\"");
    // Appended in steps: GCC 12 warns wrongly about " " + std::string.
    for (const std::string& arg : args) {
        command += ' ';
        command += quoted(arg);
    }
    command += ' ';
    command += quoted(HostPath(marker));
    std::wstring wide(NativePath(command).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start the host's sh");
    // Wine makes no process or thread handle for a host program and leaves
    // whatever was on its stack in their place: closing them would close
    // some handle of ours (standard output, in the worst case, so that the
    // rest of the run prints nothing). There is nothing to close.
    for (int i = 0; i < 1000 && !std::filesystem::exists(NativePath(marker), ignored); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!std::filesystem::exists(NativePath(marker), ignored))
        throw std::runtime_error("the host's command did not finish: " + script);
    std::filesystem::remove(NativePath(marker), ignored);
}

// Makes a symbolic link at link (a full path) to target. Windows makes it
// itself where it may; under Wine the host's ln does.
inline void MakeLink(const std::string& target, const std::string& link)
{
    if (!UnderWine()) {
        constexpr DWORD kUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
        if (!CreateSymbolicLinkW(NativePath(link).wstring().c_str(), NativePath(target).wstring().c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged))
            throw std::runtime_error("cannot make the link " + link);
        return;
    }
    // A target with a drive is a Windows path; anything else is relative.
    std::string hostTarget = target.find(':') != std::string::npos ? HostPath(target) : target;
    for (char& c : hostTarget) {
        if (c == '\\')
            c = '/';
    }
    const std::string parent = CorePath(NativePath(link).parent_path());
    const std::string hostLink = HostPath(parent) + "/" + CorePath(NativePath(link).filename());
    RunOnHost("ln -s -- \"$0\" \"$1\"", {hostTarget, hostLink});
}

// Wine hides a link that points at nothing.
inline bool DanglingLinksShow() { return !UnderWine(); }
#else
inline void MakeLink(const std::string& target, const std::string& link)
{
    std::filesystem::create_symlink(target, link);
}

inline bool DanglingLinksShow() { return true; }
#endif

class TempTree {
public:
    TempTree()
    {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = base / ("hm-test-" + std::to_string(random() % 1000000000));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, error);
                root_ = CorePath(candidate);
                while (root_.size() > 1 && root_.back() == kSeparator)
                    root_.pop_back();
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    ~TempTree()
    {
#ifdef _WIN32
        // Wine would follow the host's links while removing the tree.
        if (UnderWine()) {
            try {
                RunOnHost("rm -rf -- \"$0\"", {HostPath(root_)});
                return;
            } catch (const std::exception&) {
            }
        }
#endif
        // A test may have locked folders away; give them back so that
        // nothing is left behind.
        Unlock(NativePath(root_));
        std::error_code ignored;
        std::filesystem::remove_all(NativePath(root_), ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + kSeparator + Native(relative); }

    std::string Folder(const std::string& relative) const
    {
        std::filesystem::create_directories(NativePath(Path(relative)));
        return Path(relative);
    }
    // A file with content; EmptyFile for one of zero bytes.
    std::string File(const std::string& relative, const std::string& content = "x") const
    {
        MakeParent(relative);
        std::ofstream(NativePath(Path(relative)), std::ios::binary) << content;
        return Path(relative);
    }
    std::string EmptyFile(const std::string& relative) const { return File(relative, {}); }
    std::string Link(const std::string& relative, const std::string& target) const
    {
        MakeParent(relative);
        MakeLink(Native(target), Path(relative));
        return Path(relative);
    }

    // Removes relative and all below it, never following a link.
    void Remove(const std::string& relative) const
    {
#ifdef _WIN32
        // Wine would follow the host's links.
        if (UnderWine()) {
            RunOnHost("rm -rf -- \"$0\"", {HostPath(Path(relative))});
            return;
        }
#endif
        std::filesystem::remove_all(NativePath(Path(relative)));
    }

private:
    void MakeParent(const std::string& relative) const
    {
        std::filesystem::create_directories(NativePath(Path(relative)).parent_path());
    }
    static void Unlock(const std::filesystem::path& folder)
    {
        std::error_code error;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (it->symlink_status(ignored).type() == std::filesystem::file_type::directory)
                Unlock(it->path());
        }
    }

    std::string root_;
};

// Whether anything, a dangling link included, is at path.
inline bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(NativePath(path), error).type() != std::filesystem::file_type::not_found &&
           !error;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

#ifndef _WIN32
// Builds a chain of depth folders named "d" below top, by descriptors: the
// path is far longer than the system takes at once.
inline void MakeChain(const std::string& top, int depth)
{
    ::mkdir(top.c_str(), 0700);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        ::mkdirat(fd, "d", 0700);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ::close(fd);
}

// Removes such a chain, top included: down to its bottom, then up by "..".
inline void RemoveChain(const std::string& top)
{
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY), depth = 0;
    for (int next; fd >= 0 && (next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY)) >= 0; fd = next, ++depth)
        ::close(fd);
    for (int up; fd >= 0 && depth-- > 0; fd = up) {
        up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ::unlinkat(up, "d", AT_REMOVEDIR);
    }
    ::close(fd);
    ::rmdir(top.c_str());
}
#endif

} // namespace hm::testing
