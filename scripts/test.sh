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
source scripts/test_env.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
kpxml_isolate_home "$scratch"
export QT_QPA_PLATFORM=offscreen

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
