# Shared by the whole-run benchmarks: the answers that give both programs a grid of
# 1,000,001 points on [0, 1] with step 1e-6, the figures /usr/bin/time -v reports, and
# the best of several runs (in the scratch directory $scratch), of one command or of
# commands run in turn.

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

# faster A B: whether wall time A is below B, or there is no B yet.
faster() { [ -z "$2" ] || (( $(echo "$1 < $2" | bc -l) )); }

# timed COMMAND...: one run of the command, its output dropped, its figures in
# $scratch/time.
timed() { /usr/bin/time -v "$@" > /dev/null 2> "$scratch/time"; }

# keep_best COMMAND...: one more run of the command; where it is the fastest so far, its
# wall time in $best_time and its peak memory in $best_peak.
keep_best() {
  local t
  timed "$@"
  t=$(seconds "$scratch/time")
  if faster "$t" "$best_time"; then
    best_time=$t
    best_peak=$(peak_mb "$scratch/time")
  fi
}

# best RUNS COMMAND...: the best wall time of RUNS runs of the command, and the peak
# memory of that run.
best() {
  local runs=$1
  shift
  best_time=
  for ((run = 0; run < runs; run++)); do keep_best "$@"; done
}
