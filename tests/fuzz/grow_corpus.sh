#!/usr/bin/env bash
# Fuzzes both dialogues and the plotter's reading at once from a copy of their corpus and
# seeds, then replaces each corpus by the minimized merge (libFuzzer's -merge=1) of the
# old one, the seeds and what the fuzzing found. Stops without touching the corpus when
# a run fails a check.
#
#   tests/fuzz/grow_corpus.sh BUILD_DIR [SECONDS [JOBS]]
#
# BUILD_DIR holds fuzz_tabulate1, fuzz_tabulate2 and fuzz_plot (tests/fuzz); each target
# runs JOBS processes (default 3) for SECONDS (default 1800). The logs stay in the
# work directory printed at the start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-1800}
jobs=${3:-3}
work=$(mktemp -d)
echo "work directory: $work"

for t in tabulate1 tabulate2 plot; do
  mkdir -p "$work/$t/found" "$work/$t/artifacts" "$work/$t/merged"
  cp "$here/corpus/$t/"* "$here/seeds/$t/"* "$work/$t/found/"
  # The jobs write their logs (fuzz-<job>.log) into the current directory.
  (cd "$work/$t" &&
   "$build/fuzz_$t" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" \
     -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$t/artifacts/" \
     "$work/$t/found" >"$work/$t/fuzz.log" 2>&1) &
done
wait

for t in tabulate1 tabulate2 plot; do
  if [ -n "$(ls -A "$work/$t/artifacts")" ]; then
    echo "$t: findings in $work/$t/artifacts" >&2
    exit 1
  fi
done

for t in tabulate1 tabulate2 plot; do
  corpus="$here/corpus/$t"
  (cd "$work/$t" &&
   "$build/fuzz_$t" -merge=1 -timeout=10 -rss_limit_mb=2048 "$work/$t/merged" \
     "$corpus" "$here/seeds/$t" "$work/$t/found" >"$work/$t/merge.log" 2>&1)
  echo "$t: $(ls "$corpus" | wc -l) inputs before, $(ls "$work/$t/merged" | wc -l) after"
  rm -rf "$corpus"
  cp -r "$work/$t/merged" "$corpus"
done
