#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, test and run its
# demo, when any of them is missing. Usage: scripts/deps.sh
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev
  libgtest-dev libgmock-dev libboost-json1.81-dev libbenchmark-dev libicu-dev
  # the bridge's fuzz smoke run (clang, libFuzzer) and its answer-script checks (node)
  clang libclang-rt-14-dev nodejs
  # the page tests' test certificate for their https run
  openssl
  # a private desktop for tests and the headless demo
  xvfb xauth openbox xdotool wmctrl x11-utils imagemagick dbus dbus-bin
  python3 python3-gi gir1.2-gtk-3.0 python3-dbusmock
  # status-bar icon and menu tests: an X tray, the widgets' accessibility tree
  trayer at-spi2-core gir1.2-atspi-2.0 gir1.2-gdkpixbuf-2.0
  fonts-droid-fallback desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
