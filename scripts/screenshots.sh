#!/usr/bin/env bash
# Renders the desktop program's main window on each of its pages, and its small windows, on a
# virtual X display, into docs/screenshots/. The program runs on a demo folder of its own
# (one made-up credential, default settings) with a few demo rows in the list.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillmor_page_screenshots

demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/options"
printf '<?xml version="1.0" encoding="gbk"?>\r\n<apps><app appkey="12345678" appsecret="0123456789abcdef0123456789abcdef"/></apps>\r\n' \
  > "$demo/options/app2.xml"

mkdir -p docs/screenshots
xvfb-run -a -s "-screen 0 1280x800x24" \
  build/default/tests/gui/quillmor_page_screenshots --home "$demo" docs/screenshots
