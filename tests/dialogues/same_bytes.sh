#!/usr/bin/env bash
# Whether two builds of the dialogues behave alike to the byte: each case runs both
# programs of each build in a directory of its own, with the same input, and compares
# standard output, standard error, the exit status and every file the run leaves (cmp).
# The cases: every menu choice, a quotient through 0, a typo, a refused step, an unknown
# choice, the end of input midway, /dev/full as standard output, closed standard output
# and input, a file-size limit, a torn log, two runs in one directory (interpol.txt
# appended), standard output cut by a pipe (SIGPIPE: there only standard output and the
# status are compared, as how far the files got depends on timing), and the grids of
# 1,000,001 points, every menu choice, with the same step and half of it, and over
# negative x.
# With TABULATE_RUNNER=node, the builds' programs for Node (tabulate1.js, tabulate2.js)
# run under it.
# Usage: [TABULATE_RUNNER=node] tests/dialogues/same_bytes.sh BUILD_A BUILD_B
set -euo pipefail
shopt -s nullglob
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
scratch=$(mktemp -d "$a/same_bytes.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
runner=() suffix=
if [ -n "${TABULATE_RUNNER:-}" ]; then
  runner=("$TABULATE_RUNNER")
  suffix=.js
fi
# launch PROGRAM: the program, under the runner where one is given.
launch() { ${runner[@]+"${runner[@]}"} "$@"; }

# Each case: program, name, the answers (one a line), and how it is run (see run).
cases=(
  "tabulate1|sum|0 1 0.001 0.002 1|plain"
  "tabulate1|difference|0 1 0.001 0.002 2|plain"
  "tabulate1|product|-2 3 0.01 0.03 3|plain"
  "tabulate1|quotient through 0|-1 1 0.01 0.02 4|plain"
  "tabulate1|typo|0 1 0.0l 0.01 0.02 1|plain"
  "tabulate1|refused steps|0 1 0 1e-12 0.01 0.001 0.02 1|plain"
  "tabulate1|unknown choice|0 1 0.01 0.02 7|plain"
  "tabulate1|end midway|0 1 0.01|plain"
  "tabulate1|/dev/full|0 1 0.001 0.002 1|full"
  "tabulate1|closed stdout|0 1 0.001 0.002 1|closed_out"
  "tabulate1|closed stdin|0 1 0.001 0.002 1|closed_in"
  "tabulate1|file-size limit|0 1 1e-4 2e-4 2|limit"
  "tabulate1|SIGPIPE|0 1 1e-5 2e-5 1|pipe"
  "tabulate1|twice|0 1 0.001 0.002 3|twice"
  "tabulate1|sum 1e6|0 1 1e-6 1e-6 1|plain"
  "tabulate1|difference 1e6|0 1 1e-6 1e-6 2|plain"
  "tabulate1|product 1e6|0 1 1e-6 1e-6 3|plain"
  "tabulate1|quotient 1e6|0 1 1e-6 1e-6 4|plain"
  "tabulate1|half step 1e6|0 1 1e-6 2e-6 1|plain"
  "tabulate1|half step 1e6, 2|0 1 1e-6 2e-6 2|plain"
  "tabulate1|half step 1e6, 3|0 1 1e-6 2e-6 3|plain"
  "tabulate1|half step 1e6, 4|0 1 1e-6 2e-6 4|plain"
  "tabulate1|negative 1e6|-1 0 1e-6 1e-6 4|plain"
  "tabulate2|sum|0 1 0.001 1 0.002|plain"
  "tabulate2|difference|0 1 0.001 2 0.0005|plain"
  "tabulate2|product|-2 3 0.01 3 0.03|plain"
  "tabulate2|quotient through 0|-1 1 0.01 4 0.005|plain"
  "tabulate2|typo|0 1 x0.01 0.01 1 0.02|plain"
  "tabulate2|refused steps|0 1 0 0.01 1 1e-13 0.02|plain"
  "tabulate2|unknown choice|0 1 0.01 9|plain"
  "tabulate2|end midway|0 1 0.01 1|plain"
  "tabulate2|/dev/full|0 1 0.001 1 0.002|full"
  "tabulate2|closed stdout|0 1 0.001 1 0.002|closed_out"
  "tabulate2|closed stdin|0 1 0.001 1 0.002|closed_in"
  "tabulate2|file-size limit|0 1 1e-4 2 1e-4|limit"
  "tabulate2|torn log|0 1 0.001 1 0.002|torn"
  "tabulate2|SIGPIPE|0 1 1e-5 1 1e-5|pipe"
  "tabulate2|twice|0 1 0.001 3 0.0007|twice"
  "tabulate2|sum 1e6|0 1 1e-6 1 1e-6|plain"
  "tabulate2|difference 1e6|0 1 1e-6 2 1e-6|plain"
  "tabulate2|product 1e6|0 1 1e-6 3 1e-6|plain"
  "tabulate2|quotient 1e6|0 1 1e-6 4 1e-6|plain"
  "tabulate2|half step 1e6|0 1 1e-6 1 5e-7|plain"
  "tabulate2|half step 1e6, 2|0 1 1e-6 2 5e-7|plain"
  "tabulate2|half step 1e6, 3|0 1 1e-6 3 5e-7|plain"
  "tabulate2|half step 1e6, 4|0 1 1e-6 4 5e-7|plain"
  "tabulate2|negative 1e6|-1 0 1e-6 4 1e-6|plain"
)

# run MODE PROGRAM DIRECTORY: one run of the case in the directory.
run() {
  local mode=$1 p=$2 dir=$3 status=0
  cd "$dir"
  case $mode in
  plain) launch "$p" < ../in > ../out 2> ../err || status=$? ;;
  full) launch "$p" < ../in > /dev/full 2> ../err || status=$? ;;
  closed_out) launch "$p" < ../in >&- 2> ../err || status=$? ;;
  closed_in) launch "$p" <&- > ../out 2> ../err || status=$? ;;
  limit) (ulimit -f 100 && launch "$p" < ../in > ../out 2> ../err) || status=$? ;;
  torn) printf 'y(0) =0 \ny(1) =0.0' > interpol.txt
        launch "$p" < ../in > ../out 2> ../err || status=$? ;;
  twice) { launch "$p" < ../in && launch "$p" < ../in; } > ../out 2> ../err || status=$? ;;
  pipe) set +o pipefail
        launch "$p" < ../in 2> ../err | head -c 100 > ../out
        status=${PIPESTATUS[0]}
        rm -f ./* ;;  # how far the files got depends on when head ends
  esac
  cd ..
  echo $status > status
}

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r p name answers mode <<< "$c"
  for side in a b; do
    dir="$scratch/$side"
    rm -rf "$dir"
    mkdir -p "$dir/files"
    echo "$answers" | tr ' ' '\n' > "$dir/in"  # one answer a line
    build=$a
    [ $side = b ] && build=$b
    (cd "$dir" && run $mode "$build/$p$suffix" files)
  done
  same=1
  for f in out err status; do
    if [ -e "$scratch/a/$f" ] || [ -e "$scratch/b/$f" ]; then
      cmp -s "$scratch/a/$f" "$scratch/b/$f" || { echo "  $f differs"; same=0; }
    fi
  done
  if [ "$(cd "$scratch/a/files" && ls)" != "$(cd "$scratch/b/files" && ls)" ]; then
    echo "  the files differ: $(cd "$scratch/a/files" && ls | tr '\n' ' ')/ $(cd "$scratch/b/files" && ls | tr '\n' ' ')"
    same=0
  else
    for f in "$scratch/a/files"/*; do
        cmp -s "$f" "$scratch/b/files/$(basename "$f")" || { echo "  $(basename "$f") differs"; same=0; }
    done
  fi
  files=$(cd "$scratch/a/files" && ls | wc -l)
  bytes=$({ cat "$scratch/a/out" "$scratch/a/files"/* 2> /dev/null || true; } | wc -c)
  if [ $same = 1 ]; then
    printf 'same       %-10s %-20s status %s, %s files, %s bytes\n' $p "$name" "$(cat "$scratch/a/status")" "$files" "$bytes"
  else
    printf 'DIFFERENT  %-10s %s\n' $p "$name"
    failed=1
  fi
done
exit $failed
