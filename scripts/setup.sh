#!/usr/bin/env bash
# Installs the Debian 12 packages kpxml needs to build, run and test. Quick when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev qt6-qpa-plugins libqt6svg6
    libxml2-dev libzip-dev libexpat1-dev
)
case "${1:-run}" in
    # The window needs CJK fonts and Qt's Chinese texts (file dialog, standard buttons).
    run) packages+=(fonts-noto-cjk qt6-translations-l10n) ;;
    # The tests run offscreen, measuring the window's Chinese texts in a CJK font; CI checks the
    # formatting; the readers are fuzzed with clang's libFuzzer; the register's server back end is
    # tested against a throw-away PostgreSQL 15.
    test) packages+=(clang clang-format libclang-rt-14-dev fonts-dejavu-core fonts-noto-cjk
                     libboost-dev postgresql-15) ;;
    # The benchmarks: FreeXL for the .xls floor (never linked into the program), the
    # generator's workbook writers, and an X server, input and screen access for window_bench.
    bench) packages+=(libfreexl-dev python3-xlsxwriter python3-xlwt
                      xvfb xdotool libxcb-xtest0-dev imagemagick fonts-noto-cjk qt6-translations-l10n) ;;
    # The Debian package (scripts/package.sh): debhelper, and rsvg-convert for the icon's PNGs.
    package) packages+=(dpkg-dev debhelper librsvg2-bin) ;;
    # The Windows build (scripts/windows.sh): the MinGW-w64 cross compiler, the tools that unpack and
    # build the toolchain's Debian source packages (SQLite's amalgamation is made with tclsh), Wine
    # for the tests, NSIS for the installer, Qt's Chinese texts to ship, rsvg-convert for the icon;
    # an X server of its own (Xvfb, xwininfo) for the installed program's window, CJK fonts for it;
    # the fonts the tests' offscreen windows lay text out with, found with fc-match.
    windows) packages+=(g++-mingw-w64-x86-64-posix dpkg-dev tcl wine wine64 nsis zip unzip
                        qt6-translations-l10n librsvg2-bin python3 xvfb x11-utils fonts-noto-cjk
                        fonts-dejavu-core fontconfig) ;;
    # CI beyond the tests: the package and its checks, fresh Debian 12 roots made with
    # mmdebstrap, and ccache (CI's own, to share compiled objects between its builds).
    ci) packages+=(dpkg-dev debhelper librsvg2-bin lintian appstream desktop-file-utils mmdebstrap
                   ccache) ;;
esac

missing=()
for p in "${packages[@]}"; do
    if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]]; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
