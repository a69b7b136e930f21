#!/bin/sh
# Boots the Wine prefix that the Windows build's tests copy, once: a fresh one
# takes several seconds to make, a copy a fraction of that. Every program run
# in it shows on a 640 x 480 virtual desktop, where Wine can switch to the
# game's 16-bit mode, and plays its sound through ALSA.
#   make_prefix.sh PREFIX
set -eu
# Exit status 77: no Wine here, so nothing to run (the test is skipped).
if ! command -v wine >/dev/null 2>&1; then
  echo "Wine is not installed: the Windows build is not tested here (tools/install-deps.sh windows)"
  exit 77
fi
prefix=$1
stamp="$prefix/.zorpa-booted"
# The stamp names the Wine version and this script's settings, so a change of
# either boots the prefix anew.
version="$(wine --version) gdi-renderer"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then exit 0; fi
rm -rf "$prefix" "$prefix.home"
mkdir -p "$prefix.home"
export WINEPREFIX="$prefix" HOME="$prefix.home" WINEDEBUG=-all
# No .NET or HTML engine to install, and no menu entries in the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x480 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
# DirectDraw drawn through GDI: on Xvfb, Wine's OpenGL path renders in
# software and costs most of a core by itself.
wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f >/dev/null 2>&1
wineserver -w
echo "$version" > "$stamp"
