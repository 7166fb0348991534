#!/usr/bin/env bash
# Whole runs of both programs on [0, 1] with step 1e-6 (1,000,001 points), standard
# output to /dev/null, in a scratch directory. Reports wall time, peak memory and the
# bytes written, and the time of a floor: cat copying the same bytes (the run's output
# and files). Usage: bench/whole_run.sh [build directory, default build]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/whole_run_input.sh"

printf '%-10s %10s %12s %14s %10s %8s\n' program "time (s)" "peak (MB)" "bytes" "floor (s)" ratio
for p in tabulate1 tabulate2; do
  dir="$scratch/$p"
  mkdir -p "$dir"
  echo "${input[$p]}" > "$scratch/$p.in"
  # Once to learn the bytes of standard output, then timed with it going to /dev/null.
  (cd "$dir" && "$build/$p" < "$scratch/$p.in" > "$scratch/$p.out")
  rm -f "$dir"/*
  (cd "$dir" && /usr/bin/time -v "$build/$p" < "$scratch/$p.in" > /dev/null 2> "$scratch/$p.time")
  t=$(seconds "$scratch/$p.time")
  peak=$(peak_mb "$scratch/$p.time")
  bytes=$(cat "$scratch/$p.out" "$dir"/* | wc -c)

  mkdir -p "$scratch/copy"
  start=$(date +%s.%N)
  cat "$scratch/$p.out" > /dev/null
  for f in "$dir"/*; do cat "$f" > "$scratch/copy/$(basename "$f")"; done
  floor=$(echo "$(date +%s.%N) - $start" | bc -l)
  rm -rf "$scratch/copy"

  printf '%-10s %10.2f %12s %14s %10.3f %8.1f\n' "$p" "$t" "$peak" "$bytes" "$floor" \
    "$(echo "$t / $floor" | bc -l)"
done
