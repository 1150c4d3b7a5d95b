#!/usr/bin/env bash
# Installs every Debian package the project needs. Quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev
  qt6-translations-l10n
  libcurl4-openssl-dev libpcre2-dev libssl-dev libxlsxwriter-dev libcpp-httplib-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  xvfb xauth fonts-noto-cjk unzip desktop-file-utils time bc
)
# A window manager on the virtual display, so that screenshots show real title bars.
packages+=(openbox)
# The window's probe from outside (scripts/window_figures.sh): input through XTest, typing in the
# file chooser (xdotool), xdpyinfo, and screenshots of each state.
packages+=(libx11-dev libxtst-dev xdotool x11-utils imagemagick)
# Real proxies for the tests that send every kind of request through one (HTTP and SOCKS5).
packages+=(tinyproxy microsocks)
# An HTTP/2 front (TLS with ALPN, or h2c) before the sandbox, and openssl for the throw-away
# certificate the tests and the network bench make for it at run time.
packages+=(nghttp2-proxy openssl)
# The Debian package: dependencies read from the binaries (dpkg-shlibdeps, file), and the checks
# of its manual pages, AppStream data and the whole package.
packages+=(dpkg-dev file man-db groff-base appstream lintian)
# The format check and clang-tidy (scripts/lint.sh).
packages+=(clang-format clang-tidy)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
