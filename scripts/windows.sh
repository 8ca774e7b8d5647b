#!/usr/bin/env bash
# kpxml for Windows, cross-built on Debian 12 (see the README's "Windows" section):
#   1. installs the Debian packages it needs (scripts/setup.sh windows);
#   2. builds the toolchain, the libraries kpxml links built for Windows x86-64 from Debian's
#      source packages, into its cache folder, once per recipe (scripts/windows/toolchain.sh);
#   3. builds kpxml.exe and kpxml-cli.exe with their tests (the `windows` preset, build/windows);
#   4. runs the tests under Wine (scripts/windows/test.sh), unless --no-tests is given;
#   5. makes the portable zip and the installer in build/windows/dist (scripts/windows/dist.sh)
#      and, with the tests, checks them as a clerk uses them (scripts/windows/installed_check.sh).
# --build-only stops after step 3 (CI builds that far while its Linux steps run).
#
# Environment: KPXML_WINDOWS_CACHE (the toolchain's cache, default ~/.cache/kpxml-windows),
# KPXML_WINDOWS_JOBS (parallel compile jobs, default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows/wine_env.sh

run_tests=1
build_only=0
case "${1:-}" in
--no-tests) run_tests=0 ;;
--build-only) build_only=1 ;;
"") ;;
*)
    echo "usage: bash scripts/windows.sh [--no-tests | --build-only]" >&2
    exit 2
    ;;
esac

bash scripts/setup.sh windows
started=$SECONDS
KPXML_WINDOWS_PREFIX=$(bash scripts/windows/toolchain.sh | tail -n 1)
export KPXML_WINDOWS_PREFIX
echo "Windows toolchain: $KPXML_WINDOWS_PREFIX ($((SECONDS - started)) s)"

cmake --preset windows
cmake --build --preset windows -j "${KPXML_WINDOWS_JOBS:-2}"
if ((build_only)); then
    exit 0
fi
if ((run_tests)); then
    bash scripts/windows/test.sh
fi
bash scripts/windows/dist.sh
if ((run_tests)); then
    bash scripts/windows/installed_check.sh
fi
