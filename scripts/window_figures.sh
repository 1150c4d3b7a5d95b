#!/usr/bin/env bash
# The desktop program's click to painted as a seller's screen shows it. On a virtual X display
# with a window manager, the real program runs against the sandbox marketplace; a list of
# ITEMS items is imported through "导入" and its file chooser, as a seller does; then
# screen_probe times page switches and wheel steps from outside, idle, and while the list is
# copied (the probe clicks "开始采集" and goes on until the completion window shows).
#
# Usage: scripts/window_figures.sh [--items N] [--rounds N] [--display N] [--build DIR]
#                                  [--shots DIR] [--smoke] [-- PROBE OPTIONS]
#   --display N   the X display to start (default: the first free one)
#   --shots DIR   a screenshot of each state into DIR, to see where the clicks land
#   -- ...        passed on to screen_probe (--socket, --gap US, or another --body or --rows)
#   --smoke       300 items answered 25 ms late, so that the run lasts seconds; one round idle;
#                 fails when an input was not painted or none was timed in the run
set -euo pipefail
cd "$(dirname "$0")/.."

items=10000
rounds=8
display=""
build=build/default
shots=""
smoke=()
slow=()
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --items) items=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --display) display=$2; shift ;;
    --build) build=$2; shift ;;
    --shots) shots=$2; shift ;;
    --smoke) smoke=(--smoke); items=300; slow=(--latency-ms 25) ;;
    --) shift; extra=("$@"); break ;;
    *) echo "usage: $0 [--items N] [--rounds N] [--display N] [--build DIR] [--shots DIR] [--smoke]" \
         "[-- PROBE OPTIONS]"
       exit 64 ;;
  esac
  shift
done
if [ ${#smoke[@]} -eq 0 ]; then
  cmake --build "$build" --target quillmor quillmor-sandbox screen_probe >/dev/null
fi

# Where the probe clicks, in the main window's client area (866 × 618 as it opens under openbox):
# the header bar's entries are 65 wide with 5 between them.
shop_entry=247,25       # "店铺采集": the page with the list
settings_entry=317,25   # "下载配置"
import_button=811,230   # "导入"
start_button=811,298    # "开始采集"
body=0,64,866,72        # the page's banner and the row below it: on every page, still in a run
list=493,302            # the wheel turns over the list ...
rows=651,174,88,230     # ... and moves its ID column

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "$display" ]; then
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
else
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=$(cat "$work/display")
fi
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)

source scripts/sandbox.sh
home="$work/home"
mkdir -p "$home"
start_sandbox "$work/sandbox.out" "$build/testbed/quillmor-sandbox" --port 0 --items "$items" \
  --write-home "$home" "${slow[@]}"
pids+=("$sandbox_pid")
write_options "$home"
host=$(sandbox_address "$work/sandbox.out" item_host)
for ((k = 1; k <= items; k++)); do
  printf 'http://%s/item.htm?id=%d\r\n' "$host" $((41000000000 + k))
done >"$home/items.txt"

"$build/apps/quillmor/quillmor" --home "$home" >"$work/program.log" 2>&1 &
pids+=($!)

# window TITLE: the id of the shown window with that title, waiting 30 s at most.
window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window \"$1\"" >&2
  return 1
}
click() {
  xdotool mousemove --window "$main" "${2%,*}" "${2#*,}" click 1
}
shot() {
  [ -n "$shots" ] && mkdir -p "$shots" && import -window root "$shots/$1.png"
  return 0
}

main=$(window '^Quillmor V')
sleep 1
click "$main" "$shop_entry"
sleep 0.5
click "$main" "$import_button"
window '^打开$' >/dev/null
xdotool type --delay 10 items.txt
xdotool key Return
window '^温馨提示' >/dev/null
shot imported
xdotool key Return
sleep 1
shot idle

echo "Xvfb :$display, $(nproc) cores, $items items listed"
probe=("$build/bench/screen_probe" "${smoke[@]}" --away "$settings_entry" --back "$shop_entry"
  --body "$body" --list "$list" --rows "$rows" "${extra[@]}")
"${probe[@]}" --label idle --rounds "$rounds"
if [ -n "$shots" ]; then
  (sleep 4 && shot run) &
fi
"${probe[@]}" --label run --rounds 1000 --first-click "$start_button" --stop-on '复制完成'
window '^复制完成' >/dev/null
shot completion
