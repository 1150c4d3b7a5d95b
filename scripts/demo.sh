#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs the main job against the bundled
# sandbox marketplace: the desktop program where there is a display, else the command-line
# program, which copies a whole sandbox shop into a CSV file with its pictures.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default

build=build/default
home="$PWD/demo-home"
rm -rf "$home"
mkdir -p "$home/out"

# The sandbox plays the marketplace, its gateway and the vendor server on 127.0.0.1.
source scripts/sandbox.sh
sandbox_out=$(mktemp)
trap 'kill "${sandbox_pid:-}" 2>/dev/null || true; rm -f "$sandbox_out"' EXIT
start_sandbox "$sandbox_out" "$build/testbed/quillmor-sandbox" --write-home "$home"
shop=$(sandbox_address "$sandbox_out" shop.putong)

# Description pictures on, Taobao Assistant 4.X.
write_options "$home"

if [ -n "${DISPLAY:-}" ] && [ -x "$build/apps/quillmor/quillmor" ]; then
  echo "Starting Quillmor against the sandbox marketplace. A shop to copy: $shop"
  "$build/apps/quillmor/quillmor" --home "$home"
  exit 0
fi

echo "No display: running the command-line demo."
echo "== Adding every item of the sandbox shop $shop"
"$build/apps/quillmor-cli/quillmor-cli" --home "$home" add --mode shop --list "$home/list.txt" "$shop"
echo "== Copying the list into a Taobao Assistant 4.X CSV file"
"$build/apps/quillmor-cli/quillmor-cli" --home "$home" collect --list "$home/list.txt" \
  --out "$home/out/shop.csv"
echo
echo "The CSV file:      $home/out/shop.csv"
echo "Its pictures:      $home/out/shop/ ($(find "$home/out/shop" -type f | wc -l) files)"
