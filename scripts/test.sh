#!/usr/bin/env bash
# Sets up this machine (Debian 12), builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
# Every C++ file stays as .clang-format formats it.
bash scripts/check_format.sh
# The builds are the presets of CMakePresets.json, each in build/<preset>.
# asan: -O1 with line tables: sanitizer reports keep their file and line, and the build stays quick.
cmake --preset asan >/dev/null
cmake --build --preset asan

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

# The amounts once more with Boost's software 80-bit type, which builds without an 80-bit long
# double use: the same tables must give the same figures and the same invoice files.
cmake --preset soft-extended >/dev/null
cmake --build --preset soft-extended --target amount_tests
ctest --preset amounts

# A short fuzzing run of each workbook reader and of the e-invoice template reader, byte by byte
# and through its structure (libFuzzer under clang, with ASan and UBSan), seeded with the test
# workbooks. Longer runs: see scripts/fuzz.sh.
bash scripts/fuzz.sh "${KPXML_FUZZ_SECONDS:-45}"
