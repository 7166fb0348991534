#!/usr/bin/env bash
# Usage: check_run.sh [--crlf] [--in RUNDIR] EXPECTED COMMAND...
# Runs COMMAND with EXPECTED/input on standard input in a new empty directory (or in
# RUNDIR) and checks it byte for byte against EXPECTED: standard output against
# EXPECTED/stdout, and the files it leaves (those that were not there before) against
# EXPECTED/files. Standard error must be empty and the exit status 0.
# --crlf: the program ends its lines with CR LF (Windows), the expected bytes with LF.
set -euo pipefail

crlf=0
run_dir=
while :; do
  case "$1" in
    --crlf) crlf=1; shift ;;
    --in) run_dir=$2; shift 2 ;;
    *) break ;;
  esac
done
expected=$1
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -z "$run_dir" ]; then
  run_dir=$scratch/run
  mkdir "$run_dir"
fi
mkdir "$scratch/expected"
cp "$expected/stdout" "$scratch/stdout.expected"
cp "$expected"/files/* "$scratch/expected/"
if [ "$crlf" = 1 ]; then
  perl -pi -e 's/\n/\r\n/' "$scratch/stdout.expected" "$scratch"/expected/*
fi

files() { (cd "$1" && find . -type f | sort); }
before=$(files "$run_dir")
status=0
(cd "$run_dir" && "$@") <"$expected/input" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?

failed=0
[ "$status" = 0 ] || { echo "exit status $status" >&2; failed=1; }
if [ -s "$scratch/stderr" ]; then
  echo "standard error:" >&2
  cat "$scratch/stderr" >&2
  failed=1
fi
cmp "$scratch/stdout.expected" "$scratch/stdout" || { echo "standard output differs" >&2; failed=1; }
left=$(comm -13 <(echo "$before") <(files "$run_dir"))
if [ "$left" != "$(files "$scratch/expected")" ]; then
  echo "files left: $left" >&2
  failed=1
fi
for f in "$scratch"/expected/*; do
  name=$(basename "$f")
  [ -f "$run_dir/$name" ] && cmp "$f" "$run_dir/$name" || failed=1
done
if [ "$failed" = 0 ]; then
  echo "ok: $* in $run_dir"
fi
exit "$failed"
