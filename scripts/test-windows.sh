#!/usr/bin/env bash
# Installs what is needed, builds the Windows programs (windows-release) and
# the Linux release they are compared with, and runs the Windows tests under
# Wine in a fresh Wine prefix: the engine's and the batch's test programs,
# plinthor-batch.exe against the Linux build on the shared corpus, and the
# window once on a virtual display (its screenshot is kept in
# build/windows-release/window-smoke.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-windows-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release --target plinthor-batch
cmake --preset windows-release -DPLINTHOR_LINUX_BATCH="$PWD/build/release/cli/plinthor-batch" >/dev/null
cmake --build --preset windows-release

# Fresh prefixes for this run (the window test has one of its own); the
# runner makes them on first use.
export PLINTHOR_WINEPREFIX=$PWD/build/wine-prefix
for prefix in "$PLINTHOR_WINEPREFIX" "$PLINTHOR_WINEPREFIX-window"; do
    if [ -d "$prefix" ]; then WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; fi
    rm -rf "$prefix" "$prefix.lock"
done

# A file system too small for the full-disk tests, where one can be made
# (mounting needs root); without it they say why they skipped.
full=$PWD/build/windows-full-disk
mkdir -p "$full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=256k plinthor-full "$full" 2>/dev/null; then
    trap 'umount "$full" 2>/dev/null || true' EXIT
    export PLINTHOR_TEST_FULL_FOLDER="Z:${full//\//\\}"
fi

ctest --preset windows-release -j"$(nproc)"
