#!/bin/sh
# Each skipped test of a ctest run, with the reason it gave, read from the
# run's JUnit file (ctest --output-junit): ctest itself shows a test's output
# only when it fails. The skipped subtests of a node:test file count too.
#   skip_reasons.sh JUNIT_FILE
[ -f "$1" ] || exit 0
awk '
  function text(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'"'"'", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    skipped = 0; output = 0; reason = ""; gtest = 0
  }
  /<skipped / { skipped = 1 }
  /<system-out>/ { output = 1; sub(/.*<system-out>/, "") }
  output {
    done = sub(/<\/system-out>.*/, "")
    line = text($0)
    # A node:test file is one ctest test: its subtests skip in its TAP output.
    if (line ~ /^ *ok [0-9]+ - .* # SKIP/) {
      subtest = line; sub(/^ *ok [0-9]+ - /, "", subtest)
      why = subtest; sub(/.* # SKIP */, "", why); sub(/ # SKIP.*/, "", subtest)
      lines[++count] = "  " text(name) ": " subtest ": " (why == "" ? "(it gave no reason)" : why)
    }
    # GoogleTest puts the reason between "file:line: Skipped" and its
    # [  SKIPPED ] line; a script that exits 77 says it as its last line.
    if (line ~ /: Skipped$/) { gtest = 1; reason = "" }
    else if (gtest == 1) { if (line ~ /^\[  SKIPPED \]/) gtest = 2; else reason = reason (reason == "" ? "" : " ") line }
    else if (gtest == 0 && line != "") reason = line
    if (done) output = 0
  }
  /<\/testcase>/ && skipped { lines[++count] = "  " text(name) ": " (reason == "" ? "(it gave no reason)" : reason) }
  END {
    if (count == 0) exit
    print "Skipped, and why:"
    for (i = 1; i <= count; i++) print lines[i]
  }' "$1"
