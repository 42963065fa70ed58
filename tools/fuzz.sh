#!/usr/bin/env bash
# Fuzzes every reader of bytes from outside with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer:
#   state-block   the state block reader, as a host and as the preset library hand it a block
#   render-state  thrennox-render's --state file path (read, classified, applied in process)
#
#     tools/fuzz.sh [SECONDS] [TARGET...]
#
# Builds the targets with clang in build-fuzz/ (the framework too, the first
# time, which takes several minutes), then runs the chosen targets (default
# both) side by side for SECONDS each (default 60) and prints executions,
# coverage and any crash per target. The seeds are the state fixtures
# (tests/state/fixtures) and the kept corpus (tests/fuzz/corpus/TARGET), which
# is minimised again at the end, so what is worth keeping can be committed.
# A crash leaves its input in build-fuzz/artifacts/TARGET/; keep each one as a
# regression case in the normal tests once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(state-block render-state)

missing=()
for p in clang libfuzzer-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    export DEBIAN_FRONTEND=noninteractive
    run apt-get update -q
    run apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
fi
tools/install-packages.sh

build=build-fuzz
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHRENNOX_FUZZ=ON > "$build/configure.log" \
    || { cat "$build/configure.log"; exit 1; }
executables=()
for t in "${targets[@]}"; do
    executables+=("thrennox_fuzz_${t//-/_}")
done
cmake --build "$build" --target "${executables[@]}" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}"

scratch=$(mktemp -d -p "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp )" thrennox-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

fuzz_one() {
    local target=$1 executable="$build/thrennox_fuzz_${1//-/_}"
    local kept="tests/fuzz/corpus/$target" work="$build/corpus/$target" artifacts="$build/artifacts/$target/"
    rm -rf "$artifacts"
    mkdir -p "$kept" "$work" "$artifacts"
    cp -n "$kept"/* "$work"/ 2>/dev/null || true

    local started=$SECONDS
    THRENNOX_FUZZ_SCRATCH="$scratch/$target" "$executable" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
        -rss_limit_mb=4096 -print_final_stats=1 -dict=tests/fuzz/state.dict -artifact_prefix="$artifacts" \
        "$work" tests/state/fixtures > "$build/$target.log" 2>&1 || true
    echo $((SECONDS - started)) > "$build/$target.seconds"

    # Minimise: only what adds coverage beyond the fixtures is kept.
    local merged="$scratch/merged-$target"
    mkdir -p "$merged"
    cp tests/state/fixtures/*.thrennox tests/state/fixtures/*.state "$merged"/
    THRENNOX_FUZZ_SCRATCH="$scratch/$target" "$executable" -merge=1 -max_len=65536 -timeout=10 -dict=tests/fuzz/state.dict \
        "$merged" "$kept" "$work" > "$build/$target.merge.log" 2>&1 || true
    if grep -q "MERGE-OUTER: .* new files" "$build/$target.merge.log"; then
        for f in tests/state/fixtures/*.thrennox tests/state/fixtures/*.state; do
            rm -f "$merged/$(basename "$f")"
        done
        rm -rf "$kept" && mkdir -p "$kept" && cp "$merged"/* "$kept"/ 2>/dev/null || true
    fi
}

for t in "${targets[@]}"; do
    fuzz_one "$t" &
done
wait

status=0
for t in "${targets[@]}"; do
    log="$build/$t.log"
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
    [ -n "$done_line" ] || done_line=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    coverage=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$done_line")
    features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$done_line")
    crashes=$(find "$build/artifacts/$t" -type f | wc -l)
    echo "$t: ${executions:-?} executions in $(cat "$build/$t.seconds") s, coverage ${coverage:-?} edges (${features:-?} features), corpus $(ls "tests/fuzz/corpus/$t" | wc -l) kept, $crashes crash input(s) in $build/artifacts/$t"
    if grep -qE '^(\*\*\* |==[0-9]+==ERROR|SUMMARY: )|runtime error:' "$log"; then
        status=1
        echo "--- $t found:"
        grep -E '^\*\*\* |==ERROR|SUMMARY: |runtime error:|^artifact_prefix|Test unit written' "$log" | head -20
    fi
done
exit $status
