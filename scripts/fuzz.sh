#!/usr/bin/env bash
# Builds only the libFuzzer targets (fuzz preset, clang) and runs each for SECONDS (default 10), starting
# from fuzz/corpus/<name> when that folder exists, with a fixed seed (PARLORA_FUZZ_SEED, default 1) so that
# runs take the same path. Any crash, leak or sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-10}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_all
shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built" >&2
  exit 1
fi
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
  if ! "$target" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=20 -print_final_stats=0 -seed="${PARLORA_FUZZ_SEED:-1}" \
      -artifact_prefix="$work/$name-" "$corpus" "${seeds[@]}" >"$work/$name.log" 2>&1; then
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
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.2; done
  run_one "$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ "$failed" != 0 ]; then exit 1; fi
echo "fuzz: ${#targets[@]} targets ran clean"
