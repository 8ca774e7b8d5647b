#!/usr/bin/env bash
# Checks what a clerk on Windows downloads (build/windows/dist, made by scripts/windows/dist.sh)
# under Wine, in a fresh private prefix, as a clerk uses it:
#  1. the installer installs silently (/S): the programs in Program Files\kpxml, the Start-menu
#     entry, "Open with kpxml" for .xls and .xlsx, the entry in Apps;
#  2. the installed kpxml.exe, started from its Start-menu entry with a sample workbook, shows its
#     window (on a private X server, Xvfb) and makes the clerk's register in %LOCALAPPDATA%;
#  3. the installed kpxml-cli.exe exports into the clerk's Documents folder, the same invoice
#     bytes as the Linux build's kpxml-cli (scripts/windows/linux_cli.sh says which);
#  4. the portable zip, unpacked into a writable folder, keeps its register and output beside
#     itself, and its window starts the same way;
#  5. the uninstaller (/S) removes the program and leaves the clerk's data.
# KPXML_SCREENSHOTS=folder keeps a picture of each window there (installed.png, portable.png).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"

fail() { echo "windows installed_check: $*" >&2; exit 1; }
version=$(sed -n 's/^project(kpxml VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$repo/build/windows/dist
setup=$dist/kpxml-$version-setup.exe
zip=$dist/kpxml-$version-windows-x64.zip
[[ -f $setup && -f $zip ]] || fail "no installer or zip in $dist (bash scripts/windows/dist.sh)"
linux_cli=$(bash scripts/windows/linux_cli.sh)

work=$(mktemp -d /tmp/kpxml-windows-check.XXXXXX)
source scripts/test_env.sh
source scripts/windows/wine_env.sh
kpxml_isolate_home "$work/unix"
# Only what the programs bring: no toolchain folder on the PATH, no Qt plugin path from outside.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko prompts; no Linux menu entries made from the Windows shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
display=:$((40 + RANDOM % 200))
xvfb=
stop() {
    wineserver -k 2>/dev/null || true
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -S /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display
mkdir -p "$WINEPREFIX"
wineserver -p
timeout 300 wine wineboot --init >/dev/null 2>&1 || fail "Wine could not make its prefix"

windows_path() { winepath -w "$1" 2>/dev/null; }
# Runs a kpxml-cli.exe; when it fails, its output, Wine's errors and the exit code are shown
# (Wine is quiet here, and a program that crashes would otherwise fail without a word).
run_cli() {
    local what=$1 status=0
    shift
    WINEDEBUG=err+all timeout 120 wine "$@" >"$work/cli.log" 2>&1 || status=$?
    if ((status)); then
        tail -n 40 "$work/cli.log" >&2
        fail "$what could not export (exit $status)"
    fi
}
drive_c=$WINEPREFIX/drive_c
program=$drive_c/Program\ Files/kpxml
shortcut=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/kpxml.lnk
sample=$repo/samples/销货清单样板.xlsx
buyer=(--buyer 甲公司 --tax-number 91110000000000000X)

# 1. The silent install.
timeout 300 wine "$setup" /S || fail "the installer failed"
for file in kpxml.exe kpxml-cli.exe uninstall.exe qt.conf plugins/platforms/qwindows.dll; do
    [[ -f $program/$file ]] || fail "the installer put no $file into Program Files\\kpxml"
done
[[ -f $shortcut ]] || fail "no Start-menu entry"
registry() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -q -- "$3"; }
registry 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\kpxml' UninstallString uninstall.exe \
    || fail "no entry in Apps"
for type in .xls .xlsx; do
    wine reg query "HKLM\\Software\\Classes\\$type\\OpenWithList\\kpxml.exe" >/dev/null 2>&1 \
        || fail "no \"Open with kpxml\" for $type"
done
echo "installer: silent install into Program Files\\kpxml, Start-menu entry, Open with for .xls/.xlsx, Apps entry"

# Waits for kpxml's window on the X server and keeps a picture of it; fails when it does not come.
await_window() {
    local picture=$1 window=
    for _ in $(seq 600); do
        window=$(xwininfo -root -tree 2>/dev/null | awk '/"增值税发票清单导入工具"/ {print $1; exit}')
        [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] || return 1
    # The list is read after the window shows; a moment for it to appear in the grid.
    sleep 5
    if [[ -n ${KPXML_SCREENSHOTS:-} ]]; then
        mkdir -p "$KPXML_SCREENSHOTS"
        import -window root "$KPXML_SCREENSHOTS/$picture"
    fi
}
close_windows() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    wineserver -p
}

# 2. The window from the Start-menu entry, the sample as its argument.
wine start /unix "$shortcut" "$(windows_path "$sample")" >/dev/null 2>&1 &
await_window installed.png || fail "the installed kpxml.exe showed no window"
close_windows
appdata_local=$(find "$drive_c/users" -maxdepth 4 -type d -path '*/AppData/Local' | head -n 1)
[[ -f $appdata_local/kpxml/DBInfo.db ]] || fail "the window made no register in %LOCALAPPDATA%\\kpxml"
[[ ! -e $program/DBInfo.db ]] || fail "the installed kpxml wrote into Program Files"
echo "installed window: started from the Start-menu entry with the sample, register in %LOCALAPPDATA%"

# 3. An export with the installed kpxml-cli.exe, compared with the Linux build's.
run_cli "the installed kpxml-cli.exe" "C:\\Program Files\\kpxml\\kpxml-cli.exe" export \
    "$(windows_path "$sample")" "${buyer[@]}" --mode manual
documents=$(wine cmd /c echo '%USERPROFILE%' | tr -d '\r')
installed_xml=$(find "$(winepath -u "$documents" 2>/dev/null)"/Documents/kpxml "$HOME" -name '*.xml' \
    2>/dev/null | head -n 1)
[[ -n $installed_xml ]] || fail "the installed kpxml-cli.exe wrote no invoice file into Documents\\kpxml"
mkdir -p "$work/linux"
cp "$linux_cli" "$work/linux/"
"$work/linux/kpxml-cli" export "$sample" "${buyer[@]}" --mode manual >/dev/null
linux_xml=$(find "$work/linux" -name '*.xml' | head -n 1)
cmp "$linux_xml" "$installed_xml" || fail "the installed program wrote other bytes than the Linux build"
echo "installed export: in Documents\\kpxml, the same bytes as the Linux build ($(stat -c %s "$linux_xml") bytes)"

# 4. The portable zip in a writable folder.
portable=$work/portable
mkdir -p "$portable"
(cd "$portable" && unzip -q "$zip")
folder=$portable/kpxml-$version-windows-x64
run_cli "the portable kpxml-cli.exe" "$folder/kpxml-cli.exe" export "$(windows_path "$sample")" \
    "${buyer[@]}" --mode manual
[[ -f $folder/DBInfo.db ]] || fail "the portable program keeps no register beside itself"
portable_xml=$(find "$folder" -name '*.xml' | head -n 1)
[[ -n $portable_xml ]] || fail "the portable program wrote no invoice file beside itself"
cmp "$linux_xml" "$portable_xml" || fail "the portable program wrote other bytes than the Linux build"
wine start /unix "$folder/kpxml.exe" "$(windows_path "$sample")" >/dev/null 2>&1 &
await_window portable.png || fail "the portable kpxml.exe showed no window"
close_windows
echo "portable: register and output beside the program, the same bytes, the window starts"

# 5. The silent uninstall: the program goes, the clerk's data stay.
wine "C:\\Program Files\\kpxml\\uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
# The uninstaller runs on from a copy of itself in the temporary folder.
for _ in $(seq 300); do [[ -e $program ]] || break; sleep 0.2; done
[[ ! -e $program && ! -e $shortcut ]] || fail "the uninstaller left the program or its Start-menu entry"
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\kpxml' >/dev/null 2>&1; then
    fail "the uninstaller left the entry in Apps"
fi
[[ -f $appdata_local/kpxml/DBInfo.db && -f $installed_xml ]] || fail "the uninstaller removed the clerk's data"
echo "uninstaller: the program, its entry and Apps entry gone; the clerk's register and invoices kept"
