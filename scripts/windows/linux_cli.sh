#!/usr/bin/env bash
# Prints the Linux kpxml-cli that the Windows build's output is compared with: $KPXML_LINUX_CLI
# when given (CI gives the Debian package's, built and checked just before), else build/release's,
# built here when missing. Build output goes to standard error; the path alone to standard output.
set -euo pipefail

# Resolved from the caller's folder: a relative path means what it meant there.
if [[ -n ${KPXML_LINUX_CLI:-} ]]; then
    if [[ ! -x $KPXML_LINUX_CLI ]]; then
        echo "KPXML_LINUX_CLI=$KPXML_LINUX_CLI: no such program" >&2
        exit 1
    fi
    realpath "$KPXML_LINUX_CLI"
    exit 0
fi
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
linux_cli=$repo/build/release/bin/kpxml-cli
if [[ ! -x $linux_cli ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target kpxml-cli -j "${KPXML_WINDOWS_JOBS:-2}" >&2
fi
echo "$linux_cli"
