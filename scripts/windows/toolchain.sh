#!/usr/bin/env bash
# Builds the libraries kpxml links, for 64-bit Windows, from Debian 12's own source packages, into a
# cache folder named by a hash of this recipe (this file and cmake/windows-x86_64.cmake). Prints
# that folder on its last line of output. A finished folder is reused as it is; an unfinished build
# resumes where it stopped (each library's build folder and a stamp per finished step stay in the
# work folder beside it until everything is installed).
#
# Needs the packages scripts/windows.sh installs (the MinGW-w64 compilers, Debian's Qt 6 host tools,
# dpkg-dev, tcl, ninja, cmake). The sources come with `apt-get source` from a private sources list
# and private apt state, so the machine's apt configuration is left alone.
#
# Environment: KPXML_WINDOWS_CACHE (default ~/.cache/kpxml-windows), KPXML_WINDOWS_JOBS (default 2).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)

# The pinned source packages: Debian 12 (bookworm) versions.
sources=(
    zlib=1:1.2.13.dfsg-1
    libzip=1.7.3-1
    expat=2.5.0-1+deb12u2
    libxml2=2.9.14+dfsg-1.3~deb12u6
    sqlite3=3.40.1-2+deb12u2
    qt6-base=6.4.2+dfsg-10
)
debian_mirror=${KPXML_DEBIAN_MIRROR:-http://deb.debian.org/debian}

recipe_hash=$(cat "$0" "$repo/cmake/windows-x86_64.cmake" | sha256sum | cut -c1-16)
cache_root=${KPXML_WINDOWS_CACHE:-$HOME/.cache/kpxml-windows}
prefix=$cache_root/$recipe_hash
work=$cache_root/work-$recipe_hash
jobs=${KPXML_WINDOWS_JOBS:-2}

if [[ "${1:-}" == --print-prefix ]]; then
    echo "$prefix"
    exit 0
fi
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache_root"
# One build of a recipe at a time (a CI run and a developer's run may share the cache).
exec 9>"$cache_root/$recipe_hash.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$work/logs" "$work/stamps" "$prefix"
started=$SECONDS
# The build folders keep the toolchain file's path: a copy in the work folder, so that a build
# that stopped resumes from any clone of the repository, even once the first clone is gone.
toolchain_file=$work/windows-x86_64.cmake
[[ -f "$toolchain_file" ]] || cp "$repo/cmake/windows-x86_64.cmake" "$toolchain_file"

# Runs one step ("name" then the command) once, its output in $work/logs/name.log; on failure
# shows the end of that log.
step() {
    local name=$1
    shift
    if [[ -f "$work/stamps/$name" ]]; then
        return 0
    fi
    echo "windows toolchain: $name ($(((SECONDS - started) / 60)) min so far, log: $work/logs/$name.log)" >&2
    local step_started=$SECONDS
    if ! "$@" >"$work/logs/$name.log" 2>&1; then
        tail -n 40 "$work/logs/$name.log" >&2
        echo "windows toolchain: $name failed, see $work/logs/$name.log" >&2
        exit 1
    fi
    # Each step's time, kept in the finished toolchain's .complete (a resumed step counts only
    # its last run).
    echo "$name $((SECONDS - step_started)) s" >>"$work/stamps/times"
    touch "$work/stamps/$name"
}

fetch_sources() {
    local apt=$work/apt
    rm -rf "$apt" "$work/src"
    mkdir -p "$apt/lists/partial" "$apt/parts" "$apt/cache/archives/partial" "$work/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $debian_mirror bookworm main" \
        >"$apt/sources.list"
    local options=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/parts"
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                   -o "Debug::NoLocking=1")
    apt-get "${options[@]}" update || return 1
    cd "$work/src" || return 1
    apt-get "${options[@]}" source --download-only "${sources[@]}" || return 1
    local dsc
    for dsc in *.dsc; do
        dpkg-source --no-check -x "$dsc" || return 1
    done
    ls -d */
}

# The folder a source package unpacked into (name-upstreamversion).
source_dir() {
    local dirs=("$work/src/$1"-[0-9]*/)
    echo "${dirs[0]%/}"
}

cross_cmake() {
    local src=$1 build=$2
    shift 2
    cmake -G Ninja -S "$src" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DKPXML_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@" &&
        cmake --build "$build" -j "$jobs" &&
        cmake --install "$build"
}

build_zlib() {
    # Debian's zlib source has no Windows build files (win32/ is left out): compiled here as
    # zlib1.dll with the import library libz.dll.a, the names Windows builds of zlib use.
    local src build=$work/build/zlib name objects=()
    src=$(source_dir zlib)
    mkdir -p "$build" "$prefix/bin" "$prefix/lib" "$prefix/include"
    for name in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
                inftrees trees uncompr zutil; do
        x86_64-w64-mingw32-gcc-posix -O2 -c "$src/$name.c" -o "$build/$name.o" || return 1
        objects+=("$build/$name.o")
    done
    x86_64-w64-mingw32-gcc-posix -shared -o "$prefix/bin/zlib1.dll" "${objects[@]}" \
        -Wl,--out-implib,"$prefix/lib/libz.dll.a" || return 1
    install -m 644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_libzip() {
    # Only what reading and writing plain zip archives needs: no encryption, bzip2 or xz.
    cross_cmake "$(source_dir libzip)" "$work/build/libzip" \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_expat() {
    local build=$work/build/expat
    cmake -G Ninja -S "$(source_dir expat)/expat" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DKPXML_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
        -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=ON || return 1
    # Debian's security fixes test "#if XML_DTD == 1", as its autotools build defines it; the
    # CMake build defines it empty.
    sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$build/expat_config.h"
    cmake --build "$build" -j "$jobs" && cmake --install "$build"
}

build_libxml2() {
    # No iconv on Windows: kpxml encodes GBK itself through Windows' code page 936.
    cross_cmake "$(source_dir libxml2)" "$work/build/libxml2" \
        -DBUILD_SHARED_LIBS=ON -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF \
        -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_HTTP=OFF \
        -DLIBXML2_WITH_FTP=OFF
}

build_sqlite() {
    # The amalgamation (one sqlite3.c) is generated on the build machine with tclsh, then compiled
    # for Windows as a static library that Qt's SQLite driver links in.
    local src build=$work/build/sqlite
    src=$(source_dir sqlite3)
    rm -rf "$build"
    mkdir -p "$build"
    (cd "$build" && "$src/configure" --disable-tcl && make sqlite3.c) || return 1
    x86_64-w64-mingw32-gcc-posix -O2 -c "$build/sqlite3.c" -o "$build/sqlite3.o" \
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_OMIT_DEPRECATED || return 1
    rm -f "$prefix/lib/libsqlite3.a"
    x86_64-w64-mingw32-gcc-ar-posix rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
    install -m 644 "$build/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/"
}

build_libpq_interface() {
    # Qt's PostgreSQL driver is linked against libpq.dll, which kpxml does not ship: a clerk whose
    # register is on a server puts PostgreSQL's own libpq.dll (with the DLLs it needs) beside
    # kpxml.exe or on the PATH; without it the driver does not load and kpxml says what is
    # missing. libpq's interface is the same on every system, so its headers come from Debian's
    # libpq-dev, with the two generated headers written for Windows (64-bit "long long", where
    # Linux's say "long"), and the import library from the list of functions the header declares.
    local include=$prefix/include build=$work/build/libpq
    mkdir -p "$build" "$include" "$prefix/lib"
    install -m 644 /usr/include/postgresql/libpq-fe.h /usr/include/postgresql/postgres_ext.h "$include/"
    printf '#define PG_INT64_TYPE long long int\n' >"$include/pg_config_ext.h"
    grep -E '^#define (PG_MAJORVERSION|PG_MAJORVERSION_NUM|PG_VERSION|PG_VERSION_NUM) ' \
        /usr/include/postgresql/pg_config.h >"$include/pg_config.h" || return 1
    {
        echo "LIBRARY libpq.dll"
        echo "EXPORTS"
        grep -oE '\b(PQ|lo_|pg_)[A-Za-z0-9_]+[[:space:]]*\(' /usr/include/postgresql/libpq-fe.h |
            tr -d ' \t(' | sort -u
    } >"$build/libpq.def"
    x86_64-w64-mingw32-dlltool -d "$build/libpq.def" -D libpq.dll -l "$prefix/lib/libpq.dll.a"
}

build_qt() {
    # Core, Gui, Widgets, Sql with the SQLite and PostgreSQL drivers and Test; the windows and
    # offscreen platform plugins and the Windows styles. Debian's own Qt 6.4.2 host tools (moc,
    # rcc, uic) do the generating. Debian's source leaves out src/3rdparty/wintab, hence no
    # tablet events; OpenGL stays on (the windows plugin of 6.4.2 does not compile without it;
    # its default needs only Windows' own DLLs).
    local src
    src=$(source_dir qt6-base)
    # Without Direct2D (its platform plugin is not needed), 6.4.2's Gui leaves out the DirectWrite
    # font database while the windows plugin still makes one: the plugin then fails to link. The
    # plugin is made to use it only where Gui has it (it then uses the GDI font database, 6.4's
    # default on Windows anyway).
    local plugin=$src/src/plugins/platforms/windows/qwindowsintegration.cpp
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$plugin"
    if [[ $(grep -c '^#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)$' "$plugin") != 2 ]]; then
        echo "qt6-base: the DirectWrite conditions in $plugin were not changed" >&2
        return 1
    fi
    cross_cmake "$src" "$work/build/qtbase" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
        -DFEATURE_jpeg=OFF -DFEATURE_direct2d=OFF \
        -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=OFF \
        -DFEATURE_sql_psql=ON -DPostgreSQL_INCLUDE_DIR="$prefix/include" \
        -DPostgreSQL_LIBRARY="$prefix/lib/libpq.dll.a" -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF \
        -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
        -DFEATURE_system_zlib=ON -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_textmarkdownreader=OFF
}

# Only the cache's own .pc files: the Linux system's would hand Linux headers to the cross compiler.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

step sources fetch_sources
step zlib build_zlib
step libzip build_libzip
step expat build_expat
step libxml2 build_libxml2
step sqlite build_sqlite
step libpq build_libpq_interface
step qt build_qt

{
    echo "recipe $recipe_hash, built $(date -u +%Y-%m-%dT%H:%MZ) in $(((SECONDS - started) / 60)) min"
    printf '%s\n' "${sources[@]}"
    cat "$work/stamps/times"
} >"$prefix/.complete"
rm -rf "$work"
echo "windows toolchain: ready in $prefix" >&2
echo "$prefix"
