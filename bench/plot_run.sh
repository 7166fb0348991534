#!/usr/bin/env bash
# tabulate-plot on all tables of a whole run of each program on [0, 1] with step 1e-6
# (1,000,001 points), to PNG, SVG and PDF. Reports the best wall time of three runs,
# peak memory and the picture's size, and the floor: cat reading the same table files.
# Fails when a run takes 2 s or more, or a PNG or SVG is 2 MB or more.
# Usage: bench/plot_run.sh [build directory, default build]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
plot="$build/plot/tabulate-plot"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/whole_run_input.sh"
declare -A grid=(
  [tabulate1]="--start 0 --step 1e-6"
  [tabulate2]="--start 0 --step 1e-6 --interpolation-step 1e-6"
)

status=0
printf '%-10s %-4s %10s %10s %10s %10s %10s\n' program kind "lines" "time (s)" "peak (MB)" "bytes" "floor (s)"
for p in tabulate1 tabulate2; do
  dir="$scratch/$p"
  mkdir -p "$dir"
  (cd "$dir" && echo "${input[$p]}" | "$build/$p" > /dev/null)
  lines=$(cat "$dir"/*.txt | wc -l)
  start=$(date +%s.%N)
  cat "$dir"/*.txt > /dev/null
  floor=$(echo "$(date +%s.%N) - $start" | bc -l)
  for kind in png svg pdf; do
    best=
    for run in 1 2 3; do
      # shellcheck disable=SC2086
      /usr/bin/time -v "$plot" ${grid[$p]} -o "$scratch/$p.$kind" "$dir" 2> "$scratch/time"
      t=$(seconds "$scratch/time")
      if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then
        best=$t
        peak=$(peak_mb "$scratch/time")
      fi
    done
    bytes=$(wc -c < "$scratch/$p.$kind")
    printf '%-10s %-4s %10s %10.2f %10s %10s %10.3f\n' "$p" "$kind" "$lines" "$best" "$peak" "$bytes" "$floor"
    if (( $(echo "$best >= 2" | bc -l) )); then echo "$p $kind: $best s, not under 2 s"; status=1; fi
    if [ "$kind" != pdf ] && [ "$bytes" -ge 2000000 ]; then echo "$p $kind: $bytes bytes, not under 2 MB"; status=1; fi
  done
done
exit $status
