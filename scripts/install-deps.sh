#!/usr/bin/env bash
# Installs every Debian 12 package Plinthor needs to build, run and test.
# Run as root (or with sudo available). Safe to run again.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
    # libraries
    qt6-base-dev libxlsxwriter-dev
    # regular expressions in linear time
    libre2-dev
    # the SVG window icon is drawn by Qt's SVG plugins
    libqt6svg6
    # tests and benchmarks; GNU parallel runs the split-and-merge recipe;
    # unrtf and hyperfine for the comparison with unrtf and the start-up
    # benchmark; ltrace for looking into start-up by hand
    libgtest-dev libgmock-dev libbenchmark-dev python3 parallel unrtf hyperfine ltrace
    # real-window tests and screenshots; a window manager for the laptop-sized
    # session, xprop to see its frames, xclip to read the clipboard
    xvfb xauth xdotool x11-apps imagemagick openbox x11-utils xclip
    # the window benchmark's probe of the event loop from outside (_NET_WM_PING)
    python3-xlib
    # reading exported workbooks back in tests
    libreoffice-calc-nogui
    # Arial's metric-compatible stand-in
    fonts-liberation2
    # the Debian package: cpack's dependency scan, the batch manual page, the
    # PNG icon, and the checks on the installed desktop entry, metainfo and pages
    dpkg-dev help2man librsvg2-bin desktop-file-utils appstream man-db
)

"$(dirname "${BASH_SOURCE[0]}")"/install-packages.sh "${packages[@]}"
