#!/usr/bin/env bash
# Builds the Debian package build/package/kpxml_<version>_amd64.deb with dpkg-buildpackage -b,
# from a copy of this tree (its files under version control and the new ones not ignored), so
# that dpkg-buildpackage writes nothing beside the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh package

# The version is CMake's project(); the package's changelog and the AppStream release say the same.
version=$(sed -nE 's/^project\(kpxml VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
changelog=$(dpkg-parsechangelog -S Version)
release=$(sed -nE 's/.*<release version="([^"]+)".*/\1/p' dist/org.kpxml.kpxml.metainfo.xml | head -n 1)
if [[ -z $version || $changelog != "$version" || $release != "$version" ]]; then
    echo "package.sh: the versions differ: CMakeLists.txt '$version', debian/changelog" \
         "'$changelog', the AppStream release '$release'" >&2
    exit 1
fi

out=build/package
rm -rf "$out"
mkdir -p "$out/kpxml-$version"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$out/kpxml-$version"
cd "$out/kpxml-$version"
dpkg-checkbuilddeps
dpkg-buildpackage -b -us -uc
cd ..
echo "$PWD/kpxml_${version}_$(dpkg --print-architecture).deb"
