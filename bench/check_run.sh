#!/usr/bin/env bash
# tabulate-check beside the dialogues' own runs. First a class: thirty directories of
# runs of 100,001 points on [0, 1] (step 1e-5), fifteen of each program, checked in one
# call with the answers inferred from the tables. Then one run of 1,000,001 points
# (step 1e-6) of each program, checked with its answers given and inferred, beside the
# dialogue's own run that wrote the tables (standard output to /dev/null). Reports the
# best wall time of three runs and its peak memory; every figure is printed on every
# run.
# The goals: the class in a few seconds (5 s), the check of a run of 1,000,001 points
# with its answers within twice the dialogue's time. Times depend on the machine's
# load, so the benchmark fails only far outside noise, at three times a goal: the class
# in 15 s or more, a ratio over 6. A figure over its goal is noted.
# The tables (some 100 MB for the class, 400 MB for a run) are written in a scratch
# directory in the build directory and removed after.
# Usage: bench/check_run.sh [build directory, default build]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
check="$build/tabulate-check"
scratch=$(mktemp -d "$build/check_run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/whole_run_input.sh"

# dialogue PROGRAM ANSWERS DIR: the program's run in DIR, best of three.
dialogue() {
  mkdir -p "$3"
  printf '%s\n' "$2" > "$scratch/answers"
  best 3 sh -c 'cd "$1" && rm -f interpol.txt && "$2" < "$3"' sh "$3" "$build/$1" "$scratch/answers"
}

status=0
runs=3

# The class.
for ((k = 0; k < 30; k++)); do
  if ((k % 2 == 0)); then p=tabulate1; else p=tabulate2; fi
  dir="$scratch/class/$k"
  mkdir -p "$dir"
  (cd "$dir" && echo "${input[$p]//1e-6/1e-5}" | "$build/$p" > /dev/null)
done
best $runs "$check" "$scratch"/class/*
class_time=$best_time
"$check" "$scratch"/class/* | tail -1
printf '%-40s %9s %10s\n' "what" "time (s)" "peak (MB)"
printf '%-40s %9.2f %10s\n' "30 directories of 100,001 points" "$class_time" "$best_peak"
if (( $(echo "$class_time >= 15" | bc -l) )); then
  echo "the class: $class_time s, three times the goal of 5 s"; status=1
elif (( $(echo "$class_time >= 5" | bc -l) )); then
  echo "the class: $class_time s, over the goal of 5 s"
fi
rm -rf "$scratch/class"

# One long run of each program.
printf '%-10s %-9s %9s %10s %9s %10s %6s\n' program answers "check (s)" "peak (MB)" "run (s)" "peak (MB)" ratio
for p in tabulate1 tabulate2; do
  dir="$scratch/$p"
  dialogue "$p" "${input[$p]}" "$dir"
  run_time=$best_time run_peak=$best_peak
  for how in given inferred; do
    if [ $how = given ]; then best $runs "$check" --answers "${input[$p]}" "$dir"; else best $runs "$check" "$dir"; fi
    ratio=$(echo "$best_time / $run_time" | bc -l)
    printf '%-10s %-9s %9.2f %10s %9.2f %10s %6.2f\n' "$p" "$how" "$best_time" "$best_peak" "$run_time" "$run_peak" "$ratio"
    [ $how = given ] || continue
    if (( $(echo "$ratio > 6" | bc -l) )); then
      echo "$p: $best_time s, three times the goal of twice the dialogue's $run_time s"; status=1
    elif (( $(echo "$ratio > 2" | bc -l) )); then
      echo "$p: $best_time s, over the goal of twice the dialogue's $run_time s"
    fi
  done
  "$check" --answers "${input[$p]}" "$dir" | tail -1
  rm -rf "$dir"
done
exit $status
