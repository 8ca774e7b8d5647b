#!/usr/bin/env bash
# CI: the README's test command on a fresh Debian 12 machine, as a newcomer runs it: a minimal
# root (mmdebstrap --variant=apt, plus git, with which the newcomer cloned the repository), this
# commit cloned into /root/src, then `bash scripts/test.sh` there as root. A package that the
# set-up forgets fails here, whatever this machine happens to have installed.
# ccache is CI's own tool, not the project's: it is added to the root only so that the build
# there reuses the objects of CI's build on this machine (same compiler, same headers, paths
# taken relative to the checkout). The fuzzing is cut to a few seconds a target
# (KPXML_FUZZ_SECONDS, default 5): the run on this machine fuzzes at full length.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$(mktemp -d /tmp/kpxml-root.XXXXXX)
trap 'rm -rf --one-file-system "$root"' EXIT
chmod 755 "$root" # the root's "/": the postgres and nobody users of the tests walk through it

bash scripts/debian_root.sh make "$root" git ccache
git clone -q --no-hardlinks . "$root/root/src"
# ccache hashes the locale variables (they choose the language of the compiler's messages): the
# root gets those of this machine that are set, or none of its objects would match.
locale_vars=()
for name in LANG LC_ALL LC_CTYPE LC_MESSAGES; do
    if [[ -v $name ]]; then
        locale_vars+=("$name=${!name}")
    fi
done
bash scripts/debian_root.sh run "$root" KPXML_FUZZ_SECONDS="${KPXML_FUZZ_SECONDS:-5}" \
    "${locale_vars[@]}" \
    CCACHE_BASEDIR=/root/src CCACHE_NOHASHDIR=1 CCACHE_COMPILERCHECK=content \
    CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
    bash -c 'cd /root/src && bash scripts/test.sh'
