#!/usr/bin/env bash
# The programs built for Node (tabulate1.js, tabulate2.js) against the native ones, as
# whole processes on 1,000,001 points: the ordinary grid of step 1e-6, and one resampled
# onto half the step (tabulate1's second step 2e-6 onto 1e-6, tabulate2's interpolation
# step 5e-7), standard output to /dev/null, in a scratch directory. The two run in turn,
# RUNS pairs (3 by default); each line gives both programs' wall times
# (min/median/max), the ratio of the medians and the best ratio of a pair. Start-up is
# given apart: a run on an empty input, which ends at the first question.
# The goal: under Node within 2.5 times native. The times depend on the machine's load,
# so the benchmark fails on them only far outside noise, at three times the goal: the
# best pair's ratio 7.5 or more. What does not depend on the load fails at once: the
# first pair's standard output, standard error, status and files, compared byte for byte.
# Usage: bench/node_run.sh [native build, default build] [Node build, default build-web] [RUNS]
set -euo pipefail
native=$(cd "${1:-build}" && pwd)
node_build=$(cd "${2:-build-web}" && pwd)
runs=${3:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

goal=2.5
bound=$(echo "3 * $goal" | bc -l)
declare -A grids=(
  [tabulate1]="0 1 1e-6 1e-6 1|0 1 1e-6 2e-6 1"
  [tabulate2]="0 1 1e-6 1 1e-6|0 1 1e-6 1 5e-7"
)

# run NAME INPUT COMMAND...: one run in the scratch directory NAME, emptied first; its
# wall time in $elapsed, its standard output, standard error and status in NAME.out,
# NAME.err and NAME.status.
run() {
  local name=$1 answers=$2 start code=0
  shift 2
  rm -rf "${scratch:?}/$name"
  mkdir -p "$scratch/$name"
  start=$(date +%s.%N)
  (cd "$scratch/$name" && printf '%s' "$answers" | "$@" > "$scratch/$name.out" 2> "$scratch/$name.err") || code=$?
  elapsed=$(echo "$(date +%s.%N) - $start" | bc -l)
  echo "$code" > "$scratch/$name.status"
}

# The smallest, middle and largest of the numbers given.
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

status=0
printf '%-10s %-18s %23s %23s %6s %6s\n' program answers "native (s) min/med/max" "Node (s) min/med/max" ratio best
for p in tabulate1 tabulate2; do
  IFS='|' read -r -a answers <<<"${grids[$p]}"
  for a in "${answers[@]}" ""; do
    native_times=() node_times=() best=
    for ((r = 0; r < runs; r++)); do
      run native "${a:+$a$'\n'}" "$native/$p"
      native_times+=("$elapsed")
      n=$elapsed
      run node "${a:+$a$'\n'}" node "$node_build/$p.js"
      node_times+=("$elapsed")
      ratio=$(echo "$elapsed / $n" | bc -l)
      if [ -z "$best" ] || (( $(echo "$ratio < $best" | bc -l) )); then best=$ratio; fi
      if [ "$r" = 0 ]; then
        for f in out err status; do
          cmp -s "$scratch/native.$f" "$scratch/node.$f" || { echo "$p '$a': the standard $f differs under Node"; status=1; }
        done
        (cd "$scratch/native" && for f in *; do [ -e "$f" ] || continue; cmp "$f" "../node/$f" || status=1; done)
        [ "$(ls "$scratch/native")" = "$(ls "$scratch/node")" ] || { echo "$p '$a': other files under Node"; status=1; }
      fi
    done
    read -r n_min n_med n_max <<<"$(spread "${native_times[@]}")"
    read -r j_min j_med j_max <<<"$(spread "${node_times[@]}")"
    median_ratio=$(echo "$j_med / $n_med" | bc -l)
    if [ -z "$a" ]; then  # start-up: the times alone, no goal
      printf '%-10s %-18s %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f\n' "$p" "(start-up)" \
        "$n_min" "$n_med" "$n_max" "$j_min" "$j_med" "$j_max"
      continue
    fi
    printf '%-10s %-18s %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %6.2f %6.2f\n' "$p" "$a" \
      "$n_min" "$n_med" "$n_max" "$j_min" "$j_med" "$j_max" "$median_ratio" "$best"
    if (( $(echo "$best >= $bound" | bc -l) )); then
      echo "$p '$a': $best times native, three times the goal of $goal"; status=1
    elif (( $(echo "$median_ratio > $goal" | bc -l) )); then
      echo "$p '$a': over the goal of $goal times native"
    fi
  done
done
exit $status
