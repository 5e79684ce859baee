#!/usr/bin/env bash
# Builds the fuzz preset and runs its fuzz programs.
#   scripts/fuzz.sh                      every program for 2 seconds (the smoke run of scripts/test.sh)
#   scripts/fuzz.sh TARGET [SECONDS]     one program, one hour unless told, e.g. scripts/fuzz.sh state_file 600
# FUZZ_JOBS=N runs N workers at once (default 1). New inputs go to build/fuzz/corpus/TARGET (seeded from
# fuzz/corpus/TARGET), the fuzzer's output to build/fuzz/logs/TARGET, and an input that fails to
# build/fuzz/findings/TARGET: replay it with build/fuzz/fuzz/fuzz_TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}"

bin=$root/build/fuzz/fuzz
all=$(cd fuzz/corpus && ls)
if [[ $# -eq 0 ]]; then
    targets=$all
    seconds=2
else
    targets=$1
    seconds=${2:-3600}
    if [[ ! -x $bin/fuzz_$targets ]]; then
        echo "No fuzz program \"$targets\"; one of:" $all >&2
        exit 2
    fi
fi

# The readers write their files in a scratch folder per input: memory is much faster than a disk.
if [[ -w /dev/shm ]]; then
    export TMPDIR=/dev/shm
fi
jobs=${FUZZ_JOBS:-1}
parallel=()
if ((jobs > 1)); then
    parallel=(-jobs="$jobs" -workers="$jobs")
fi
if [[ -x /usr/lib/llvm-19/bin/llvm-symbolizer ]]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
fi

for target in $targets; do
    corpus=$root/build/fuzz/corpus/$target
    findings=$root/build/fuzz/findings/$target
    logs=$root/build/fuzz/logs/$target
    mkdir -p "$corpus" "$findings" "$logs"
    rm -f "$logs"/*.log
    # The desk decodes nested values recursively; longer inputs only reach a depth it is known not to bear.
    # Requests are short lines, and each input gets a fresh desk: short inputs keep the runs quick.
    max_len=65536
    if [[ $target == scene_file ]]; then
        max_len=4096
    elif [[ $target == desk_request ]]; then
        max_len=1024
    fi
    before=$(ls "$findings" | wc -l)
    echo "== $target: $seconds s, $jobs worker(s)"
    status=0
    (cd "$logs" && "$bin/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" -dict="$root/fuzz/dict/$target.dict" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 ${parallel[@]+"${parallel[@]}"} >run.log 2>&1) ||
        status=$?
    for log in "$logs"/*.log; do
        # The last progress line: executions so far and the coverage reached.
        grep -hE '^#[0-9]+.*cov:' "$log" | tail -n 1 || true
    done
    if ((status != 0)) || (($(ls "$findings" | wc -l) > before)); then
        tail -n 60 "$logs"/*.log >&2
        echo "fuzz_$target failed; the input is in $findings" >&2
        exit 1
    fi
done
