# Shared by the whole-run benchmarks: the answers that give both programs a grid of
# 1,000,001 points on [0, 1] with step 1e-6, the figures /usr/bin/time -v reports, and
# the best of several runs (in the scratch directory $scratch).

declare -A input=(
  [tabulate1]="0 1 1e-6 1e-6 1"
  [tabulate2]="0 1 1e-6 1 1e-6"
)

seconds() { # wall seconds of a command's run from /usr/bin/time -v output in $1
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0;
    for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$1"
}

peak_mb() { # peak resident memory in MB from /usr/bin/time -v output in $1
  awk -F': ' '/Maximum resident/ { printf "%.1f", $2 / 1024 }' "$1"
}

# best RUNS COMMAND...: the best wall time of RUNS runs of the command (its output
# dropped, its time in $scratch/time), and the peak memory of that run.
best() {
  local runs=$1 t
  shift
  best_time=
  for ((run = 0; run < runs; run++)); do
    /usr/bin/time -v "$@" > /dev/null 2> "$scratch/time"
    t=$(seconds "$scratch/time")
    if [ -z "$best_time" ] || (( $(echo "$t < $best_time" | bc -l) )); then
      best_time=$t
      best_peak=$(peak_mb "$scratch/time")
    fi
  done
}
