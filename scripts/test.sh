#!/usr/bin/env bash
# Installs what is needed, builds with sanitizers (warnings are errors) and
# runs every test: the Linux build's, then the Windows build's under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset debug
cmake --build --preset debug
ctest --preset debug -j"$(nproc)"
scripts/test-windows.sh
