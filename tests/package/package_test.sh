#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks it without installing it: its
# files and fields, its manual pages against the programs' own options and exit statuses, its
# desktop and AppStream data, lintian, and the unpacked programs copying a sandbox shop.
#   package_test.sh   (from anywhere; uses build/default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/default
fail() {
  echo "package test: $*"
  exit 1
}

bash scripts/package.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=build/package/quillmor_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"

scratch=$(mktemp -d)
trap 'kill "${sandbox_pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# The files a seller's desktop, package manager and man(1) look for.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/listing"
expected=(usr/bin/quillmor usr/bin/quillmor-cli usr/share/applications/quillmor.desktop
  usr/share/icons/hicolor/scalable/apps/quillmor.svg
  usr/share/metainfo/org.quillmor.quillmor.metainfo.xml
  usr/share/man/man1/quillmor.1.gz usr/share/man/man1/quillmor-cli.1.gz
  usr/share/quillmor/installed usr/share/quillmor/examples/endpoints.ini
  usr/share/quillmor/examples/app2.xml usr/share/doc/quillmor/README.md
  usr/share/doc/quillmor/copyright usr/share/doc/quillmor/changelog.gz)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quillmor.png")
done
# Every picture the README shows travels with it.
for picture in $(grep -o 'docs/screenshots/[a-z-]*\.png' README.md | sort -u); do
  expected+=("usr/share/doc/quillmor/$picture")
done
for f in "${expected[@]}"; do
  grep -qx "$f" "$scratch/listing" || fail "the package lacks $f"
done
outside=$(grep -vE '^(usr/)?$|^usr/(bin|share)/' "$scratch/listing" || true)
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"

[ "$(dpkg-deb -f "$deb" Package)" = quillmor ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6svg6 libcurl4 libpcre2-8-0 libzip4 libxlsxwriter libssl3 \
  qt6-qpa-plugins; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for program in quillmor quillmor-cli; do
  file "$root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done
"$root/usr/bin/quillmor-cli" --help | grep -q '^Usage: quillmor-cli' || fail "quillmor-cli --help"
[ "$(zcat "$root/usr/share/doc/quillmor/changelog.gz" | head -1 | sed -E 's/^quillmor \(([^)]+)\).*/\1/')" = "$version" ] ||
  fail "the changelog's newest entry is not $version"

# The manual pages render without a warning and keep up with the programs: every option of
# --help and every exit status the command-line program has.
for page in quillmor quillmor-cli; do
  man_file="$root/usr/share/man/man1/$page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_file" 2>&1 >"$scratch/$page.txt") ||
    fail "man cannot show $page(1)"
  [ -z "$warnings" ] || fail "$page(1): $warnings"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES ENVIRONMENT EXAMPLES; do
    grep -qx "$section" "$scratch/$page.txt" || fail "$page(1) has no $section"
  done
  for option in $("$root/usr/bin/$page" --help | grep -oE -- '--[a-z-]+' | sort -u); do
    zcat "$man_file" | grep -qF -- "${option//-/\\-}" || fail "$page(1) does not name $option"
  done
done
zcat "$root/usr/share/man/man1/quillmor-cli.1.gz" >"$scratch/cli.1"
for command in collect add xlsx pack; do
  grep -q "^\.B $command" "$scratch/cli.1" || fail "quillmor-cli(1) does not describe $command"
done
for status in $(sed -nE 's/^constexpr int k[A-Za-z]+ = ([0-9]+);.*/\1/p' apps/quillmor-cli/commands.h); do
  grep -A1 -x '\.TP' "$scratch/cli.1" | grep -qx "\.B $status" || fail "quillmor-cli(1) lacks exit status $status"
done
for variable in http_proxy https_proxy all_proxy no_proxy; do
  grep -q "$variable" "$scratch/quillmor-cli.txt" || fail "quillmor-cli(1) does not name $variable"
done

desktop-file-validate "$root/usr/share/applications/quillmor.desktop" || fail "bad desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quillmor.quillmor.metainfo.xml" ||
  fail "AppStream data not valid"
if command -v lintian >/dev/null; then
  # Root is fine here: lintian only reads the file.
  lintian "$deb" 2>&1 | grep -v 'root privileges' | tee "$scratch/lintian" || true
  ! grep -q '^E:' "$scratch/lintian" || fail "lintian reports errors"
fi

# The unpacked copy is an installed one (the marker beside it): without --home its folder is
# the user's data folder, here prepared by the sandbox with one small shop.
source scripts/sandbox.sh
data="$scratch/data"
mkdir -p "$data"
start_sandbox "$scratch/sandbox.out" "$build/testbed/quillmor-sandbox" --write-home "$data/quillmor"
shop=$(sandbox_address "$scratch/sandbox.out" shop.dianpujie)
cli() { env HOME="$scratch/home" XDG_DATA_HOME="$data" "$root/usr/bin/quillmor-cli" "$@"; }
cli add --mode shop --list "$scratch/shop.txt" "$shop" >"$scratch/add.log" || fail "add: $(cat "$scratch/add.log")"
cli collect --list "$scratch/shop.txt" --out "$scratch/out/shop.csv" >"$scratch/collect.log" 2>&1 ||
  fail "collect: $(tail -5 "$scratch/collect.log")"
ids=$(awk -F'[|][|]' 'NF == 4 {print $2}' "$scratch/shop.txt")
[ "$(echo "$ids" | wc -w)" -eq 5 ] || fail "the list holds $(echo "$ids" | wc -w) items, not the shop's 5"
for id in $ids; do
  grep -q ",$id," "$scratch/out/shop.csv" || fail "item $id is not in the CSV file"
done
[ -n "$(ls "$scratch/out/shop/"*.tbi 2>/dev/null)" ] || fail "no pictures beside the CSV file"
echo "package test: passed ($deb, $(stat -c %s "$deb") bytes)"
