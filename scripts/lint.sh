#!/usr/bin/env bash
# The format check over every source file, and clang-tidy (.clang-tidy) over the C++ files a
# change touches: those changed since main's merge base, or on main itself the last commit's
# (a merge brings its branch's). The whole tree takes clang-tidy longer than the rest of a
# build on two cores; QUILLMOR_TIDY_ALL=1 checks it all anyway. Needs the default build's
# compile_commands.json (and its generated sources): run it after that build.
set -euo pipefail
cd "$(dirname "$0")/.."

format_start=$SECONDS
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format check: $((SECONDS - format_start)) s"

build=build/default
if [[ ${QUILLMOR_TIDY_ALL:-0} == 1 ]]; then
  mapfile -t files < <(git ls-files '*.cpp')
else
  base=$(git merge-base HEAD main 2>/dev/null || true)
  if [[ -z $base || $base == "$(git rev-parse HEAD)" ]]; then
    base=$(git rev-parse --verify --quiet HEAD~1 || true)
  fi
  if [[ -z $base ]]; then
    mapfile -t files < <(git ls-files '*.cpp')
  else
    mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp')
  fi
fi
# Only what the build compiles (not the fuzz targets of the clang presets, for instance).
checked=()
for file in "${files[@]}"; do
  if grep -q "\"file\": \"$PWD/$file\"" "$build/compile_commands.json"; then
    checked+=("$file")
  fi
done
tidy_start=$SECONDS
status=0
if ((${#checked[@]} > 0)); then
  log=$(mktemp)
  printf '%s\n' "${checked[@]}" | xargs -P 2 -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 ||
    status=$?
  # Without the counts of what the system headers hold back.
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true
  rm -f "$log"
fi
echo "clang-tidy: ${#checked[@]} files, $((SECONDS - tidy_start)) s"
exit "$status"
