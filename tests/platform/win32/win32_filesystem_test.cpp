// The Win32 file system on a real tree (under Wine in CI).

#include "platform/filesystem.h"
#include "platform/win32/win32_trash.h"

#include "fakes/temp_tree.h"
#include "base/wtf8.h"
#include "scan/scan_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>

namespace hm {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::NativePath;
using testing::TempTree;

// The wide path the Win32 calls take, built through NativePath.
std::wstring Wide(const std::string& path)
{
    return NativePath(path).wstring();
}

struct Seen {
    EntryType type;
    bool hidden;
    std::uint64_t size;
};

// Records each listed entry by name. A repeated name would overwrite the earlier record.
class Collect final : public FolderEntryVisitor {
public:
    void Entry(const FolderEntry& entry) override
    {
        // The name must have a NUL just past its end in storage, so it can be passed on as a C
        // string.
        EXPECT_EQ(entry.name.data()[entry.name.size()], '\0');
        EXPECT_TRUE(entry.sizeKnown);
        seen[std::string(entry.name)] = {entry.type, entry.hidden, entry.size};
    }
    std::map<std::string, Seen> seen;
};

bool EqualsWithoutCase(const std::string& a, const std::string& b)
{
    const std::wstring x = Wide(a);
    const std::wstring y = Wide(b);
    // Ordinal comparison with case ignored and no locale rules, so paths that differ only in
    // letter case count as equal.
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}

// Opens with the flag that lets a root given as a link be followed, lists, and closes. Failures
// are recorded, but the map is still returned.
std::map<std::string, Seen> List(const std::string& path)
{
    FileSystem& fs = NativeFileSystem();
    FileSystem::Handle folder = FileSystem::kNoHandle;
    EXPECT_EQ(fs.OpenFolder(path, true, folder), 0) << path;
    Collect collect;
    EXPECT_EQ(fs.ListFolder(folder, collect), 0);
    fs.CloseFolder(folder);
    return collect.seen;
}

TEST(Win32FileSystemTest, ListsTypesSizesAndTheHiddenAttribute)
{
    TempTree tree;
    tree.Folder("sub");
    tree.File("data.bin", "12345");
    tree.EmptyFile("zero");
    tree.Folder("secret");
    tree.Folder(".dotted"); // only the attribute makes a folder hidden
    ASSERT_TRUE(SetFileAttributesW(Wide(tree.Path("secret")).c_str(), FILE_ATTRIBUTE_HIDDEN));

    FileSystem& fs = NativeFileSystem();
    EXPECT_EQ(fs.Style(), PathStyle::Windows);
    const auto seen = List(tree.Root());
    // sub, data.bin, zero, secret and .dotted, with no "." or "..".
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.at("sub").type, EntryType::Folder);
    EXPECT_EQ(seen.at("data.bin").type, EntryType::RegularFile);
    EXPECT_EQ(seen.at("data.bin").size, 5u);
    EXPECT_EQ(seen.at("zero").size, 0u);
    EXPECT_TRUE(seen.at("secret").hidden);
    EXPECT_FALSE(seen.at("sub").hidden);
    // Wine marks dot names hidden as a Unix habit; Windows never does.
    if (!testing::UnderWine()) {
        EXPECT_FALSE(seen.at(".dotted").hidden);
    }

    FileSystem::Handle root = FileSystem::kNoHandle;
    // A root with a trailing backslash must still open.
    ASSERT_EQ(fs.OpenFolder(tree.Root() + "\\", true, root), 0);
    EntryInfo info;
    ASSERT_EQ(fs.Inspect(root, "data.bin", info), 0);
    EXPECT_EQ(info.type, EntryType::RegularFile);
    EXPECT_EQ(info.size, 5u);
    // Errors come back as errno values: a missing name gives ENOENT and a file opened as a folder
    // gives ENOTDIR.
    EXPECT_EQ(fs.Inspect(root, "missing", info), ENOENT);
    FileSystem::Handle sub = FileSystem::kNoHandle;
    EXPECT_EQ(fs.OpenSubfolder(root, "data.bin", sub), ENOTDIR);
    EXPECT_EQ(fs.OpenSubfolder(root, "nothing", sub), ENOENT);
    // A name with separators is refused with EINVAL rather than resolved.
    EXPECT_EQ(fs.OpenSubfolder(root, "sub\\..\\sub", sub), EINVAL) << "a name, never a path";
    // Nor a stream: this one would be the folder "sub" itself.
    EXPECT_EQ(fs.OpenSubfolder(root, "sub::$INDEX_ALLOCATION", sub), EINVAL);
    // The stream-style name is refused for removal too.
    EXPECT_EQ(fs.RemoveEmptySubfolder(root, "sub::$INDEX_ALLOCATION"), EINVAL);
    // A colon would reach a named stream of data.bin, so the removal must fail rather than touch
    // it.
    EXPECT_EQ(fs.RemoveZeroByteFile(root, "data.bin:extra").outcome, FileRemoval::Outcome::Failed);
    EXPECT_EQ(fs.OpenSubfolder(root, "SUB", sub), 0); // names compare without case
    fs.CloseFolder(sub);
    fs.CloseFolder(root);

    // A whole path to a file or to nothing fails the same way as a name.
    EXPECT_EQ(fs.OpenFolder(tree.Path("data.bin"), true, root), ENOTDIR);
    EXPECT_EQ(fs.OpenFolder(tree.Path("gone"), true, root), ENOENT);
    // The text for an errno is the C library's own.
    EXPECT_EQ(fs.DescribeError(ENOENT), std::strerror(ENOENT));
}

TEST(Win32FileSystemTest, NamesWithUnicodeAndUnpairedSurrogatesRoundTrip)
{
    TempTree tree;
    const std::string unicode = "Ärger 中文 😀";
    tree.Folder(unicode);
    // 0xD800 is a high surrogate with no low one after it, so the name is not valid UTF-16.
    // Utf16ToWtf8 still gives it a byte form.
    const std::u16string lone{u'x', char16_t(0xD800), u'y'};
    const std::string loneName = Utf16ToWtf8(lone);
    // Each char16_t unit is copied into the wide path as it is.
    const std::wstring lonePath = Wide(tree.Root()) + L"\\" + std::wstring(lone.begin(), lone.end());
    // Creation may fail, and the checks below depend on whether it did.
    const bool loneMade = CreateDirectoryW(lonePath.c_str(), nullptr) != 0;

    const auto seen = List(tree.Root());
    EXPECT_EQ(seen.count(unicode), 1u);
    if (loneMade) {
        EXPECT_EQ(seen.count(loneName), 1u);
        FileSystem::Handle folder = FileSystem::kNoHandle;
        // The WTF-8 name from the listing must open the same folder.
        EXPECT_EQ(NativeFileSystem().OpenFolder(tree.Root() + "\\" + loneName, false, folder), 0);
        NativeFileSystem().CloseFolder(folder);
    } else {
        // Wine keeps names in the host's UTF-8, which has no lone surrogates.
        EXPECT_TRUE(testing::UnderWine()) << "Windows takes any 16-bit name";
    }
    // Bytes that can't be a Windows name are refused, never guessed at.
    FileSystem::Handle folder = FileSystem::kNoHandle;
    // A lone 0xFF byte can't be turned into UTF-16, so OpenFolder answers EILSEQ.
    EXPECT_EQ(NativeFileSystem().OpenFolder(tree.Root() + "\\\xFF", true, folder), EILSEQ);
}

TEST(Win32FileSystemTest, LongPathsBeyondMaxPath)
{
    TempTree tree;
    std::string relative;
    // Joins 40-character segments with '/' until 400 is reached: after k segments the size is 41k
    // - 1, so ten segments make 409 characters.
    while (relative.size() < 400)
        relative += (relative.empty() ? "" : "/") + std::string(40, 'd');
    std::wstring path = L"\\\\?\\" + Wide(tree.Root());
    for (std::size_t at = 0; at < relative.size(); at += 41) {
        path += L"\\" + std::wstring(40, L'd');
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
    }
    const std::string deep = tree.Path(relative);
    // The path must pass MAX_PATH (260), so the file system's long-path handling is what opens it.
    ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
    FileSystem& fs = NativeFileSystem();
    FileSystem::Handle folder = FileSystem::kNoHandle;
    ASSERT_EQ(fs.OpenFolder(deep, false, folder), 0);
    std::string canonical;
    ASSERT_EQ(fs.CanonicalFolderPath(folder, deep, canonical), 0);
    // The canonical path must match the given one apart from letter case.
    EXPECT_TRUE(EqualsWithoutCase(canonical, deep)) << canonical;
    FileSystem::Handle up = FileSystem::kNoHandle;
    // The parent reached through the handle must be the same folder as the path with its last name
    // cut off, compared by identity rather than text.
    ASSERT_EQ(fs.OpenParent(folder, up), 0);
    FolderIdentity ofUp;
    FolderIdentity expected;
    FileSystem::Handle byPath = FileSystem::kNoHandle;
    ASSERT_EQ(fs.OpenFolder(deep.substr(0, deep.rfind('\\')), false, byPath), 0);
    ASSERT_EQ(fs.Identify(up, ofUp), 0);
    ASSERT_EQ(fs.Identify(byPath, expected), 0);
    EXPECT_TRUE(ofUp.SameFolder(expected));
    for (FileSystem::Handle h : {folder, up, byPath})
        fs.CloseFolder(h);

    ScanOptionsSource options(ScanOptions::Defaults());
    ScanEngine engine(NativeFileSystem(), options, 2);
    struct Count final : ScanListener {
        void FolderFound(const std::string& path) override { found.push_back(path); }
        void ScanFailed(const ScanFailure& failure) override { ADD_FAILURE() << failure.path; }
        std::vector<std::string> found;
    } count;
    const std::atomic<bool> stop{false};
    engine.SearchEmptyFoldersinFolder(tree.Root(), count, stop);
    ASSERT_FALSE(count.found.empty());
    // The scan must reach the bottom of the chain, and the last folder it reports must be the
    // deepest, spelled as tree.Path gives it.
    EXPECT_EQ(count.found.back(), deep);
}

TEST(Win32FileSystemTest, ReparsePointsCountAsLinksAndAreNeverEntered)
{
    TempTree outside;
    outside.Folder("far");
    TempTree tree;
    tree.Folder("real");
    // A reparse point to a folder in another tree.
    tree.Link("linked", outside.Root());
    const auto seen = List(tree.Root());
    EXPECT_EQ(seen.at("linked").type, EntryType::Link);
    EXPECT_EQ(seen.at("real").type, EntryType::Folder);

    FileSystem& fs = NativeFileSystem();
    FileSystem::Handle root = FileSystem::kNoHandle;
    ASSERT_EQ(fs.OpenFolder(tree.Root(), false, root), 0);
    FileSystem::Handle sub = FileSystem::kNoHandle;
    // The link is never entered: ELOOP instead.
    EXPECT_EQ(fs.OpenSubfolder(root, "linked", sub), ELOOP);
    EntryInfo info;
    ASSERT_EQ(fs.Inspect(root, "linked", info), 0);
    EXPECT_EQ(info.type, EntryType::Link);
    // Removal refuses the link too, and the target tree must still exist afterwards.
    EXPECT_EQ(fs.RemoveEmptySubfolder(root, "linked"), ELOOP);
    EXPECT_TRUE(std::filesystem::exists(NativePath(outside.Root())));
    fs.CloseFolder(root);

    // Without the follow flag, a path that is itself a link is refused.
    EXPECT_EQ(fs.OpenFolder(tree.Path("linked"), false, sub), ELOOP);
    ASSERT_EQ(fs.OpenFolder(tree.Path("linked"), true, sub), 0); // a root given as a link is followed
    fs.CloseFolder(sub);
}

TEST(Win32FileSystemTest, RemovalThroughHandles)
{
    TempTree tree;
    tree.Folder("empty");
    tree.File("full/file");
    tree.EmptyFile("zero");
    tree.File("content", "abc");
    tree.EmptyFile("held");
    FileSystem& fs = NativeFileSystem();
    FileSystem::Handle root = FileSystem::kNoHandle;
    ASSERT_EQ(fs.OpenFolder(tree.Root(), false, root), 0);

    // Each refusal gives its own errno and leaves the entry in place. A second removal of the same
    // folder finds nothing.
    EXPECT_EQ(fs.RemoveEmptySubfolder(root, "full"), ENOTEMPTY);
    EXPECT_EQ(fs.RemoveEmptySubfolder(root, "zero"), ENOTDIR);
    EXPECT_EQ(fs.RemoveEmptySubfolder(root, "empty"), 0);
    EXPECT_FALSE(testing::Exists(tree.Path("empty")));
    EXPECT_EQ(fs.RemoveEmptySubfolder(root, "empty"), ENOENT);

    using O = FileRemoval::Outcome;
    // Content, a folder and a missing name each give a distinct outcome, and none removes
    // anything.
    EXPECT_EQ(fs.RemoveZeroByteFile(root, "content").outcome, O::HasContent);
    EXPECT_EQ(fs.RemoveZeroByteFile(root, "full").outcome, O::NotRegular);
    EXPECT_EQ(fs.RemoveZeroByteFile(root, "nothing").outcome, O::Gone);
    {
        // Another program holds it open (even only for reading).
        HANDLE other = CreateFileW(Wide(tree.Path("held")).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        EXPECT_EQ(fs.RemoveZeroByteFile(root, "held").outcome, O::HeldOpen);
        CloseHandle(other);
    }
    EXPECT_TRUE(testing::Exists(tree.Path("held")));
    EXPECT_EQ(fs.RemoveZeroByteFile(root, "zero").outcome, O::Removed);
    EXPECT_FALSE(testing::Exists(tree.Path("zero")));
    // The refused file keeps its bytes.
    EXPECT_EQ(testing::ReadFile(tree.Path("content")), "abc");
    fs.CloseFolder(root);
}

TEST(Win32FileSystemTest, IdentityAndParent)
{
    TempTree tree;
    tree.Folder("a/b");
    FileSystem& fs = NativeFileSystem();
    FileSystem::Handle a = FileSystem::kNoHandle;
    FileSystem::Handle b = FileSystem::kNoHandle;
    ASSERT_EQ(fs.OpenFolder(tree.Path("a"), false, a), 0);
    ASSERT_EQ(fs.OpenSubfolder(a, "b", b), 0);
    FileSystem::Handle up = FileSystem::kNoHandle;
    ASSERT_EQ(fs.OpenParent(b, up), 0);
    FolderIdentity ofA;
    FolderIdentity ofB;
    FolderIdentity ofUp;
    ASSERT_EQ(fs.Identify(a, ofA), 0);
    ASSERT_EQ(fs.Identify(b, ofB), 0);
    ASSERT_EQ(fs.Identify(up, ofUp), 0);
    EXPECT_TRUE(ofUp.SameFolder(ofA));
    EXPECT_FALSE(ofB.SameFolder(ofA));
    // Folders on one volume share a mountId, and a plain folder is no mount root.
    EXPECT_EQ(ofA.mountId, ofB.mountId);
    EXPECT_FALSE(ofA.mountRoot);
    for (FileSystem::Handle h : {a, b, up})
        fs.CloseFolder(h);

    // The top of a drive has no parent and is a mount's root.
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    // The first two UTF-16 units of the Windows folder are its drive, as in "C:", which gives
    // "C:\".
    const std::string drive = Utf16ToWtf8(std::u16string(reinterpret_cast<const char16_t*>(windows), 2)) + "\\";
    FileSystem::Handle top = FileSystem::kNoHandle;
    ASSERT_EQ(fs.OpenFolder(drive, true, top), 0);
    FolderIdentity ofTop;
    ASSERT_EQ(fs.Identify(top, ofTop), 0);
    EXPECT_TRUE(ofTop.mountRoot);
    // The drive's top has no parent: ENOENT.
    EXPECT_EQ(fs.OpenParent(top, up), ENOENT);
    fs.CloseFolder(top);
}

TEST(Win32FileSystemTest, CanonicalRootsAreFullPathsWithoutTheLongPrefix)
{
    TempTree tree;
    tree.Folder("data/a");
    FileSystem& fs = NativeFileSystem();
    std::string canonical;
    // Four spellings of one folder: forward slashes, a trailing slash, a ".." step and a "." step.
    // Each must canonicalise to tree.Path("data") apart from case.
    for (const std::string& given : {tree.Path("data"), tree.Root() + "/data/", tree.Path("data/a/..") + "\\",
                                     tree.Root() + "\\.\\data"}) {
        FileSystem::Handle folder = FileSystem::kNoHandle;
        ASSERT_EQ(fs.OpenFolder(given, true, folder), 0) << given;
        ASSERT_EQ(fs.CanonicalFolderPath(folder, given, canonical), 0) << given;
        fs.CloseFolder(folder);
        EXPECT_TRUE(EqualsWithoutCase(canonical, tree.Path("data"))) << given << " gave " << canonical;
    }
}

TEST(Win32FileSystemTest, SystemFoldersComeFromTheSystem)
{
    wchar_t windows[MAX_PATH];
    wchar_t system[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    FileSystem& fs = NativeFileSystem();
    EXPECT_EQ(fs.WindowsFolder(), Utf16ToWtf8(reinterpret_cast<const char16_t*>(windows)));
    EXPECT_EQ(fs.SystemFolder(), Utf16ToWtf8(reinterpret_cast<const char16_t*>(system)));
    // The system folder's path must contain the Windows folder's path.
    EXPECT_NE(fs.SystemFolder().find(fs.WindowsFolder()), std::string::npos);
}

TEST(Win32RecycleBinTest, WhatTheRecycleBinCantTakeStays)
{
    TempTree tree;
    tree.File("folder/inner/file", "keep me");
    // The outcome decides which of the checks below apply.
    const TrashService::Result result = Win32RecycleBin().MoveToTrash(tree.Path("folder"));
    if (testing::UnderWine()) {
        // Wine's IFileOperation does nothing (E_NOTIMPL): nothing may be
        // deleted instead.
        EXPECT_FALSE(result.moved);
        // The reason must carry the HRESULT in hex.
        EXPECT_NE(result.reason.find("0x80004001"), std::string::npos) << result.reason;
    }
    // A folder not moved must keep its content, and a moved one must be gone from its place.
    if (!result.moved) {
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(testing::ReadFile(tree.Path("folder/inner/file")), "keep me");
    } else {
        EXPECT_FALSE(testing::Exists(tree.Path("folder")));
    }
    // A missing path isn't moved and must say why.
    const TrashService::Result missing = Win32RecycleBin().MoveToTrash(tree.Path("missing"));
    EXPECT_FALSE(missing.moved);
    EXPECT_FALSE(missing.reason.empty());
}

TEST(Win32RecycleBinTest, AFolderComesBackByTheItemItBecame)
{
    TempTree tree;
    const std::string folder = tree.Folder("t/a");
    Win32RecycleBin bin;
    const TrashService::Result moved = bin.MoveToTrash(folder);
    // Only Wine's E_NOTIMPL answer skips the test; any other failure fails the assertion below.
    if (!moved.moved && testing::UnderWine() && moved.reason.find("0x80004001") != std::string::npos)
        GTEST_SKIP() << "Wine's IFileOperation answers E_NOTIMPL: nothing reaches its recycle bin to come back";
    ASSERT_TRUE(moved.moved) << moved.reason;
    // The bin's entry is found by where the move result says the folder went.
    const TrashService::Result entry = bin.EntryAt(moved.Where());
    OwnedHandle parent(NativeFileSystem());
    ASSERT_EQ(NativeFileSystem().OpenFolder(tree.Path("t"), false, parent.out()), 0);
    std::string why;
    // With &&, PutBackAt runs only once IsOwnRecord has matched the entry to the folder. It then
    // puts the folder back under t as "a", and why holds the reason for any failure.
    EXPECT_TRUE(bin.IsOwnRecord(entry, folder, why) && bin.PutBackAt(entry, parent.get(), "a", why)) << why;
    EXPECT_TRUE(testing::Exists(folder));
}

} // namespace
} // namespace hm
