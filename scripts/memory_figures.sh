#!/usr/bin/env bash
# Peak memory of the longest jobs, measured with GNU time against the sandbox marketplace:
# a 10,000-item command-line run (pictures and description pictures on) and the walk of a
# 100-page shop (4,000 items); with DESCRIPTION_KB, every description gets that many KiB of
# text more, so that the CSV file grows while the run's memory should not. Where the desktop
# program is built, also the desktop program (offscreen, through bench/ui_latency_bench)
# importing a list file of ITEMS rows and showing it, then copying as many items. ITEMS 100000
# gives the figures of a 100,000-row list; each run's peak is compared with its CSV file's size
# plus 64 MB.
#   scripts/memory_figures.sh [BUILD_DIR] [ITEMS] [DESCRIPTION_KB]  (default build/default 10000 0)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
items="${2:-10000}"
description_kb="${3:-0}"
# QUILLMOR_CLI measures another build of the command-line program (an earlier one, say).
cli="${QUILLMOR_CLI:-$build/apps/quillmor-cli/quillmor-cli}"
for program in "$build/testbed/quillmor-sandbox" "$cli"; do
  [ -x "$program" ] || { echo "memory figures: $program is not built"; exit 1; }
done

source scripts/sandbox.sh
work=$(mktemp -d)
sandbox_out="$work/sandbox.txt"
trap 'kill "${sandbox_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_sandbox "$sandbox_out" "$build/testbed/quillmor-sandbox" --items "$items" \
  --write-home "$work/home" --description-kb "$description_kb"
item_host=$(sandbox_address "$sandbox_out" item_host)
big_shop=$(sandbox_address "$sandbox_out" shop.big)
mkdir -p "$work/home/out"
write_options "$work/home"
awk -v n="$items" -v host="$item_host" 'BEGIN {
  for (k = 1; k <= n; k++) {
    id = sprintf("41%09d", k)
    printf "item %d||%s||1.00||http://%s/item.htm?id=%s\r\n", k, id, host, id
  } }' >"$work/list.txt"

# Runs a command under GNU time; prints its wall time and peak resident memory.
measure() {
  local label=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt" || {
    tail -5 "$work/err.txt"
    echo "memory figures: $label failed"
    exit 1
  }
  read -r seconds kilobytes <"$work/time.txt"
  peak_kb=$kilobytes
  printf '%-34s %8.1f s  peak %6.1f MB\n' "$label" "$seconds" "$(echo "$kilobytes / 1024" | bc -l)"
}

measure "collect $items items (+$description_kb KiB each)" "$cli" --home "$work/home" collect --list "$work/list.txt" \
  --out "$work/home/out/items.csv"
grep -o '成功： [0-9]* 失败：[0-9]*' "$work/out.txt" | tail -1
csv_kb=$(($(stat -c %s "$work/home/out/items.csv") / 1024))
echo "CSV $((csv_kb / 1024)) MiB, $(find "$work/home/out/items" -type f | wc -l) picture files"
echo "peak $((peak_kb / 1024)) MB against CSV + 64 MB = $(((csv_kb + 65536) / 1024)) MB:" \
  "$([ "$peak_kb" -le $((csv_kb + 65536)) ] && echo within || echo OVER)"
measure "walk of a 100-page shop" "$cli" --home "$work/home" add --mode shop \
  --list "$work/walk.txt" "$big_shop"
echo "$(grep -c . "$work/walk.txt") rows"

# The desktop program: a list file of as many rows imported ("导入") and painted in its list.
bench="$build/bench/ui_latency_bench"
if [ -x "$bench" ]; then
  measure "desktop: import and show $items rows" env QT_QPA_PLATFORM=offscreen "$bench" \
    --only import "$items" "$items"
  grep -o 'read and painted [0-9]* ms after the click' "$work/out.txt"
  # The same list copied by the desktop program with its list and log in sight. The benchmark
  # reads the whole CSV file back to check it, so its own figure, taken before that, counts.
  measure "desktop: copy $items, check the CSV" env QT_QPA_PLATFORM=offscreen "$bench" --only run "$items" 1
  run_mb=$(grep -o 'peak memory of the run [0-9]*' "$work/out.txt" | grep -o '[0-9]*$')
  grep -o 'UI lateness: largest [0-9.]* ms ([0-9.]* s into the phase)' "$work/out.txt"
  if [ "$items" -ge 100000 ]; then
    # The goal is for 100,000 rows; the program alone, its list empty, takes some 60 MB.
    echo "desktop copy: peak $run_mb MB before its check against CSV + 64 MB = $(((csv_kb + 65536) / 1024)) MB:" \
      "$([ "$((run_mb * 1024))" -le $((csv_kb + 65536)) ] && echo within || echo OVER)"
  else
    echo "desktop copy: peak $run_mb MB before its check"
  fi
fi
