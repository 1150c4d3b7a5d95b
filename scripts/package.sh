#!/usr/bin/env bash
# Writes the Debian package build/package/quillmor_<version>_amd64.deb from the optimized
# build in build/default: reused when it is there, made (default preset) when it is not.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
out=build/package

# Also dpkg-shlibdeps and file, which read the programs' libraries for the package's Depends.
bash scripts/setup.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset default -DQUILLMOR_REQUIRE_GUI=ON
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
case "$type" in
  Release | RelWithDebInfo | MinSizeRel) ;;
  *)
    echo "package: $build is a '$type' build; the package is made from an optimized one"
    exit 1
    ;;
esac
# cpack installs what `cmake --install` does, as built: the programs and their files are brought
# up to date first (the tests and benchmarks are not needed for it).
cmake --build "$build" --target quillmor-installables
if [ ! -x "$build/apps/quillmor/quillmor" ]; then
  echo "package: $build has no desktop program (Qt 6 missing?): run scripts/setup.sh, configure again"
  exit 1
fi

mkdir -p "$out"
rm -f "$out"/quillmor_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  exit 1
}
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/quillmor_*.deb)
echo "package: $deb"
