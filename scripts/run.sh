#!/usr/bin/env bash
# Sets up this machine (Debian 12), builds kpxml in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKPXML_BENCH=OFF >/dev/null
cmake --build build/release

exec build/release/src/app/kpxml "$@"
