; The kpxml installer for Windows (scripts/windows/dist.sh runs makensis on it with VERSION, STAGE
; (the folder of the portable zip), OUTFILE and ICON). Installs for every user of the machine into
; Program Files\kpxml: a Start-menu entry, "Open with kpxml" for .xls and .xlsx, an uninstaller
; listed in Apps. Uninstalling removes the program and leaves every user's data (settings,
; register, output) where it is. "/S" installs or uninstalls silently.
; A 64-bit installer, like the program: it also runs under a Wine without 32-bit support.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\kpxml"
!define APP_KEY "Software\Classes\Applications\kpxml.exe"

Name "kpxml"
Caption "kpxml ${VERSION} 安装"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\kpxml"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "kpxml"
VIAddVersionKey /LANG=2052 "FileDescription" "kpxml 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "kpxml"
    SetOutPath "$INSTDIR"
    ; An update replaces the program's own files only.
    RMDir /r "$INSTDIR\plugins"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\kpxml.lnk" "$INSTDIR\kpxml.exe" "" "$INSTDIR\kpxml.exe" 0

    ; "Open with" for the sales lists, without taking the files over from the spreadsheet program.
    WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "kpxml"
    WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\kpxml.exe" "%1"'
    WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".xls" ""
    WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".xlsx" ""
    WriteRegStr HKLM "Software\Classes\.xls\OpenWithList\kpxml.exe" "" ""
    WriteRegStr HKLM "Software\Classes\.xlsx\OpenWithList\kpxml.exe" "" ""

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "kpxml"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "kpxml developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kpxml.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; The program's folder only: the users' settings, registers and output live in their own
    ; folders (%APPDATA%, %LOCALAPPDATA%, Documents) and stay.
    RMDir /r "$INSTDIR\plugins"
    RMDir /r "$INSTDIR\translations"
    RMDir /r "$INSTDIR\docs"
    RMDir /r "$INSTDIR\samples"
    Delete "$INSTDIR\*.exe"
    Delete "$INSTDIR\*.dll"
    Delete "$INSTDIR\qt.conf"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\kpxml.lnk"
    DeleteRegKey HKLM "${APP_KEY}"
    DeleteRegKey HKLM "Software\Classes\.xls\OpenWithList\kpxml.exe"
    DeleteRegKey HKLM "Software\Classes\.xlsx\OpenWithList\kpxml.exe"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
