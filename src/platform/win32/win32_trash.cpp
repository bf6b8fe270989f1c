/*
 * Moves files and folders to the Windows recycle bin and puts recycled items back, both through
 * the shell's IFileOperation, with progress sinks that veto any step that must not happen.
 * MoveToTrash deletes with recycling flags. RecycleOnlySink cancels a deletion the shell could not
 * recycle and captures the $R... path of the recycled item, which becomes Result::recycledAs.
 * IsOwnRecord reads the $I... record beside that item and checks that it names the original path.
 * PutBackAt finds the bin's own shell item for recycledAs and moves it into a folder given by
 * handle, while NoReplaceSink refuses the move if the target name is taken; both COM operations
 * set up COM for their own duration.
 */
#include "platform/win32/win32_trash.h"

#include "base/wtf8.h"

#include <windows.h>
#include <shobjidl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace hm {
namespace {

// Eight upper-case hex digits after "0x", so E_FAIL gives "0x80004005"; the 16 chars hold those 10
// characters plus the terminating NUL.
std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// FormatMessageW allocates the buffer itself, which is why the address of the pointer is passed
// cast to wchar_t*, and why the buffer is freed with LocalFree whether or not any text came back.
std::string Describe(HRESULT hr)
{
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text;
    if (length > 0 && message) {
        std::u16string_view units(reinterpret_cast<const char16_t*>(message), length);
        // System messages end in "\r\n" and sometimes a space; they are stripped so the text can
        // sit inside a sentence.
        while (!units.empty() && (units.back() == u'\r' || units.back() == u'\n' || units.back() == u' '))
            units.remove_suffix(1);
        text = Utf16ToWtf8(units);
    }
    if (message)
        LocalFree(message);
    // No system text gives "error 0x...", otherwise the text followed by the code in parentheses.
    return text.empty() ? "error " + Hex(hr) : text + " (" + Hex(hr) + ")";
}

// A progress sink that lives on the stack for one operation and lets every
// step go; the sinks below refuse the steps they must.
class StackProgressSink : public IFileOperationProgressSink {
public:
    // Only IUnknown and the sink interface are answered; AddRef is still called on success, as COM
    // requires of QueryInterface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == __uuidof(IFileOperationProgressSink)) {
            *object = static_cast<IFileOperationProgressSink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counts are fixed values because the sink lives on the stack and is never freed through
    // Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Every callback lets its step go on with S_OK; the subclasses override only those they must
    // refuse or watch.
    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

protected:
    // Protected, so the base sink is only ever used as part of a subclass and never destroyed on
    // its own.
    ~StackProgressSink() = default;
};

// Refuses every deletion that would not go to the recycle bin, and keeps
// what became of the item.
class RecycleOnlySink final : public StackProgressSink {
public:
    // Set when PreDeleteItem vetoed the deletion; MoveToTrash checks it before anything else.
    bool refused = false;
    bool deleted = false;
    HRESULT result = S_OK;
    std::string recycledAs; // the item in the recycle bin, when the shell says

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override
    {
        // The shell sets this flag only when the item can go to the recycle bin; without it the
        // deletion would be permanent, so it is cancelled.
        if (!(flags & TSF_DELETE_RECYCLE_IF_POSSIBLE)) {
            refused = true;
            return HRESULT_FROM_WIN32(ERROR_CANCELLED);
        }
        return S_OK;
    }
    // Called after each deletion. created is the item the shell made in the bin, and its
    // file-system path (the $R... name) is kept; recycledAs stays empty when the shell gives no
    // item or no path. Returning S_OK lets the operation finish, and the outcome is read after
    // PerformOperations.
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT hr, IShellItem* created) override
    {
        deleted = SUCCEEDED(hr);
        result = hr;
        wchar_t* path = nullptr;
        if (created && SUCCEEDED(created->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
            recycledAs = Utf16ToWtf8(reinterpret_cast<const char16_t*>(path));
            CoTaskMemFree(path);
        }
        return S_OK;
    }
};

template <typename T>
struct Com {
    // Filled through IID_PPV_ARGS(&holder.p); the interface is released when the holder leaves
    // scope.
    T* p = nullptr;
    ~Com()
    {
        if (p)
            p->Release();
    }
};

} // namespace

TrashService::Result Win32RecycleBin::MoveToTrash(const std::string& path)
{
    Result result;
    const std::optional<std::u16string> wide = Wtf8ToUtf16(path);
    // The name must convert exactly, must not be empty, and must hold no NUL, since the shell
    // reads a NUL-terminated string and would silently see a shorter, different path.
    if (!wide || wide->empty() || wide->find(u'\0') != std::u16string::npos) {
        result.reason = "the name can't be handed to the recycle bin unchanged";
        return result;
    }
    // Shell items need a single-threaded apartment. S_FALSE (already initialised in this mode)
    // counts as success and is balanced too. A failure such as a different mode already set leaves
    // COM as it is, and the operation is still tried.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // Declared before the Com holders, so it is destroyed after them: every interface is released
    // before CoUninitialize.
    struct Uninit {
        bool active;
        ~Uninit()
        {
            if (active)
                CoUninitialize();
        }
    } uninit{SUCCEEDED(init)};

    Com<IFileOperation> operation;
    HRESULT hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation.p));
    if (FAILED(hr)) {
        result.reason = "the recycle bin can't be reached (IFileOperation: " + Describe(hr) + ")";
        return result;
    }
    // No prompts, no progress window, no error dialogs: only the sink decides what happens.
    hr = operation.p->SetOperationFlags(FOFX_RECYCLEONDELETE | FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT |
                                        FOF_NOERRORUI);
    Com<IShellItem> item;
    // Each step runs only if the one before succeeded, so hr ends up holding the first failure.
    if (SUCCEEDED(hr))
        hr = SHCreateItemFromParsingName(reinterpret_cast<const wchar_t*>(wide->c_str()), nullptr,
                                         IID_PPV_ARGS(&item.p));
    RecycleOnlySink sink;
    if (SUCCEEDED(hr))
        hr = operation.p->DeleteItem(item.p, &sink);
    if (SUCCEEDED(hr))
        hr = operation.p->PerformOperations();
    BOOL aborted = FALSE;
    // If the abort state can't be read, it counts as aborted, so a move is never reported without
    // the shell confirming it.
    if (SUCCEEDED(hr) && FAILED(operation.p->GetAnyOperationsAborted(&aborted)))
        aborted = TRUE;

    // A vetoed deletion can also surface as a failed or aborted operation, so the refusal is
    // tested first to give its own reason.
    if (sink.refused) {
        result.reason = "the recycle bin can't take it, and it is never deleted for good instead";
    } else if (FAILED(hr)) {
        result.reason = "the recycle bin did not take it: " + Describe(hr);
    } else if (aborted || !sink.deleted) {
        result.reason = FAILED(sink.result) ? Describe(sink.result) : "the recycle bin did not take it";
    } else {
        result.moved = true;
        result.recycledAs = sink.recycledAs;
    }
    return result;
}

namespace {

// The same COM setup as in MoveToTrash, in the form of a scope object.
struct ComScope {
    bool active;
    ComScope() : active(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope()
    {
        if (active)
            CoUninitialize();
    }
};

// The $I... record beside a $R... item in the recycle bin.
std::u16string RecordOf(const std::u16string& item)
{
    const std::size_t slash = item.find_last_of(u"\\/");
    const std::size_t name = slash == std::u16string::npos ? 0 : slash + 1;
    // The last path component must begin with "$R" or "$r": "...\$RAB12CD.txt" gives
    // "...\$IAB12CD.txt". Any other name gives an empty string, which callers take to mean there
    // is no record.
    if (item.size() < name + 2 || item[name] != u'$' || (item[name + 1] != u'R' && item[name + 1] != u'r'))
        return {};
    std::u16string record = item;
    record[name + 1] = u'I';
    return record;
}

bool SameText(std::u16string_view a, std::u16string_view b)
{
    // An ordinal comparison that ignores case (the final TRUE), without locale rules.
    return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                                reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// Refuses a move onto a name that is taken by the time it happens.
class NoReplaceSink final : public StackProgressSink {
public:
    // The full path the item will have after the move; PutBackAt sets it before MoveItem.
    std::u16string target;
    bool taken = false;
    bool moved = false;
    HRESULT result = S_OK;

    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override
    {
        // Runs just before the move, not earlier. Any attributes mean something is there; a failed
        // lookup with any error other than file-not-found (access denied, path not found) also
        // counts as taken, so only a clear absence lets the move go on.
        if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(target.c_str())) != INVALID_FILE_ATTRIBUTES ||
            GetLastError() != ERROR_FILE_NOT_FOUND) {
            taken = true;
            return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT hr, IShellItem*) override
    {
        moved = SUCCEEDED(hr);
        result = hr;
        return S_OK;
    }
    // Copies and deletions are refused outright, so this operation can only move.
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD, IShellItem*) override { return E_FAIL; }
};

// The recycle bin's own item whose place on disk is path.
HRESULT FindRecycled(const std::u16string& path, IShellItem** found)
{
    *found = nullptr;
    // Walks the bin's items one by one, looking for the first whose file-system path equals path,
    // ignoring case.
    Com<IShellItem> bin;
    HRESULT hr = SHGetKnownFolderItem(FOLDERID_RecycleBinFolder, KF_FLAG_DEFAULT, nullptr, IID_PPV_ARGS(&bin.p));
    Com<IEnumShellItems> items;
    if (SUCCEEDED(hr))
        hr = bin.p->BindToHandler(nullptr, BHID_EnumItems, IID_PPV_ARGS(&items.p));
    if (FAILED(hr))
        return hr;
    for (;;) {
        IShellItem* item = nullptr;
        // Any answer but S_OK, including S_FALSE at the end of the list, ends the search as not
        // found; PutBackAt turns that into "no longer in the recycle bin".
        if (items.p->Next(1, &item, nullptr) != S_OK)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        wchar_t* where = nullptr;
        const bool same = SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &where)) && where &&
                          SameText(reinterpret_cast<const char16_t*>(where), path);
        if (where)
            CoTaskMemFree(where);
        if (same) {
            *found = item;
            return S_OK;
        }
        item->Release();
    }
}

} // namespace

// Rebuilds a Result for a known $R... path and marks it moved, so IsOwnRecord and PutBackAt accept
// it.
TrashService::Result Win32RecycleBin::EntryAt(const std::string& where)
{
    Result entry;
    entry.moved = true;
    entry.recycledAs = where;
    return entry;
}

bool Win32RecycleBin::IsOwnRecord(const Result& entry, const std::string& path, std::string& reason)
{
    const std::optional<std::u16string> item = Wtf8ToUtf16(entry.recycledAs);
    const std::optional<std::u16string> original = Wtf8ToUtf16(path);
    const std::u16string record = item ? RecordOf(*item) : std::u16string();
    if (!entry.moved || record.empty() || !original) {
        reason = "the recycle bin didn't say where it keeps it";
        return false;
    }
    // $I: version (8 bytes), size (8), time (8); version 1 then the path in
    // 260 UTF-16 units, version 2 its length (4) and the path.
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(record.c_str()), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // One read of at most 64 KiB; a record longer than that fails the size check below and is
    // reported as unreadable.
    std::string bytes(65536, '\0');
    DWORD read = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    bytes.resize(ok ? read : 0);
    std::u16string named;
    if (bytes.size() >= 24) {
        std::uint64_t version = 0;
        std::memcpy(&version, bytes.data(), sizeof version);
        std::size_t at = 24;
        std::size_t units = 260;
        // Any version other than 2 is read with the fixed layout. For example, version 2 with
        // length 20 has its path at byte 28 and needs 28 + 40 = 68 bytes; version 1 needs 24 + 520
        // = 544.
        if (version == 2 && bytes.size() >= 28) {
            std::uint32_t length = 0;
            std::memcpy(&length, bytes.data() + 24, sizeof length);
            at = 28;
            units = length;
        }
        if (bytes.size() >= at + units * 2) {
            named.resize(units);
            std::memcpy(named.data(), bytes.data() + at, units * 2);
            // The path ends at its first NUL; when there is none, find returns npos and min keeps
            // the full length.
            named.resize(std::min(named.find(u'\0'), named.size()));
        }
    }
    if (named.empty() || !SameText(named, *original)) {
        reason = named.empty() ? "its record in the recycle bin can't be read"
                               : "its record in the recycle bin names another place";
        return false;
    }
    return true;
}

bool Win32RecycleBin::PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                                std::string& reason)
{
    const std::optional<std::u16string> item = Wtf8ToUtf16(entry.recycledAs);
    const std::optional<std::u16string> wideName = Wtf8ToUtf16(name);
    wchar_t folder[32768];
    // Flags 0 ask for a normalised path with a DOS drive name. A return of 32768 or more is the
    // size the buffer would have needed, so it is rejected with the failures.
    const DWORD length = GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(parent), folder, 32768, 0);
    if (!item || item->empty() || !wideName || wideName->empty() || length == 0 || length >= 32768) {
        reason = "the recycle bin didn't say where it keeps it";
        return false;
    }
    // Constructed before the Com holders, so it outlives them and COM is torn down only after
    // every interface is released.
    ComScope com;
    Com<IShellItem> recycled;
    HRESULT hr = FindRecycled(*item, &recycled.p);
    if (FAILED(hr)) {
        reason = hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? "it is no longer in the recycle bin"
                                                                 : "the recycle bin can't be listed: " + Describe(hr);
        return false;
    }
    std::u16string folderPath(reinterpret_cast<const char16_t*>(folder), length);
    NoReplaceSink sink;
    sink.target = folderPath + u"\\" + *wideName;
    Com<IShellItem> destination;
    hr = SHCreateItemFromParsingName(reinterpret_cast<const wchar_t*>(folderPath.c_str()), nullptr,
                                     IID_PPV_ARGS(&destination.p));
    Com<IFileOperation> operation;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation.p));
    // No FOF_NOCONFIRMATION: a name taken after the sink's look is asked
    // about, never replaced without a word.
    if (SUCCEEDED(hr))
        hr = operation.p->SetOperationFlags(FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | FOF_SILENT | FOFX_NOCOPYHOOKS);
    // MoveItem gives the item its new name as it arrives; the sink checks that same full path just
    // before the move.
    if (SUCCEEDED(hr))
        hr = operation.p->MoveItem(recycled.p, destination.p, reinterpret_cast<const wchar_t*>(wideName->c_str()),
                                   &sink);
    if (SUCCEEDED(hr))
        hr = operation.p->PerformOperations();
    // A refusal by the sink is tested first, since it also makes the operation fail.
    if (sink.taken) {
        reason = "something else now stands at its place";
        return false;
    }
    if (FAILED(hr) || !sink.moved) {
        reason = "the recycle bin did not give it back: " + Describe(FAILED(hr) ? hr : sink.result);
        return false;
    }
    return true;
}

// The platform's trash service on Windows.
std::unique_ptr<TrashService> UserTrash()
{
    return std::make_unique<Win32RecycleBin>();
}

} // namespace hm
