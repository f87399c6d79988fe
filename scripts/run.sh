#!/usr/bin/env bash
# Installs what is needed, builds the release and starts the program.
# Until the window exists, "starting" means converting the example documents
# of the test data with plinthor-batch into a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
out=$(mktemp -d -t plinthor-XXXXXX)
./build/release/cli/plinthor-batch --to-text "$out" tests/data/rtf/documents/*.rtf
echo "Converted $(ls "$out" | wc -l) documents; the texts are in $out"
