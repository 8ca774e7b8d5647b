#!/usr/bin/env bash
# Sets up this machine (Debian 12), builds kpxml in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
# The release build of CMakePresets.json, in build/release.
cmake --preset release >/dev/null
cmake --build --preset release

# The program folder: the register, the sample workbooks and the user guide live beside the program.
bin=build/release/bin
# The file register, named outright: kpxml.ini may point init-db at an office's server instead.
[[ -e "$bin/DBInfo.db" ]] || "$bin/kpxml-cli" init-db --db "$bin/DBInfo.db"
cp -u samples/销货清单样板*.xlsx samples/销货清单样板*.xls docs/使用说明.md "$bin/"
mkdir -p "$bin/images"
cp -u docs/images/*.png "$bin/images/" 2>/dev/null || true

exec "$bin/kpxml" "$@"
