#!/bin/sh
# make test: runs each stage (make test-STAGE) even when one before it failed,
# then gives one line per stage (passed, failed or left out and why, and its
# time) and the totals, and ends non-zero if any stage failed. The sanitizer
# tree builds in the background while the Windows stage, which mostly waits
# on Wine, runs.
#   run_stages.sh STAGE...   (MAKE and BUILD come from the Makefile)
set -u
: "${MAKE:=make}" "${BUILD:=build}"
logs="$BUILD/test-stages"
rm -rf "$logs"
mkdir -p "$logs"
background=""
trap '[ -n "$background" ] && kill "$background" 2>/dev/null; exit 130' INT TERM

# The tool set a stage needs (tools/install-deps.sh SET), if any.
needs() {
  case $1 in
    windows | web) echo "$1" ;;
  esac
}

clock() { date +%s; }
span() { printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); }

# ctest's closing lines in a stage's log, added up: "passed failed skipped".
counts() {
  awk '
    /tests passed, [0-9]+ tests? failed out of/ { failed += $4; total += $NF }
    /^The following tests did not run:/ { listing = 1; next }
    listing && /\(Skipped\)/ { skipped++; next }
    listing && !/^[ \t]/ { listing = 0 }
    END { printf "%d %d %d\n", total - failed - skipped, failed, skipped }' "$1"
}

# The names of the tests a stage's ctest runs reported failed.
failures() {
  awk '
    /^The following tests FAILED:/ { listing = 1; next }
    listing && /^[ \t]/ { sub(/^[ \t]*[0-9]+ - /, ""); sub(/ \([A-Za-z ]+\)$/, ""); printf "%s%s", sep, $0; sep = ", "; next }
    listing { listing = 0 }' "$1"
}

start_sanitizer_build() {
  (
    $MAKE sanitizer-build >"$logs/sanitizer-build.log" 2>&1
    echo $? >"$logs/sanitizer-build.status"
  ) &
  background=$!
}

run_stage() {
  stage=$1
  log="$logs/$stage.log"
  echo
  echo "=== make test: the $stage stage"
  set_=$(needs "$stage")
  if [ -n "$set_" ] && ! sh tools/install-deps.sh "$set_" >"$log" 2>&1; then
    cat "$log"
    echo "left out: its tools are not installed (as root: sh tools/install-deps.sh $set_)" >"$logs/$stage.result"
    return
  fi
  begun=$(clock)
  if [ "$stage" = sanitizers ] && [ -n "$background" ]; then
    echo "(its build ran beside the stages before it:)"
    wait "$background"
    background=""
    cat "$logs/sanitizer-build.log"
  fi
  {
    $MAKE "test-$stage" 2>&1
    echo $? >"$logs/$stage.status"
  } | tee -a "$log"
  took=$(($(clock) - begun))
  status=$(cat "$logs/$stage.status")
  set -- $(counts "$log")
  passed=$1 failed=$2 skipped=$3
  echo "$passed $failed $skipped" >"$logs/$stage.counts"
  detail="$passed passed"
  [ "$skipped" -gt 0 ] && detail="$detail, $skipped skipped"
  if [ "$status" = 0 ]; then
    echo "passed    $detail, in $(span "$took")" >"$logs/$stage.result"
  elif [ "$failed" -gt 0 ]; then
    echo "FAILED    $failed failed ($(failures "$log")), $detail, in $(span "$took")" >"$logs/$stage.result"
  else
    # Make stopped before or after the tests: the build, a missing tool, ...
    echo "FAILED    before its tests ended ($(grep -m1 -iE 'error|\*\*\*' "$log" | cut -c1-100)), in $(span "$took")" \
      >"$logs/$stage.result"
    echo 0 1 0 >"$logs/$stage.counts"
  fi
}

for stage in "$@"; do
  [ "$stage" = windows ] && case " $* " in *" sanitizers "*) start_sanitizer_build ;; esac
  run_stage "$stage"
done

echo
echo "=== make test, stage by stage:"
passed=0 failed=0 skipped=0 red=0
for stage in "$@"; do
  printf '  %-11s %s\n' "$stage" "$(cat "$logs/$stage.result")"
  grep -q '^FAILED' "$logs/$stage.result" && red=1
  [ -f "$logs/$stage.counts" ] || continue
  set -- $(cat "$logs/$stage.counts")
  passed=$((passed + $1)) failed=$((failed + $2)) skipped=$((skipped + $3))
done
echo "total: $passed passed, $failed failed, $skipped skipped"
exit $red
