#!/usr/bin/env bash
# `cmake --install` of this build into a scratch prefix: the programs, the desktop entry and
# icon where a desktop looks for them; the installed copy keeps its folder in the user's data
# folder, and the same executable copied elsewhere alone is a portable copy again.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail() { echo "install test: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/quillmor-cli share/quillmor/installed share/quillmor/examples/endpoints.ini \
         share/quillmor/examples/app2.xml share/doc/quillmor/README.md \
         share/man/man1/quillmor-cli.1.gz; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
if [ -f "$build/apps/quillmor/quillmor" ]; then
  for f in bin/quillmor share/applications/quillmor.desktop \
           share/icons/hicolor/scalable/apps/quillmor.svg share/icons/hicolor/48x48/apps/quillmor.png \
           share/metainfo/org.quillmor.quillmor.metainfo.xml share/man/man1/quillmor.1.gz; do
    [ -f "$prefix/$f" ] || fail "missing $f"
  done
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/quillmor.desktop" || fail "bad desktop entry"
  fi
fi

# The spreadsheet lands in the program's folder, so its path shows which folder is used.
printf 'item||41000000001||1.00||http://item.taobao.com/item.htm?id=41000000001\r\n' >"$scratch/list.txt"
mkdir -p "$scratch/user"
installed=$(env HOME="$scratch/user" XDG_DATA_HOME= "$prefix/bin/quillmor-cli" xlsx --list "$scratch/list.txt")
[ "$installed" = "$scratch/user/.local/share/quillmor/temp.xlsx" ] || fail "installed copy wrote $installed"
[ -d "$scratch/user/.local/share/quillmor/options" ] || fail "no options folder for the installed copy"

mkdir -p "$scratch/portable"
cp "$prefix/bin/quillmor-cli" "$scratch/portable/"
portable=$(env HOME="$scratch/user" "$scratch/portable/quillmor-cli" xlsx --list "$scratch/list.txt")
[ "$portable" = "$scratch/portable/temp.xlsx" ] || fail "portable copy wrote $portable"
echo "install test: passed"
