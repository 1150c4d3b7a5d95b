#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build over its stored corpus, for a fixed time each.
# New inputs go to a scratch folder; the stored corpus is only read.
#
# An input that makes a target fail is kept in $QUILLMOR_FUZZ_FINDINGS/<target> (default
# build/asan/fuzz-findings/<target>, emptied when that target starts), with the target's whole
# output beside it; the script names the input and the command that replays it, goes on with
# the other targets and exits non-zero at the end.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
findings="${QUILLMOR_FUZZ_FINDINGS:-build/asan/fuzz-findings}"
shopt -s nullglob
targets=(build/asan/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  # A run that checks nothing must not pass as a clean one.
  echo "fuzz: no targets built (run: cmake --preset asan && cmake --build --preset asan)"
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  corpus="fuzz/corpus/$name"
  kept="$findings/$name"
  rm -rf "$kept"
  mkdir -p "$scratch/$name" "$kept"
  args=("$scratch/$name")
  [ -d "$corpus" ] && args+=("$corpus")
  echo "fuzz: $name for ${seconds}s"
  status=0
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$kept/" "${args[@]}" >"$kept/output.txt" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|==|SUMMARY|ERROR|property)' \
    "$kept/output.txt" || true
  if [ "$status" -eq 0 ]; then
    rm -rf "$kept"
    continue
  fi
  failed+=("$name")
  echo "fuzz: $name FAILED (exit $status); full output: $kept/output.txt"
  inputs=("$kept"/crash-* "$kept"/leak-* "$kept"/timeout-* "$kept"/oom-* "$kept"/slow-unit-*)
  if [ ${#inputs[@]} -eq 0 ]; then
    echo "fuzz: $name left no input behind; see its output"
  fi
  for input in "${inputs[@]}"; do
    echo "fuzz: kept input: $input"
    echo "fuzz: reproduce: $target $input"
  done
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: every target ran clean"
