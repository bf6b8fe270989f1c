#include "platform/win32/win32_trash.h"

#include "base/wtf8.h"

#include <windows.h>
#include <shobjidl.h>
#include <shlobj.h>

#include <cstdio>

namespace hm {
namespace {

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::string Describe(HRESULT hr)
{
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text;
    if (length > 0 && message) {
        std::u16string_view units(reinterpret_cast<const char16_t*>(message), length);
        while (!units.empty() && (units.back() == u'\r' || units.back() == u'\n' || units.back() == u' '))
            units.remove_suffix(1);
        text = Utf16ToWtf8(units);
    }
    if (message)
        LocalFree(message);
    return text.empty() ? "error " + Hex(hr) : text + " (" + Hex(hr) + ")";
}

// Refuses every deletion that would not go to the recycle bin, and keeps
// what became of the item.
class RecycleOnlySink final : public IFileOperationProgressSink {
public:
    bool refused = false;
    bool deleted = false;
    HRESULT result = S_OK;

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
    // Lives on the stack for one operation.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem*) override
    {
        if (!(flags & TSF_DELETE_RECYCLE_IF_POSSIBLE)) {
            refused = true;
            return HRESULT_FROM_WIN32(ERROR_CANCELLED);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem*, HRESULT hr, IShellItem*) override
    {
        deleted = SUCCEEDED(hr);
        result = hr;
        return S_OK;
    }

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
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }
};

template <typename T>
struct Com {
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
    if (!wide || wide->empty() || wide->find(u'\0') != std::u16string::npos) {
        result.reason = "the name can't be handed to the recycle bin unchanged";
        return result;
    }
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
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
    hr = operation.p->SetOperationFlags(FOFX_RECYCLEONDELETE | FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT |
                                        FOF_NOERRORUI);
    Com<IShellItem> item;
    if (SUCCEEDED(hr))
        hr = SHCreateItemFromParsingName(reinterpret_cast<const wchar_t*>(wide->c_str()), nullptr,
                                         IID_PPV_ARGS(&item.p));
    RecycleOnlySink sink;
    if (SUCCEEDED(hr))
        hr = operation.p->DeleteItem(item.p, &sink);
    if (SUCCEEDED(hr))
        hr = operation.p->PerformOperations();
    BOOL aborted = FALSE;
    if (SUCCEEDED(hr) && FAILED(operation.p->GetAnyOperationsAborted(&aborted)))
        aborted = TRUE;

    if (sink.refused) {
        result.reason = "the recycle bin can't take it, and it is never deleted for good instead";
    } else if (FAILED(hr)) {
        result.reason = "the recycle bin did not take it: " + Describe(hr);
    } else if (aborted || !sink.deleted) {
        result.reason = FAILED(sink.result) ? Describe(sink.result) : "the recycle bin did not take it";
    } else {
        result.moved = true;
    }
    return result;
}

std::unique_ptr<TrashService> UserTrash()
{
    return std::make_unique<Win32RecycleBin>();
}

} // namespace hm
