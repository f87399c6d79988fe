#!/usr/bin/env bash
# Installs what the Windows build needs on Debian 12, beside what
# scripts/install-deps.sh installs: the MinGW-w64 cross compiler (posix
# threads), Wine to run the programs and tests, NSIS for the installer, and
# Qt 6.4.2 with the C libraries for MinGW from ../shared/windows, checked
# against its SHA256SUMS and extracted into /opt/plinthor-winqt, the prefix
# they were built for. Run as root (or with sudo available). Safe to run
# again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    # the cross compiler; Debian's host Qt gives moc, rcc and uic and their CMake files
    g++-mingw-w64-x86-64 qt6-base-dev qt6-base-dev-tools cmake ninja-build pkg-config
    # GoogleTest's sources, built for Windows with the tests
    googletest
    # the icon, rendered from its SVG
    librsvg2-bin imagemagick
    # running the programs and tests; the window on a virtual display, with
    # a window manager (without one Wine waits about 2 s for each window)
    wine wine64 xvfb xauth openbox xdotool x11-apps
    # the installer and the portable archive
    nsis zip unzip
    # the comparison with the Linux build reads workbooks
    python3
    # RE2's Debian source package, unpacked with Debian's patches; its
    # Unicode tables made again from Debian's Unicode data, as Debian does
    dpkg-dev perl python3-six unicode-data
)

"$(dirname "${BASH_SOURCE[0]}")"/install-packages.sh "${packages[@]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

# Qt's threads and C++'s std::thread need the posix-threads compilers.
for tool in gcc g++; do
    $sudo update-alternatives --set "x86_64-w64-mingw32-$tool" "/usr/bin/x86_64-w64-mingw32-$tool-posix" >/dev/null
done

# Qt and the C libraries for MinGW, where their CMake and pkg-config files
# expect them. A stamp with the archives' sums tells whether these are in
# place already.
shared=$(cd "${PLINTHOR_SHARED_DIR:-../shared}/windows" && pwd)
prefix=/opt/plinthor-winqt
stamp=$prefix/.archives.sha256
if ! cmp -s "$shared/SHA256SUMS" "$stamp" 2>/dev/null; then
    (cd "$shared" && sha256sum --check --quiet SHA256SUMS)
    $sudo rm -rf "$prefix/qt6-mingw" "$prefix/deps-mingw"
    $sudo mkdir -p "$prefix"
    $sudo tar -C "$prefix" -xJf "$shared/qt6-mingw-6.4.2.tar.xz"
    $sudo tar -C "$prefix" -xJf "$shared/deps-mingw.tar.xz"
    $sudo cp "$shared/SHA256SUMS" "$stamp"
fi

# RE2 for MinGW: Debian has none, so Debian 12's own source package is built
# here, the library only (static, so the programs carry it and the packages
# need no DLL more), with the same posix-threads compilers as Qt. This
# version needs no abseil. A stamp with the version tells whether it is in
# place already.
re2_version=20220601+dfsg-1
re2_prefix=$prefix/re2-mingw
if [ "$(cat "$re2_prefix/.version" 2>/dev/null)" != "$re2_version" ]; then
    started=$(date +%s)
    # apt fetches the source and checks it against bookworm's signed index;
    # without a deb-src entry for bookworm it knows no source package.
    if ! apt-cache showsrc re2 2>/dev/null | grep -qx "Version: $re2_version"; then
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm" "Components: main" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
            $sudo tee /etc/apt/sources.list.d/bookworm-src.sources >/dev/null
        $sudo apt-get update -qq
    fi
    work=$(mktemp -d -t plinthor-re2-XXXXXX)
    trap 'rm -rf "$work"' EXIT
    # Each step quiet, unless it fails. dpkg-source cannot check the
    # uploader's own signature without debian-keyring; apt has checked the
    # files against the archive's signed index already.
    quiet() { "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log" >&2; return 1; }; }
    (cd "$work" && quiet apt-get source --download-only "re2=$re2_version")
    quiet dpkg-source -x "$work/re2_$re2_version.dsc" "$work/re2"
    # The Debian source leaves out the tables made from Unicode's data; they
    # are made from the same data as Debian's own libre2 (debian/rules:
    # REBUILD_TABLES), so both systems know the same letters and cases.
    (cd "$work/re2" && perl re2/make_perl_groups.pl >re2/perl_groups.cc &&
        python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc &&
        python3 re2/make_unicode_groups.py >re2/unicode_groups.cc)
    quiet cmake -G Ninja -S "$work/re2" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/qt6-mingw/toolchain-mingw64.cmake" -DCMAKE_INSTALL_PREFIX="$re2_prefix" \
        -DBUILD_SHARED_LIBS=OFF -DRE2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
    quiet cmake --build "$work/build"
    $sudo rm -rf "$re2_prefix"
    quiet $sudo cmake --install "$work/build"
    # RE2's CMake build writes no pkg-config file; the project finds RE2
    # through pkg-config on both systems. Windows locks need no -pthread.
    $sudo mkdir -p "$re2_prefix/lib/pkgconfig"
    printf '%s\n' "prefix=$re2_prefix" 'includedir=${prefix}/include' 'libdir=${prefix}/lib' "" "Name: re2" \
        "Description: RE2 regular expressions for MinGW-w64, from Debian's re2 $re2_version" \
        "Version: ${re2_version%%+*}" 'Cflags: -I${includedir}' 'Libs: -L${libdir} -lre2' |
        $sudo tee "$re2_prefix/lib/pkgconfig/re2.pc" >/dev/null
    echo "$re2_version" | $sudo tee "$re2_prefix/.version" >/dev/null
    rm -rf "$work"
    trap - EXIT
    echo "RE2 $re2_version for MinGW built in $(( $(date +%s) - started )) s" >&2
fi
