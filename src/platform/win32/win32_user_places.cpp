#include "platform/user_places.h"

#include "base/wtf8.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>

namespace hm {
namespace {

// A known folder's path as the shell gives it; empty where it has none.
std::string KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR wide = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &wide)) && wide)
        path = Utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide), std::wcslen(wide)));
    CoTaskMemFree(wide);
    return path;
}

std::string Variable(const wchar_t* name)
{
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    if (length == 0 || length >= 32768)
        return {};
    return Utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
}

class Places {
public:
    void Add(std::string path, UserPlace::Kind kind, bool wholeTree)
    {
        while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
            path.pop_back();
        if (path.size() < 3 || path[1] != ':')
            return; // only folders on a drive: a scan sees no other paths
        AddUserPlace(places_, UserPlace{std::move(path), kind, wholeTree}, /*foldCase=*/true);
    }
    std::vector<UserPlace> Take() { return std::move(places_); }

private:
    std::vector<UserPlace> places_;
};

} // namespace

std::vector<UserPlace> PlacesOfThisUser()
{
    using K = UserPlace::Kind;
    Places places;
    // The Start menu and the packaged apps' folders, whole: their empty
    // folders are the system's.
    for (REFKNOWNFOLDERID id : {FOLDERID_StartMenu, FOLDERID_CommonStartMenu})
        places.Add(KnownFolder(id), K::AppFolders, true);
    const std::string local = KnownFolder(FOLDERID_LocalAppData);
    if (!local.empty()) {
        places.Add(local + "\\Packages", K::AppFolders, true);
        places.Add(local + "\\Microsoft\\WindowsApps", K::AppFolders, true);
    }
    // The known folders themselves: the shell and the programs that use
    // them expect to find them, empty or not.
    static const KNOWNFOLDERID* const kKnown[] = {
        &FOLDERID_Profile, &FOLDERID_Documents, &FOLDERID_Music, &FOLDERID_Pictures, &FOLDERID_Videos,
        &FOLDERID_Desktop, &FOLDERID_Downloads, &FOLDERID_Favorites, &FOLDERID_Links, &FOLDERID_SavedGames,
        &FOLDERID_Contacts, &FOLDERID_SavedSearches, &FOLDERID_Objects3D, &FOLDERID_Public,
        &FOLDERID_PublicDocuments, &FOLDERID_PublicMusic, &FOLDERID_PublicPictures, &FOLDERID_PublicVideos,
        &FOLDERID_PublicDesktop, &FOLDERID_PublicDownloads, &FOLDERID_Templates, &FOLDERID_CommonTemplates,
        &FOLDERID_SendTo, &FOLDERID_Recent, &FOLDERID_Programs, &FOLDERID_CommonPrograms, &FOLDERID_Startup,
        &FOLDERID_CommonStartup, &FOLDERID_RoamingAppData, &FOLDERID_LocalAppData, &FOLDERID_LocalAppDataLow,
        &FOLDERID_ProgramData, &FOLDERID_CameraRoll, &FOLDERID_Screenshots, &FOLDERID_Playlists,
        &FOLDERID_SavedPictures, &FOLDERID_QuickLaunch, &FOLDERID_AdminTools, &FOLDERID_CommonAdminTools,
        &FOLDERID_CDBurning, &FOLDERID_Cookies, &FOLDERID_History, &FOLDERID_InternetCache, &FOLDERID_NetHood,
        &FOLDERID_PrintHood, &FOLDERID_UserProfiles, &FOLDERID_Fonts, &FOLDERID_AccountPictures,
        &FOLDERID_Ringtones, &FOLDERID_UserProgramFiles, &FOLDERID_OneDrive,
    };
    for (const KNOWNFOLDERID* id : kKnown)
        places.Add(KnownFolder(*id), K::UserFolder, false);
    // Where Windows keeps the user's themes; no known folder names it.
    if (const std::string roaming = KnownFolder(FOLDERID_RoamingAppData); !roaming.empty())
        places.Add(roaming + "\\Microsoft\\Windows\\Themes", K::UserFolder, false);
    wchar_t temp[MAX_PATH + 2];
    if (const DWORD length = GetTempPathW(MAX_PATH + 2, temp); length > 0 && length <= MAX_PATH + 1)
        places.Add(Utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(temp), length)), K::Temporary,
                   false);
    places.Add(Variable(L"TEMP"), K::Temporary, false);
    places.Add(Variable(L"TMP"), K::Temporary, false);
    return places.Take();
}

} // namespace hm
