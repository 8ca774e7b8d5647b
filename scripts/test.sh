#!/usr/bin/env bash
# Sets up this machine (Debian 12), builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

KPXML_WITH_FUZZ=1 bash scripts/setup.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKPXML_SANITIZE=ON >/dev/null
cmake --build build/asan

# Tests never touch the real home: Qt and the widgets write their state under a temporary folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

ctest --test-dir build/asan --output-on-failure -j "$(nproc)"
