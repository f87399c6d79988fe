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
)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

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
