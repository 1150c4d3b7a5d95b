#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build over its stored corpus, for a fixed time each.
# New inputs go to a scratch folder; the stored corpus is only read.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shopt -s nullglob
targets=(build/asan/fuzz/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets built (run: cmake --preset asan && cmake --build --preset asan)"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  corpus="fuzz/corpus/$name"
  mkdir -p "$scratch/$name"
  args=("$scratch/$name")
  [ -d "$corpus" ] && args+=("$corpus")
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "${args[@]}" 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY|ERROR)' || true
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    echo "fuzz: $name found a failure"; ls "$scratch"; exit 1
  fi
done
