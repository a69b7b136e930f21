#!/bin/sh
# Replays one recorded session in a scratch copy of the run folder and compares
# its digests with the recorded ones; with --record, records them anew.
#   run_replay.sh DRIVER RUN_FOLDER SESSION EXPECTED [--record]
set -eu
driver=$1 run=$2 session=$3 expected=$4 mode=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$run"/. "$scratch"/
# Sessions start from a known score table (NAME.scores, or the shared one),
# whatever a player has made of theirs.
table="${session%.session}.scores"
[ -f "$table" ] || table="$(dirname "$session")/scores.file"
cp "$table" "$scratch/maps/scores.file"
(cd "$scratch" && "$driver" "$session" "$scratch") > "$scratch/digests.txt"
if [ "$mode" = --record ]; then
  cp "$scratch/digests.txt" "$expected"
  echo "recorded $(wc -l < "$expected") digests into $expected"
elif ! diff -u "$expected" "$scratch/digests.txt"; then
  echo "the game behaves differently from the recording $expected;"
  echo "if the change is deliberate, re-record with: make record-replays"
  exit 1
fi
