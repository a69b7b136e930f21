#!/bin/sh
# Runs a Windows program under Wine in a private copy of the booted prefix and
# a private home, and ends with its exit status.
#   run_in_wine.sh PREFIX PROGRAM [ARGUMENT...]
set -eu
# Exit status 77: no Wine here, so nothing to run (the test is skipped).
if ! command -v wine >/dev/null 2>&1; then
  echo "Wine is not installed: the Windows build is not tested here (tools/install-deps.sh windows)"
  exit 77
fi
template=$1
shift
if [ ! -f "$1" ]; then
  echo "$1 is missing: make windows builds it"
  exit 1
fi
scratch=$(mktemp -d /tmp/zorpa-wine-XXXXXX)
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
sh "$(dirname "$0")/copy_prefix.sh" "$template" "$WINEPREFIX"
mkdir -p "$HOME"
status=0
wine "$@" || status=$?
wineserver -w
exit $status
