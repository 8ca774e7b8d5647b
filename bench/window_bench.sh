#!/usr/bin/env bash
# Measures the window's answers while it imports (bench/window_probe.cpp says what and how), on a
# throw-away X server (Xvfb) with a fresh program folder: the program and an empty buyer register.
#
#   bench/window_bench.sh BUILD_DIR [--compare OTHER_BUILD_DIR] [-n RUNS] [--ping-us US]
#                         [--close-at MS] [--shot MS FILE.png] WORKBOOK...
#
# BUILD_DIR is a Release build with the benchmarks (it holds bin/kpxml and bench/window_probe).
# --compare alternates the runs with OTHER_BUILD_DIR's bin/kpxml (say, a build of main) and
# reports each apart: a before and after measured in one session.
set -euo pipefail

build=${1:?usage: window_bench.sh BUILD_DIR [options] WORKBOOK...}
shift
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window_bench: $tool is needed (bash scripts/setup.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kpxml-window.XXXXXX")
xvfb=""
cleanup() {
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# One program folder per build: the program beside an empty buyer register.
programs=()
add_program() {
    local dir="$work/$((${#programs[@]} / 2))-$(basename "$1")"
    mkdir "$dir"
    cp "$1/bin/kpxml" "$dir/"
    "$build/bin/kpxml-cli" init-db --db "$dir/DBInfo.db" >/dev/null
    programs+=(--program "$dir/kpxml")
}
add_program "$build"

# Xvfb picks a free display and writes its number to fd 3. In a session of its own, as a desktop's
# X server is: with the kernel's automatic grouping it then has its own share of the CPU.
setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "window_bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# A PNG screenshot is asked for: the probe writes PPM, ImageMagick converts it.
args=()
png=""
while (($#)); do
    if [[ "$1" == --compare && $# -ge 2 ]]; then
        add_program "$2"
        shift 2
    elif [[ "$1" == --shot && $# -ge 3 ]]; then
        png=$3
        args+=(--shot "$2" "$work/shot.ppm")
        shift 3
    else
        args+=("$1")
        shift
    fi
done

# The program runs as the tests do, in a home of its own, but on the X server.
source "$(dirname "$0")/../scripts/test_env.sh"
kpxml_isolate_home "$work/env"
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
export LANG="${LANG:-C.UTF-8}"
"$build/bench/window_probe" "${programs[@]}" "${args[@]}"
if [[ -n "$png" && -s "$work/shot.ppm" ]]; then
    if command -v convert >/dev/null; then
        convert "$work/shot.ppm" "$png"
        echo "saved $png"
    else
        cp "$work/shot.ppm" "${png%.png}.ppm"
        echo "saved ${png%.png}.ppm (ImageMagick's convert makes PNG)"
    fi
fi
