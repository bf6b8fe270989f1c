; The Windows installer of Hollowmere, built by make_installer.sh with
;   makensis -DVERSION=... -DSTAGE=<staged install> -DFILES=<file list> -DOUTFILE=... hollowmere.nsi
; It installs the programs and the files beside them into Program Files\Hollowmere,
; adds a Start-menu entry, "Find empty folders with Hollowmere" to Explorer's
; menu of folders and of a folder's background, and an uninstaller listed
; under Add/Remove Programs,
; and installs silently with /S. The uninstaller removes exactly what was
; installed (a folder only once it is empty), never the user's settings.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"

!define PRODUCT "Hollowmere"
!define PUBLISHER "Quillfern"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Hollowmere"
; Explorer's menu on a folder, and on the background of an open folder.
!define FOLDER_MENU_KEY "Software\Classes\Directory\shell\Hollowmere"
!define BACKGROUND_MENU_KEY "Software\Classes\Directory\Background\shell\Hollowmere"
!define MENU_TEXT "Find empty folders with Hollowmere"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright 2026 ${PUBLISHER}; GNU GPL version 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\hollowmere.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/doc/COPYING.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Hollowmere"
  SetShellVarContext all
  SetRegView 64
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\hollowmere.exe" "" "$INSTDIR\hollowmere.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\hollowmere.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  ; The folder clicked (%1), or the folder open (%V), is handed to the program.
  WriteRegStr HKCU "${FOLDER_MENU_KEY}" "" "${MENU_TEXT}"
  WriteRegStr HKCU "${FOLDER_MENU_KEY}" "Icon" '"$INSTDIR\hollowmere.exe",0'
  WriteRegStr HKCU "${FOLDER_MENU_KEY}\command" "" '"$INSTDIR\hollowmere.exe" "%1"'
  WriteRegStr HKCU "${BACKGROUND_MENU_KEY}" "" "${MENU_TEXT}"
  WriteRegStr HKCU "${BACKGROUND_MENU_KEY}" "Icon" '"$INSTDIR\hollowmere.exe",0'
  WriteRegStr HKCU "${BACKGROUND_MENU_KEY}\command" "" '"$INSTDIR\hollowmere.exe" "%V"'
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; Every file installed, by name; then each folder, deepest first, only
  ; where it is empty: whatever the user put there stays.
  !include "${FILES}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${FOLDER_MENU_KEY}"
  DeleteRegKey HKCU "${BACKGROUND_MENU_KEY}"
SectionEnd
