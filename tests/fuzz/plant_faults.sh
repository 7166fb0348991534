#!/usr/bin/env bash
# Shows that the plotter's fuzz target catches faults: plants each fault below in a copy
# of the tree, builds fuzz_plot there, and fuzzes it from the corpus and seeds until a
# check fails (a finding: caught) or SECONDS pass (missed). Fails when a fault is missed.
#
#   tests/fuzz/plant_faults.sh [SECONDS, default 120]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
seconds=${1:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FILE|the text replaced|its replacement|what the fault is
faults=(
  'plot/reduction.h|if (p.value < run_.low.value) run_.low = p;||a run'\''s lowest point forgotten'
  'plot/reduction.cpp|if (kept_.index.size() > room_) coarsen();|if (kept_.index.size() > 4 * room_) coarsen();|the room overrun'
  'plot/run_files.cpp|if (t.written < f1->written) {|if (false) {|a table older than F1 drawn'
  'plot/run_files.cpp|if (as_long_as_f1 \&\& t.series.count != f1->series.count) {|if (false) {|a table longer than F1 drawn'
  'plot/table_file.cpp|at != std::string_view::npos \&\& at > 0|at != std::string_view::npos \&\& at > 99999|a torn log line not read on'
  'plot/table_file.cpp|else if (index != points.count()) {|else if (index > points.count()) {|a log line out of order read'
)

missed=0
for fault in "${faults[@]}"; do
  IFS='|' read -r file text replacement what <<< "$fault"
  copy="$work/tree"
  rm -rf "$copy"
  mkdir -p "$copy"
  (cd "$tree" && git ls-files -z | xargs -0 cp --parents -t "$copy")
  grep -qF "${text//\\/}" "$copy/$file" || { echo "not planted, the text is gone: $what ($file)"; missed=1; continue; }
  sed -i "s|$text|$replacement|" "$copy/$file"
  cmake -S "$copy" -B "$copy/build" -DCMAKE_CXX_COMPILER=clang++ -DTABULATE_FUZZ=ON -DBUILD_TESTING=OFF \
    -DTABULATE_SANITIZE=address,undefined > "$work/configure.log"
  cmake --build "$copy/build" -j 4 --target fuzz_plot > "$work/build.log"
  corpus="$work/corpus"
  rm -rf "$corpus" "$work/artifacts"
  mkdir -p "$corpus" "$work/artifacts"
  cp "$here"/corpus/plot/* "$here"/seeds/plot/* "$corpus"
  if "$copy/build/fuzz_plot" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/artifacts/" "$corpus" > "$work/fuzz.log" 2>&1; then
    echo "missed: $what"
    missed=1
  else
    runs=$(grep -o '^#[0-9]*' "$work/fuzz.log" | tail -1 || true)
    echo "caught: $what: $(grep -m1 -o 'check failed: .*\|ERROR: .*Sanitizer[^ ]*' "$work/fuzz.log" || echo finding)" \
      "(${runs:+after $runs runs}${runs:-on the corpus})"
  fi
done
exit $missed
