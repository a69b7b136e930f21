#!/bin/sh
# run_fuzz.sh TARGET SECONDS CRASH_PREFIX CORPUS LOGS [SEED_FOLDER...]
# Fuzzes one reader for SECONDS, or for FUZZ_RUNS inputs in all when that is
# set in the environment, in FUZZ_WORKERS (default 1) worker processes that
# share CORPUS: new inputs go there, and each worker takes up what the others
# found. The seed folders that exist are read as well. Each worker's log is
# kept in LOGS; the run prints how many inputs the workers tried, and the end
# of the log of any worker that found a fault.
set -e
# The targets move into a scratch folder of their own before reading their
# corpus, so every path handed over is made absolute first.
target=$1 seconds=$2 prefix=$3 corpus=$4 logs=$5
shift 5
mkdir -p "$corpus" "$(dirname "$prefix")" "$logs"
corpus=$(realpath "$corpus")
prefix=$(realpath "$(dirname "$prefix")")/$(basename "$prefix")
folders=""
for folder in "$@"; do
  [ -d "$folder" ] && folders="$folders $(realpath "$folder")"
done
workers=${FUZZ_WORKERS:-1}
if [ -n "$FUZZ_RUNS" ]; then
  # Each worker runs its share, so that together they run at least FUZZ_RUNS.
  limit="-runs=$(((FUZZ_RUNS + workers - 1) / workers))"
else
  limit="-max_total_time=$seconds"
fi
name=$(basename "$target")
rm -f "$logs"/fuzz-*.log
echo "$name: $workers worker(s), $limit each; logs in $logs"
start=$(date +%s)
status=0
# The workers' logs land in the folder the run starts in.
# shellcheck disable=SC2086
(cd "$logs" && exec "$target" -jobs="$workers" -workers="$workers" $limit -max_len=16384 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$prefix" "$corpus" $folders) >"$logs/run.log" 2>&1 ||
  status=$?
seconds_taken=$(($(date +%s) - start))
runs=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^Done \([0-9]*\) runs.*/\1/p' | awk '{ n += $1 } END { print n + 0 }')
echo "$name: $runs inputs in ${seconds_taken} s"
if [ "$status" -ne 0 ]; then
  for log in "$logs"/fuzz-*.log; do
    if ! grep -q '^Done [0-9]* runs' "$log"; then
      echo "--- $log"
      tail -n 60 "$log"
    fi
  done
  echo "$name: a worker found a fault (inputs that break a reader are in $(dirname "$prefix"))"
  exit "$status"
fi
