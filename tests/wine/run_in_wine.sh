#!/bin/sh
# Runs a Windows program under Wine in a private copy of the booted prefix and
# a private home, and ends with its exit status.
#   run_in_wine.sh PREFIX PROGRAM [ARGUMENT...]
set -eu
template=$1
shift
scratch=$(mktemp -d /tmp/zorpa-wine-XXXXXX)
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# The system files are shared by hard links; the registry, which wineserver
# rewrites in place, is each run's own.
cp -al "$template" "$WINEPREFIX"
for hive in system.reg user.reg userdef.reg; do
  rm -f "$WINEPREFIX/$hive"
  cp "$template/$hive" "$WINEPREFIX/$hive"
done
mkdir -p "$HOME"
status=0
wine "$@" || status=$?
wineserver -w
exit $status
