; Plinthor's Windows installer, made by scripts/package-windows.sh:
;   makensis -DVERSION=0.1.0 -DOUTFILE=<setup.exe> -DICON=<plinthor.ico>
;            -DINSTALL_LIST=<install-files.nsh> -DUNINSTALL_LIST=<uninstall-files.nsh> plinthor.nsi
; The two lists name every file of the portable program's folder: one puts
; each in place, the other removes each again.
;
; For one user, without administrator rights: the program goes to
; %LOCALAPPDATA%\Programs\Plinthor, a Start-menu entry to the user's menu,
; and "Open with" offers Plinthor for .rtf files without making it their
; default program. The uninstaller removes what was installed (installed.nsh
; lists it) and keeps the user's settings and exported workbooks unless asked
; to remove them too (the question, or /REMOVESETTINGS when silent).

; A 64-bit installer for a 64-bit program (and Wine without 32-bit support
; runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Plinthor"
!define MAKER "Tarnwick"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PROGID "Plinthor.rtf"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "Team ${MAKER}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Team ${MAKER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\plinthor.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Plinthor"
    SetOutPath "$INSTDIR"
    !include "${INSTALL_LIST}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\plinthor.exe" "" "$INSTDIR\plinthor.exe" 0

    ; "Open with": the program and a type of its own among those .rtf files
    ; may be opened with, leaving the default program as it is.
    WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Rich Text Format document"
    WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\plinthor.exe,0"
    WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\plinthor.exe" "%1"'
    WriteRegStr HKCU "Software\Classes\.rtf\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "Software\Classes\Applications\plinthor.exe" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKCU "Software\Classes\Applications\plinthor.exe\SupportedTypes" ".rtf" ""
    WriteRegStr HKCU "Software\Classes\Applications\plinthor.exe\shell\open\command" "" '"$INSTDIR\plinthor.exe" "%1"'

    ; Settings > Apps lists it with its uninstaller.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Team ${MAKER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\plinthor.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    !include "${UNINSTALL_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$LOCALAPPDATA\Programs"  ; made for this program when it was the first; left when others are there

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegValue HKCU "Software\Classes\.rtf\OpenWithProgids" "${PROGID}"
    DeleteRegKey /IfEmpty HKCU "Software\Classes\.rtf\OpenWithProgids"
    DeleteRegKey /IfEmpty HKCU "Software\Classes\.rtf"
    DeleteRegKey HKCU "Software\Classes\${PROGID}"
    DeleteRegKey HKCU "Software\Classes\Applications\plinthor.exe"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    ; The user's settings and exported workbooks stay, unless asked.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/REMOVESETTINGS" $R1
    IfErrors 0 remove_settings
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "Also remove your Plinthor settings and the workbooks it exported?" /SD IDNO IDYES remove_settings
    Goto done
remove_settings:
    DeleteRegKey HKCU "Software\${MAKER}\${PRODUCT}"
    DeleteRegKey /IfEmpty HKCU "Software\${MAKER}"
    RMDir /r "$LOCALAPPDATA\${MAKER}\${PRODUCT}"
    RMDir "$LOCALAPPDATA\${MAKER}"
done:
SectionEnd
