/*
 * Keeps settings as REG_SZ values under HKEY_CURRENT_USER, in a subkey built from the base key,
 * the application and the section. Text crosses between WTF-8 and UTF-16 through Wide and
 * Utf16ToWtf8. If a name or value doesn't convert, a read returns the default and a write does
 * nothing. Every SaveSetting raises the counter, whether or not it wrote.
 */
#include "platform/win32/registry_settings_store.h"

#include "base/wtf8.h"

#include <windows.h>

#include <optional>

namespace hm {
namespace {

// Gives nothing for text that isn't valid WTF-8 or that holds a NUL, since a NUL would cut a name
// or value short in the NUL-terminated registry calls.
std::optional<std::wstring> Wide(std::string_view text)
{
    std::optional<std::u16string> units = Wtf8ToUtf16(text);
    if (!units || units->find(u'\0') != std::u16string::npos)
        return std::nullopt;
    return std::wstring(units->begin(), units->end());
}

std::optional<std::wstring> SubKey(const std::string& base, std::string_view app, std::string_view section)
{
    std::string path = base;
    path += '\\';
    path += app;
    path += '\\';
    path += section;
    return Wide(path);
}

} // namespace

RegistrySettingsStore::RegistrySettingsStore(std::string baseKey) : baseKey_(std::move(baseKey)) {}

std::string RegistrySettingsStore::GetSetting(std::string_view app, std::string_view section, std::string_view key,
                                              std::string_view defaultValue) const
{
    const std::optional<std::wstring> subKey = SubKey(baseKey_, app, section);
    const std::optional<std::wstring> name = Wide(key);
    if (!subKey || !name)
        return std::string(defaultValue);
    // The value may grow between the size query and the read: ask again.
    std::wstring buffer(256, L'\0');
    // After four tries in which the value keeps outgrowing the buffer, the default is returned.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        // RRF_RT_REG_SZ refuses every other type; the reply always ends in a NUL.
        const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, subKey->c_str(), name->c_str(),
                                            RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, buffer.data(), &bytes);
        if (status == ERROR_MORE_DATA) {
            buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
            continue;
        }
        if (status != ERROR_SUCCESS)
            return std::string(defaultValue);
        // The byte count includes the closing NUL, and trailing NULs are dropped: "hello" arrives
        // as 12 bytes, which is 6 units, and leaves as 5 characters.
        std::size_t length = bytes / sizeof(wchar_t);
        while (length > 0 && buffer[length - 1] == L'\0')
            --length;
        return Utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), length));
    }
    return std::string(defaultValue);
}

void RegistrySettingsStore::SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                                        std::string_view value)
{
    const std::optional<std::wstring> subKey = SubKey(baseKey_, app, section);
    const std::optional<std::wstring> name = Wide(key);
    // Text that isn't exact in UTF-16 is not written at all rather than changed.
    const std::optional<std::wstring> text = Wide(value);
    if (subKey && name && text) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                            nullptr, &handle, nullptr) == ERROR_SUCCESS) {
            // The size counts the closing NUL. A failure to create the key or to set the value
            // goes unreported.
            RegSetValueExW(handle, name->c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                           static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
            RegCloseKey(handle);
        }
    }
    // Counted even when nothing was written, so a reader that keeps values reads them again and
    // sees the store as it stands.
    changes_.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace hm
