#!/usr/bin/env bash
# tabulate-plot on all tables of a whole run of each program on [0, 1] with step 1e-6
# (1,000,001 points), to PNG, SVG and PDF, and with step 1e-7 (10,000,001 points), to
# PNG. Reports the best wall time of three runs, peak memory and the picture's size, and
# beside them two floors: reading and parsing the same tables and nothing else
# (bench/plot_read_only, run in turn with the plotter, best of as many runs), and cat
# reading their bytes. Every figure is printed on every run.
# The goals: a run at 1e-6 in under 2 s, and a run at 1e-7 within 1.35 times the reading
# alone (at 1e-6 the picture's own fixed cost, some 0.1 s, weighs too much for that
# ratio); a figure over its goal is noted. Times depend on the machine's load, so the
# benchmark fails on them only far outside noise, at three times the goal: a best time
# at 1e-6 of 6 s or more, a ratio at 1e-7 over 4.05. What does not depend on the load
# fails without a margin: a PNG or SVG of 2 MB or more, a run's peak memory of 64 MB.
# The tables (some 2.2 GB at 1e-7) are written in a scratch directory in the build
# directory (not /tmp, often a tmpfs in memory) and removed after; a step is skipped,
# with a message, when the disk has too little room for its tables.
# Usage: bench/plot_run.sh [build directory, default build]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
plot="$build/plot/tabulate-plot"
read_only="$build/bench/plot_read_only"
scratch=$(mktemp -d "$build/plot_run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/whole_run_input.sh"

# paired RUNS DIR COMMAND...: RUNS runs of the reading alone of DIR and of COMMAND, in
# turn: the best wall time of each, and the peak memory of COMMAND's best run.
paired() {
  local runs=$1 dir=$2 t
  shift 2
  best_time= read_time=
  for ((run = 0; run < runs; run++)); do
    timed "$read_only" "$dir"
    t=$(seconds "$scratch/time")
    if faster "$t" "$read_time"; then read_time=$t; fi
    keep_best "$@"
  done
}

status=0
printf '%-10s %-4s %10s %9s %10s %9s %10s %9s %6s\n' \
  program kind lines "time (s)" "peak (MB)" bytes "read (s)" "cat (s)" ratio
runs=3
for step in 1e-6 1e-7; do
  # The room one program's tables take, in MB, with some to spare.
  if [ $step = 1e-6 ]; then kinds="png svg pdf" need=400; else kinds=png need=3000; fi
  free=$(df -Pm "$scratch" | awk 'NR == 2 { print $4 }')
  echo "step $step: ${need} MB needed for the tables, ${free} MB free in $build"
  if [ "$free" -lt "$need" ]; then
    echo "step $step skipped: too little free space in $build"
    continue
  fi
  for p in tabulate1 tabulate2; do
    dir="$scratch/$p"
    mkdir -p "$dir"
    answers=${input[$p]//1e-6/$step}
    (cd "$dir" && echo "$answers" | "$build/$p" > /dev/null)
    lines=$(cat "$dir"/*.txt | wc -l)
    start=$(date +%s.%N)
    cat "$dir"/*.txt > /dev/null
    floor=$(echo "$(date +%s.%N) - $start" | bc -l)
    [ $p = tabulate1 ] && grid="--start 0 --step $step" || grid="--start 0 --step $step --interpolation-step $step"
    for kind in $kinds; do
      # shellcheck disable=SC2086
      paired $runs "$dir" "$plot" $grid -o "$scratch/$p.$kind" "$dir"
      bytes=$(wc -c < "$scratch/$p.$kind")
      ratio=$(echo "$best_time / $read_time" | bc -l)
      printf '%-10s %-4s %10s %9.2f %10s %9s %10.2f %9.3f %6.2f\n' \
        "$p" "$kind" "$lines" "$best_time" "$best_peak" "$bytes" "$read_time" "$floor" "$ratio"
      if [ $step = 1e-6 ] && (( $(echo "$best_time >= 6" | bc -l) )); then
        echo "$p $kind: $best_time s, three times the goal of 2 s"; status=1
      elif [ $step = 1e-6 ] && (( $(echo "$best_time >= 2" | bc -l) )); then
        echo "$p $kind: $best_time s, over the goal of 2 s"
      fi
      if [ "$kind" != pdf ] && [ "$bytes" -ge 2000000 ]; then echo "$p $kind: $bytes bytes, not under 2 MB"; status=1; fi
      if (( $(echo "$best_peak >= 64" | bc -l) )); then echo "$p $kind: $best_peak MB, not under 64 MB"; status=1; fi
      if [ $step = 1e-7 ] && (( $(echo "$ratio > 4.05" | bc -l) )); then
        echo "$p $kind: $best_time s, three times the goal of 1.35 times the reading ($read_time s)"; status=1
      elif [ $step = 1e-7 ] && (( $(echo "$ratio > 1.35" | bc -l) )); then
        echo "$p $kind: $best_time s, over the goal of 1.35 times the reading ($read_time s)"
      fi
    done
    rm -rf "$dir"
  done
done
exit $status
