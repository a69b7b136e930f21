#!/bin/sh
# on-private-x.sh WIDTHxHEIGHT COMMAND...: runs the command on an Xvfb of its
# own. Xvfb picks a display number that no running server holds and reports it
# (-displayfd), so a benchmark can never land on another program's display,
# however many run at once.
set -eu
size=$1
shift
number=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$number" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$number"' EXIT INT TERM
# The number is written once the server accepts clients; ten seconds at most.
tries=0
while [ ! -s "$number" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 $server 2>/dev/null; then
    echo "on-private-x.sh: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$number") "$@"
