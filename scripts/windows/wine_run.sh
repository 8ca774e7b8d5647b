#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, finding the toolchain's DLLs (Qt, libxml2, ...),
# MinGW's runtime DLLs and Qt's plugins where they lie on this machine: CTest's emulator for the
# `windows` preset (CMAKE_CROSSCOMPILING_EMULATOR), and a way to start the built kpxml.exe.
#
# Environment: KPXML_WINDOWS_PREFIX (the toolchain, as scripts/windows/toolchain.sh prints it;
# found from the recipe when unset), WINEPREFIX (default build/windows/wine, private to the build:
# never the user's own ~/.wine).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/scripts/windows/wine_env.sh"
prefix=${KPXML_WINDOWS_PREFIX:-$(bash "$repo/scripts/windows/toolchain.sh" --print-prefix)}
export WINEPREFIX=${WINEPREFIX:-$repo/build/windows/wine}
export WINEARCH=win64
# No console noise from Wine's own fixme lines; no prompt to install Mono or Gecko into the prefix.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mingw_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
export WINEPATH="Z:$prefix/bin;Z:$mingw_runtime;Z:$pthread_runtime${WINEPATH:+;$WINEPATH}"
export QT_PLUGIN_PATH="Z:$prefix/plugins"
exec wine "$@"
