#!/usr/bin/env bash
# CI: builds the Debian package (scripts/package.sh) and checks it:
#  1. lintian (no error, no warning but those debian/kpxml.lintian-overrides explains), the
#     AppStream metadata and the desktop entry as installed;
#  2. the package unpacked with dpkg -x: its kpxml-cli, run as an unprivileged user with a
#     temporary home, makes the user's register and exports the sample it ships into the user's
#     documents folder;
#  3. the package installed into a fresh, minimal Debian 12 root, apt resolving its Depends
#     (without recommends): scripts/installed_check.sh there. A run-time dependency missing from
#     the Depends line fails here, whatever the build machine has. Then, with an X server (Xvfb)
#     added, the window's icon and class (installed_check.sh x11).
# Each step prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh ci
work=$(mktemp -d /tmp/kpxml-package.XXXXXX)
root=$(mktemp -d /tmp/kpxml-root.XXXXXX)
trap 'rm -rf --one-file-system "$work" "$root"' EXIT
chmod 755 "$work" "$root"

timed() {
    local start=$SECONDS
    echo "== $1"
    shift
    "$@"
    echo "== $((SECONDS - start)) s"
}

build() {
    bash scripts/package.sh | tee "$work/package.log"
    deb=$(tail -n 1 "$work/package.log")
    [[ -f $deb ]] || { echo "package_test: no package at '$deb'" >&2; exit 1; }
    echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
}

check_metadata() {
    lintian --fail-on error,warning --info "$deb"
    dpkg -x "$deb" "$work/unpacked"
    appstreamcli validate --no-net --pedantic \
        "$work/unpacked/usr/share/metainfo/org.kpxml.kpxml.metainfo.xml"
    desktop-file-validate "$work/unpacked/usr/share/applications/org.kpxml.kpxml.desktop"
    # Docks tie the window (class kpxml) to the entry by its StartupWMClass.
    grep -qx 'StartupWMClass=kpxml' "$work/unpacked/usr/share/applications/org.kpxml.kpxml.desktop" \
        || { echo "package_test: the desktop entry names no StartupWMClass=kpxml" >&2; exit 1; }
}

# The unpacked program's folder is not the clerk's to write: it keeps the clerk's data in the
# clerk's home, as installed.
check_unpacked() {
    local home=$work/home cli=$work/unpacked/usr/bin/kpxml-cli
    mkdir -p "$home"
    chown nobody:nogroup "$home"
    as_clerk() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- env -i HOME="$home" \
                     PATH=/usr/bin:/bin "$@"; }
    as_clerk "$cli" --help >/dev/null
    as_clerk "$cli" export "$work/unpacked/usr/share/doc/kpxml/销货清单样板.xlsx" --buyer 甲公司 \
        --mode manual
    [[ -f $home/.local/share/kpxml/DBInfo.db ]] \
        || { echo "package_test: the first run made no register in the clerk's home" >&2; exit 1; }
    find "$home/Documents/kpxml/开票软件手工导入数据" -name '*.xml' | grep -q . \
        || { echo "package_test: no invoice file in the clerk's documents folder" >&2; exit 1; }
}

check_installed() {
    bash scripts/debian_root.sh make "$root"
    cp "$deb" scripts/installed_check.sh "$root/root/"
    bash scripts/debian_root.sh run "$root" DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c '
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends /root/kpxml_*.deb >/root/apt.log \
            || { tail -n 40 /root/apt.log; exit 1; }
        bash /root/installed_check.sh
        apt-get install -y -qq --no-install-recommends xvfb x11-utils >/root/apt-x11.log \
            || { tail -n 40 /root/apt-x11.log; exit 1; }
        bash /root/installed_check.sh x11'
}

timed "build the package" build
timed "lintian, AppStream, desktop entry" check_metadata
timed "the unpacked package" check_unpacked
timed "installed into a fresh Debian 12 root" check_installed
echo "package_test: all checks passed"
