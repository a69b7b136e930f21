#!/bin/sh
# Records every session's digests anew: record_all.sh DRIVER RUN_FOLDER SESSIONS_FOLDER
set -eu
for session in "$3"/*.session; do
  sh "$(dirname "$0")/run_replay.sh" "$1" "$2" "$session" "${session%.session}.digests" --record
done
