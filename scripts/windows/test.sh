#!/usr/bin/env bash
# Runs the Windows build's tests (build/windows, made by scripts/windows.sh) under Wine: CTest
# starts each test .exe through scripts/windows/wine_run.sh, offscreen. A fresh, private Wine
# prefix in build/windows/wine and one persistent wineserver serve the whole run; HOME and XDG_*
# point at a temporary folder, since Wine links the prefix's Documents and other folders to the
# Unix home's. Then scripts/windows/identical_output.sh compares what the Windows and the Linux
# kpxml-cli write. Extra arguments go to ctest (e.g. -R data_places), and only the tests run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
source scripts/test_env.sh
source scripts/windows/wine_env.sh

export KPXML_WINDOWS_PREFIX=${KPXML_WINDOWS_PREFIX:-$(bash scripts/windows/toolchain.sh --print-prefix)}
export WINEPREFIX=$repo/build/windows/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
scratch=$(mktemp -d)
kpxml_isolate_home "$scratch"

stop() {
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap stop EXIT
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
started=$SECONDS
# The persistent server first: started after wineboot it would find wineboot's still running.
wineserver -p
wine wineboot --init >/dev/null 2>&1
# Wine hands no QT_* variable of the Unix environment to a Windows program, so CTest's
# QT_QPA_PLATFORM=offscreen would not reach the tests: the prefix's own user environment says it.
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /t REG_SZ /d offscreen /f >/dev/null 2>&1
# The Windows Qt's offscreen platform lays text out with the fonts of one folder
# (QT_QPA_FONTDIR), not with Windows' own: the host's Latin and Chinese fonts, the ones the Linux
# tests measure the window's texts in.
fonts=$repo/build/windows/test-fonts
rm -rf "$fonts"
mkdir -p "$fonts"
for font in 'DejaVu Sans' 'DejaVu Sans:bold' 'Noto Sans CJK SC' 'Noto Sans CJK SC:bold'; do
    ln -sf "$(fc-match -f '%{file}' "$font")" "$fonts/"
done
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ /d "Z:${fonts//\//\\}" /f >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - started)) s: $WINEPREFIX"

cat build/windows/tests-left-out.txt
ctest --preset windows -j "${KPXML_WINDOWS_JOBS:-2}" "$@"
# The whole suite only: then the two builds' outputs compared as well.
if (($# == 0)); then
    bash scripts/windows/identical_output.sh
fi
