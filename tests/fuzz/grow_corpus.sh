#!/usr/bin/env bash
# Fuzzes both dialogues at once from a copy of their corpus and seeds, then replaces each
# corpus by the minimized merge (libFuzzer's -merge=1) of the old one, the seeds and what
# the fuzzing found. Stops without touching the corpus when a run fails a check.
#
#   tests/fuzz/grow_corpus.sh BUILD_DIR [SECONDS [JOBS]]
#
# BUILD_DIR holds fuzz_tabulate1 and fuzz_tabulate2 (see CMakeLists.txt); each target
# runs JOBS processes (default 3) for SECONDS (default 1800). The logs stay in the
# work directory printed at the start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-1800}
jobs=${3:-3}
work=$(mktemp -d)
echo "work directory: $work"

for n in 1 2; do
  mkdir -p "$work/$n/found" "$work/$n/artifacts" "$work/$n/merged"
  cp "$here/corpus/tabulate$n/"* "$here/seeds/tabulate$n/"* "$work/$n/found/"
  # The jobs write their logs (fuzz-<job>.log) into the current directory.
  (cd "$work/$n" &&
   "$build/fuzz_tabulate$n" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" \
     -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$n/artifacts/" \
     "$work/$n/found" >"$work/$n/fuzz.log" 2>&1) &
done
wait

for n in 1 2; do
  if [ -n "$(ls -A "$work/$n/artifacts")" ]; then
    echo "tabulate$n: findings in $work/$n/artifacts" >&2
    exit 1
  fi
done

for n in 1 2; do
  corpus="$here/corpus/tabulate$n"
  (cd "$work/$n" &&
   "$build/fuzz_tabulate$n" -merge=1 -timeout=10 -rss_limit_mb=2048 "$work/$n/merged" \
     "$corpus" "$here/seeds/tabulate$n" "$work/$n/found" >"$work/$n/merge.log" 2>&1)
  echo "tabulate$n: $(ls "$corpus" | wc -l) inputs before, $(ls "$work/$n/merged" | wc -l) after"
  rm -rf "$corpus"
  cp -r "$work/$n/merged" "$corpus"
done
