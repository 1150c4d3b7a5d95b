#!/usr/bin/env bash
# The README's pictures of the desktop program, taken while it does real work: on a virtual
# X display with a window manager, the program runs against the sandbox marketplace, walks
# a shop into its list, copies every item and shows its completion window. Each window is
# grabbed as it stands into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# QUILLMOR_BUILD: an already configured build folder to use instead of the default preset's.
build=${QUILLMOR_BUILD:-build/default}
if [ -z "${QUILLMOR_BUILD:-}" ]; then
  cmake --preset default >/dev/null
fi
cmake --build "$build" --target quillmor_page_screenshots quillmor-sandbox
home="$(mktemp -d)"
source scripts/sandbox.sh
sandbox_out=$(mktemp)
trap 'kill "${sandbox_pid:-}" 2>/dev/null || true; rm -rf "$home" "$sandbox_out"' EXIT
start_sandbox "$sandbox_out" "$build/testbed/quillmor-sandbox" --port 0 --write-home "$home"
shop=$(sandbox_address "$sandbox_out" shop.putong)
# Description pictures on, Taobao Assistant 4.X, as a seller would have saved them.
write_options "$home"

mkdir -p docs/screenshots
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  status=0
  "$0" --home "$1" --shop "$2" "$3" || status=$?
  kill "$wm" 2>/dev/null || true
  exit "$status"
' "$build/tests/gui/quillmor_page_screenshots" "$home" "$shop" docs/screenshots
