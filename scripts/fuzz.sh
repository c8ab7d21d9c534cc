#!/usr/bin/env bash
# Builds only the libFuzzer targets (fuzz preset, clang) and runs each for SECONDS (default 10), starting
# from fuzz/corpus/<name> when that folder exists, with a fixed seed (PARLORA_FUZZ_SEED, default 1) so that
# runs take the same path. Any crash, leak or sanitizer report fails, also a report that let the run go on.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-10}"
JOBS="${PARLORA_FUZZ_JOBS:-$(nproc)}"  # build jobs and targets run at once
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS" --target fuzz_all
shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built" >&2
  exit 1
fi
# Undefined behaviour ends the run where it happens (the build also stops on it) with a stack.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# A report any sanitizer printed, whatever the exit status said.
report_pattern='runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|MemorySanitizer|ThreadSanitizer)|SUMMARY: [A-Za-z]*Sanitizer|WARNING: [A-Za-z]*Sanitizer'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One target per core at a time; each one's log is printed when it fails.
run_one() {
  local target=$1 name corpus
  name=$(basename "$target")
  name=${name#fuzz_}
  corpus="$work/$name"
  mkdir -p "$corpus"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  local status=0
  "$target" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=20 -print_final_stats=0 -seed="${PARLORA_FUZZ_SEED:-1}" \
      -artifact_prefix="$work/$name-" "$corpus" "${seeds[@]}" >"$work/$name.log" 2>&1 || status=$?
  if [ "$status" = 0 ] && grep -qE "$report_pattern" "$work/$name.log"; then
    echo "fuzz_$name: a sanitizer report was printed though the run exited 0:" >&2
    grep -m 5 -E "$report_pattern" "$work/$name.log" >&2
    status=1
  fi
  if [ "$status" != 0 ]; then
    tail -n 60 "$work/$name.log"
    for f in "$work/$name"-*; do echo "artifact: $f ($(stat -c %s "$f") bytes)"; done
    echo "fuzz_$name failed" >&2
    return 1
  fi
  echo "== fuzz_$name for ${SECONDS_PER_TARGET}s: $(grep -E "Done [0-9]+ runs" "$work/$name.log" | tail -n 1)"
}
pids=()
failed=0
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 0.2; done
  run_one "$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ "$failed" != 0 ]; then exit 1; fi
echo "fuzz: ${#targets[@]} targets ran clean"
