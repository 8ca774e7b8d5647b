#!/usr/bin/env bash
# A fresh, minimal Debian 12 root for CI, and commands run inside it (as root, with chroot).
#   debian_root.sh make ROOT [PACKAGE ...]   makes ROOT (mmdebstrap --variant=apt) with PACKAGEs
#   debian_root.sh run ROOT [VAR=VALUE ...] COMMAND ...
#                                            runs COMMAND in ROOT with a clean environment
# ROOT is a new folder under /tmp. Downloaded .deb files are kept in $KPXML_CI_CACHE/apt
# (default /var/cache/kpxml-ci) so that the next run on this machine fetches only what changed;
# `run` lends ROOT that folder and $KPXML_CI_CACHE/ccache as its apt archive and compiler cache.
# Its mounts live in a mount namespace of their own and vanish with the command.
set -euo pipefail

cache=${KPXML_CI_CACHE:-/var/cache/kpxml-ci}
action=${1:?make or run} root=${2:?the root folder}
shift 2
[[ $(id -u) -eq 0 ]] || { echo "debian_root.sh: needs root (chroot, mount)" >&2; exit 2; }
# Only ever a folder made for this under /tmp: the root is removed with rm -rf when done.
[[ $root == /tmp/?* && $root != *..* ]] || { echo "debian_root.sh: $root is not under /tmp" >&2; exit 2; }
mkdir -p "$cache/apt" "$cache/ccache"

case $action in
make)
    includes=$(IFS=,; echo "$*")
    # The cache is lent, not copied: apt takes what it needs from it and adds what it fetched.
    # It is let go before mmdebstrap's last step, which empties the root's package archive, and
    # the private mount namespace lets it go whatever happens.
    unshare --mount --propagation private -- \
        mmdebstrap --variant=apt --skip=essential/unlink ${includes:+--include="$includes"} \
        --setup-hook='mkdir -p "$1"/var/cache/apt/archives' \
        --setup-hook="mount --bind '$cache/apt' \"\$1\"/var/cache/apt/archives" \
        --customize-hook='umount "$1"/var/cache/apt/archives' \
        bookworm "$root"
    ;;
run)
    # Private mounts: /proc, /sys and /dev for the sanitizers, the PostgreSQL server and Qt, a
    # /tmp of its own, and the two caches. COMMAND may begin with VAR=VALUE words (see env).
    inner='
        root=$1 cache=$2
        shift 2
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mkdir -p "$root/var/cache/apt/archives" "$root/var/cache/ccache"
        mount --bind "$cache/apt" "$root/var/cache/apt/archives"
        mount --bind "$cache/ccache" "$root/var/cache/ccache"
        exec chroot "$root" /usr/bin/env -i \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
            TERM=dumb CCACHE_DIR=/var/cache/ccache "$@"'
    exec unshare --mount --propagation private -- bash -euo pipefail -c "$inner" inner \
        "$root" "$cache" "$@"
    ;;
*)
    echo "usage: $0 make ROOT [PACKAGE ...] | run ROOT COMMAND ..." >&2
    exit 2
    ;;
esac
