#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default

echo
echo "Built. The desktop program and the command-line collector are still being written;"
echo "what works so far is the core library, checked by: ctest --preset default"
ctest --preset default | tail -n 3
