#!/bin/sh
# run_fuzz.sh TARGET SECONDS CRASH_PREFIX CORPUS [SEED_FOLDER...]
# Fuzzes one reader for SECONDS, or for FUZZ_RUNS inputs when that is set in
# the environment; new inputs go to CORPUS, the seed folders that exist are
# read as well. FUZZ_WORKERS (default 1) parallel workers.
set -e
# The targets move into a scratch folder of their own before reading their
# corpus, so every path handed over is made absolute first.
target=$1 seconds=$2 prefix=$3 corpus=$4
shift 4
mkdir -p "$corpus" "$(dirname "$prefix")"
corpus=$(realpath "$corpus")
prefix=$(realpath "$(dirname "$prefix")")/$(basename "$prefix")
folders=""
for folder in "$@"; do
  [ -d "$folder" ] && folders="$folders $(realpath "$folder")"
done
workers=${FUZZ_WORKERS:-1}
if [ "$workers" -gt 1 ]; then
  parallel="-fork=$workers"
else
  parallel=""
fi
if [ -n "$FUZZ_RUNS" ]; then
  limit="-runs=$FUZZ_RUNS"
else
  limit="-max_total_time=$seconds"
fi
# shellcheck disable=SC2086
exec "$target" $parallel $limit -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$prefix" "$corpus" $folders
