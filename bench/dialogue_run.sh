#!/usr/bin/env bash
# Whole runs of both dialogues on [0, 1] with step 1e-6 (1,000,001 points) and 1e-7
# (10,000,001 points), standard output to a file, each paired with its floor: cat
# writing the same bytes to the same places (standard output and each table file, over
# the files of the run before, as the dialogue writes over them). Free and pinned to two
# cores (taskset -c 0,1, or the cores PINNED_CORES in the environment names). At 1e-6
# three pairs (RUNS in the environment sets how many), at 1e-7 one (one program's tables
# and their copies take up to 9 GB), or at 1e-6 only with --quick. Prints every pair's
# times, their ratio and the dialogue's peak memory, and for each mode the
# min/median/max of the times and of the floors.
# The goals: a ratio of 1.4 free and 1.7 on two cores, and a peak within 1.25 times
# 42 and 27 MB at 1e-6, 386 and 233 MB at 1e-7 (tabulate1, tabulate2). Times depend on
# the machine's load, so the benchmark fails on them only far outside noise, at three
# times the goal (ratios of 4.2 and 5.1), on the best time over the best floor at 1e-6;
# what does not depend on the load fails without a margin: a peak over its bound. A
# figure over its goal is noted. The files go in a scratch directory in the build
# directory (not /tmp, often a tmpfs in memory), removed after; a step is skipped, with
# a message, when the disk has too little room.
# Usage: bench/dialogue_run.sh [--quick] [build directory, default build]
set -euo pipefail
quick=0
if [ "${1:-}" = --quick ]; then quick=1; shift; fi
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d "$build/dialogue_run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/whole_run_input.sh"

declare -A peak_bound=(
  [tabulate1,1e-6]=52.5 [tabulate2,1e-6]=33.75
  [tabulate1,1e-7]=482.5 [tabulate2,1e-7]=291.25
)
declare -A ratio_goal=([free]=1.4 [pinned]=1.7)
declare -A cores=([free]="" [pinned]="taskset -c ${PINNED_CORES:-0,1}")

# timed DIR IN OUT COMMAND...: runs the command in DIR, its standard input from IN and
# output to OUT, and gives its wall seconds in $time and its peak memory in $peak.
timed() {
  local dir=$1 in=$2 out=$3
  shift 3
  local begin
  begin=$(date +%s.%N)
  (cd "$dir" && /usr/bin/time -v "$@" < "$in" > "$out" 2> "$scratch/time") || true
  time=$(echo "$(date +%s.%N) - $begin" | bc -l)
  peak=$(peak_mb "$scratch/time")
}

# spread VALUES...: their min/median/max.
spread() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    printf "%.3f/%.3f/%.3f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}

# The floor: cat writing what the run in $1 wrote into the same names in $2.
copy_run() {
  local from=$1 to=$2 f
  rm -f "$to/interpol.txt"  # appended to by the dialogue: each run starts it afresh
  for f in "$from"/*; do cat "$f" > "$to/$(basename "$f")"; done
}
export -f copy_run

status=0
printf '%-10s %-5s %-7s %9s %9s %7s %10s\n' program step cores "time (s)" "floor (s)" ratio "peak (MB)"
steps="1e-6 1e-7"
[ $quick = 1 ] && steps=1e-6
for step in $steps; do
  if [ $step = 1e-6 ]; then runs=${RUNS:-3} need=1000; else runs=1 need=9500; fi
  free=$(df -Pm "$scratch" | awk 'NR == 2 { print $4 }')
  if [ "$free" -lt "$need" ]; then
    echo "step $step skipped: ${need} MB needed, ${free} MB free in $build"
    continue
  fi
  for p in tabulate1 tabulate2; do
    answers=${input[$p]//1e-6/$step}
    echo "$answers" > "$scratch/in"
    run="$scratch/run" copy="$scratch/copy"
    mkdir -p "$run" "$copy"
    # At 1e-6 once untimed, with its floor, so that both then write over files of their
    # sizes; at 1e-7 the first pair writes into empty directories.
    if [ $step = 1e-6 ]; then
      (cd "$run" && "$build/$p" < "$scratch/in" > stdout.txt) || true
      copy_run "$run" "$copy"
    fi
    for mode in free pinned; do
      times=() floors=()
      for ((r = 0; r < runs; r++)); do
        rm -f "$run/interpol.txt"
        # shellcheck disable=SC2086
        timed "$run" "$scratch/in" stdout.txt ${cores[$mode]} "$build/$p"
        t=$time pk=$peak
        # shellcheck disable=SC2086
        timed "$scratch" /dev/null /dev/null ${cores[$mode]} bash -c 'copy_run "$0" "$1"' "$run" "$copy"
        ratio=$(echo "$t / $time" | bc -l)
        times+=("$t") floors+=("$time")
        printf '%-10s %-5s %-7s %9.3f %9.3f %7.2f %10s\n' "$p" $step $mode "$t" "$time" "$ratio" "$pk"
        bound=${peak_bound[$p,$step]}
        if (( $(echo "$pk > $bound" | bc -l) )); then
          echo "$p $step $mode: peak $pk MB, over its bound of $bound MB"; status=1
        fi
      done
      # The best time over the best floor: a stall of the disk in one run, of the
      # dialogue's or of its floor, counts for nothing.
      best_ratio=$(echo "$(spread "${times[@]}" | cut -d/ -f1) / $(spread "${floors[@]}" | cut -d/ -f1)" | bc -l)
      printf '%s %s %s: time %s s, floor %s s (min/median/max), best over best %.2f\n' $p $step $mode \
        "$(spread "${times[@]}")" "$(spread "${floors[@]}")" "$best_ratio"
      goal=${ratio_goal[$mode]}
      if (( $(echo "$best_ratio > 3 * $goal" | bc -l) )); then
        if [ $step = 1e-6 ]; then
          printf '%s %s %s: %.2f, three times the goal of %s\n' $p $step $mode "$best_ratio" $goal
          status=1
        else
          printf '%s %s %s: %.2f, three times the goal of %s (one run: noted only)\n' \
            $p $step $mode "$best_ratio" $goal
        fi
      elif (( $(echo "$best_ratio > $goal" | bc -l) )); then
        printf '%s %s %s: %.2f, over the goal of %s\n' $p $step $mode "$best_ratio" $goal
      fi
    done
    rm -rf "$run" "$copy"
  done
done
exit $status
