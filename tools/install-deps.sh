#!/bin/sh
# Installs what a fresh Debian 12 machine lacks for building, playing,
# packaging and testing; packages named as arguments are checked instead
# (make fuzz).
set -e
need=""
# openbox is the window manager the real-window tests run the game under, and
# libxfixes-dev lets them read the pointer's image as the screen shows it; the
# sound and Wayland headers are only to quiet what those libraries print.
packages=${*:-g++ cmake make pkg-config libsdl2-dev libx11-dev libasound2-dev libwayland-dev libgtest-dev libbenchmark-dev
  xvfb x11-utils xdotool imagemagick openbox libxfixes-dev
  dpkg-dev file lintian desktop-file-utils appstream}
for pkg in $packages; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need="$need $pkg"
done
[ -z "$need" ] && exit 0
cmd="apt-get update && apt-get install -y$need"
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$need"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null
else
  echo "Missing packages:$need"
  echo "Run as root:  sudo sh -c '$cmd'"
  exit 1
fi
