#!/usr/bin/env bash
# What a clerk on Windows downloads, from the Windows build (build/windows, scripts/windows.sh):
#   build/windows/dist/kpxml-<version>-windows-x64.zip  the portable program: unpacked into a
#       folder the clerk can write, it keeps its settings, register and output beside itself;
#   build/windows/dist/kpxml-<version>-setup.exe        the installer (NSIS, dist/windows/kpxml.nsi).
# Both hold the same folder: the two programs, exactly the DLLs they load (each DLL any of them
# imports is either shipped or one of Windows' own; the check below stops the script otherwise),
# Qt's plugins and Chinese texts, the guide and the sample workbooks; the zip also an empty
# register, DBInfo.db.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"

prefix=${KPXML_WINDOWS_PREFIX:-$(bash scripts/windows/toolchain.sh --print-prefix)}
build=build/windows
version=$(sed -n 's/^project(kpxml VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$build/dist
stage=$dist/kpxml-$version-windows-x64
rm -rf "$dist"
mkdir -p "$stage"

objdump=x86_64-w64-mingw32-objdump
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")

cp "$build/bin/kpxml.exe" "$build/bin/kpxml-cli.exe" "$stage/"
# Qt's plugins: the window system, the Windows look, the register's SQLite (and PostgreSQL, which
# loads the clerk's own libpq.dll) drivers, and .ico pictures.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll
         sqldrivers/qsqlpsql.dll imageformats/qico.dll)
for plugin in "${plugins[@]}"; do
    mkdir -p "$stage/plugins/$(dirname "$plugin")"
    cp "$prefix/plugins/$plugin" "$stage/plugins/$plugin"
done
mkdir -p "$stage/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
printf '[Paths]\r\nPrefix=.\r\nPlugins=plugins\r\nTranslations=translations\r\n' >"$stage/qt.conf"
mkdir -p "$stage/docs" "$stage/samples"
cp -r docs/使用说明.md docs/images "$stage/docs/"
cp samples/*.xls samples/*.xlsx "$stage/samples/"

# The DLLs: follow the imports from the programs and plugins; a DLL found in the toolchain or in
# MinGW's runtime is shipped (and its own imports followed), any other must be one of Windows'
# own. libpq.dll is the one exception: the clerk who keeps the register on PostgreSQL brings it.
imports() {
    "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}
system_dlls=$(tr '[:upper:]' '[:lower:]' <scripts/windows/system_dlls.txt)
declare -A shipped=()
queue=("$stage"/*.exe)
while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$stage/plugins" -name '*.dll' -print0)
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while IFS= read -r dll; do
        lower=${dll,,}
        [[ -n "${shipped[$lower]:-}" ]] && continue
        # api-ms-win-*: Windows' API sets, which the system resolves to its own DLLs.
        if [[ "$lower" == api-ms-win-* ]] || grep -qx "$lower" <<<"$system_dlls"; then
            continue
        fi
        [[ "$lower" == libpq.dll ]] && continue
        found=""
        for dir in "$prefix/bin" "$runtime_dir" "$pthread_dir"; do
            if [[ -f "$dir/$dll" ]]; then
                found=$dir/$dll
                break
            fi
        done
        if [[ -z "$found" ]]; then
            echo "dist: $(basename "$file") imports $dll, which is neither shipped nor a Windows DLL" >&2
            exit 1
        fi
        cp "$found" "$stage/"
        shipped[$lower]=1
        queue+=("$stage/$dll")
    done < <(imports "$file")
done
echo "dist: shipped DLLs: $(cd "$stage" && ls ./*.dll | sed 's|^\./||' | tr '\n' ' ')"

makensis -V2 -DVERSION="$version" -DSTAGE="$repo/$stage" -DOUTFILE="$repo/$dist/kpxml-$version-setup.exe" \
    -DICON="$repo/$build/windows/kpxml.ico" dist/windows/kpxml.nsi
# The portable program brings its empty register, as a copied program folder has one (a portable
# kpxml never makes it itself); the installed one makes each user's own at the first start.
(cd "$stage" && WINEDEBUG=-all bash "$repo/scripts/windows/wine_run.sh" kpxml-cli.exe init-db \
    --db DBInfo.db >/dev/null)
[[ -f "$stage/DBInfo.db" ]] || { echo "dist: no empty register made for the zip" >&2; exit 1; }
(cd "$dist" && zip -qr9 "kpxml-$version-windows-x64.zip" "kpxml-$version-windows-x64")
ls -l "$dist"/*.zip "$dist"/*.exe
