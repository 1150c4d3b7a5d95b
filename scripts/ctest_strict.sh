#!/usr/bin/env bash
# Runs ctest with a preset and fails when any test did not run (skipped or disabled), unless
# tests/declared_skips.txt names it with its reason: a suite whose setup broke must not pass
# as "skipped".
#   scripts/ctest_strict.sh PRESET [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"
shift
declared=tests/declared_skips.txt
log=$(mktemp)
trap 'rm -f "$log"' EXIT

status=0
ctest --preset "$preset" "$@" 2>&1 | tee "$log" || status=$?

# ctest lists them as "  12 - Suite.Name (Skipped)" under "The following tests did not run:".
undeclared=()
while read -r name; do
  if ! grep -qE "^${name//./\\.}[[:space:]]" "$declared" 2>/dev/null; then
    undeclared+=("$name")
  fi
done < <(sed -n '/^The following tests did not run:/,/^$/p' "$log" |
  sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) \((Skipped|Disabled|Not Run)\)$/\1/p')

if [ ${#undeclared[@]} -gt 0 ]; then
  echo "ctest ($preset): these tests did not run and no skip is declared for them:"
  printf '  %s\n' "${undeclared[@]}"
  echo "Mend what stopped them, or declare the skip with its reason in $declared."
  exit 1
fi
exit "$status"
