#!/bin/sh
# make test: runs each stage (make test-STAGE) even when one before it failed,
# then gives one line per stage (passed, failed or left out and why, and its
# time) and the totals, and ends non-zero if any stage failed. Once the first
# stage is done, the later stages' own trees build in the background, one
# after another, beside the stages before them.
#   run_stages.sh STAGE...   (MAKE, BUILD and JOBS come from the Makefile)
set -u
: "${MAKE:=make}" "${BUILD:=build}" "${JOBS:=$(nproc)}"
logs="$BUILD/test-stages"
rm -rf "$logs"
mkdir -p "$logs"
background=""
stop() {
  [ -n "$background" ] && kill "$background" 2>/dev/null
  exit 130
}
trap stop INT TERM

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

# The target that builds a stage's own tree, touching no other: it can be
# built while the stages before it run.
early_build() {
  case $1 in
    sanitizers) echo sanitizer-build ;;
    web) echo web-tree ;;
  esac
}

# One after another, so that at most one of them builds beside a stage's own
# build; each at the full JOBS, since the stages beside them mostly wait.
start_early_builds() {
  targets=""
  for later in "$@"; do
    target=$(early_build "$later")
    [ -n "$target" ] || continue
    set_=$(needs "$later")
    if [ -n "$set_" ] && ! sh tools/install-deps.sh "$set_" >/dev/null 2>&1; then continue; fi
    targets="$targets $later:$target"
  done
  [ -n "$targets" ] || return
  for entry in $targets; do : >"$logs/${entry%%:*}.build.log"; done
  (
    for entry in $targets; do
      later=${entry%%:*}
      clock >"$logs/$later.build.begun"
      $MAKE "${entry#*:}" >"$logs/$later.build.log" 2>&1
      clock >"$logs/$later.build.ended"
    done
  ) &
  background=$!
}

# Until the stage's tree is built (or the builds were stopped).
wait_for_early_build() {
  while [ ! -f "$logs/$1.build.ended" ] && kill -0 "$background" 2>/dev/null; do sleep 1; done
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
  early=""
  if [ -f "$logs/$stage.build.log" ]; then
    echo "(its tree was built beside the stages before it:)"
    wait_for_early_build "$stage"
    cat "$logs/$stage.build.log"
    if [ -f "$logs/$stage.build.ended" ]; then
      early=" (its tree built beside the stages before it in \
$(span $(($(cat "$logs/$stage.build.ended") - $(cat "$logs/$stage.build.begun")))))"
    fi
  fi
  {
    $MAKE "test-$stage" 2>&1
    echo $? >"$logs/$stage.status"
  } | tee -a "$log"
  took=$(($(clock) - begun))
  status=$(cat "$logs/$stage.status")
  counts "$log" >"$logs/$stage.counts"
  read -r passed failed skipped <"$logs/$stage.counts"
  detail="$passed passed"
  [ "$skipped" -gt 0 ] && detail="$detail, $skipped skipped"
  if [ "$status" = 0 ]; then
    echo "passed    $detail, in $(span "$took")$early" >"$logs/$stage.result"
  elif [ "$failed" -gt 0 ]; then
    echo "FAILED    $failed failed ($(failures "$log")), $detail, in $(span "$took")$early" >"$logs/$stage.result"
  else
    # Make stopped before or after the tests: the build, a missing tool, ...
    echo "FAILED    before its tests ended ($(grep -m1 -iE 'error|\*\*\*' "$log" | cut -c1-100)), in $(span "$took")" \
      >"$logs/$stage.result"
    echo 0 1 0 >"$logs/$stage.counts"
  fi
}

stages="$*"
first=${stages%% *}
for stage in $stages; do
  run_stage "$stage"
  # shellcheck disable=SC2086 # the later stages, one word each
  [ "$stage" = "$first" ] && start_early_builds ${stages#"$first"}
done

echo
echo "=== make test, stage by stage:"
passed=0 failed=0 skipped=0 red=0
for stage in $stages; do
  printf '  %-11s %s\n' "$stage" "$(cat "$logs/$stage.result")"
  grep -q '^FAILED' "$logs/$stage.result" && red=1
  [ -f "$logs/$stage.counts" ] || continue
  read -r p f s <"$logs/$stage.counts"
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
done
echo "total: $passed passed, $failed failed, $skipped skipped"
exit $red
