#!/usr/bin/env bash
# run-fuzzers.sh BIN_DIR CORPUS_DIR SECONDS: replays each fuzz target's seed corpus, then fuzzes
# it for SECONDS. New inputs go to a scratch folder, never into the repository; a crash or a
# sanitizer report fails the run and leaves the input in the scratch folder's crashes/.
set -euo pipefail
bin=$1 corpus=$2 seconds=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Files a target writes for itself go to the scratch folder too.
export TMPDIR=$scratch
status=0
for target in "$bin"/fuzz_*; do
    name=${target##*/fuzz_}
    seeds="$corpus/$name"
    mkdir -p "$scratch/$name" "$scratch/crashes"
    echo "-- $name: replaying $(ls "$seeds" | wc -l) seed inputs, then fuzzing ${seconds}s"
    if ! "$target" -runs=0 "$seeds" >"$scratch/$name.log" 2>&1 ||
        ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$scratch/crashes/$name-" "$scratch/$name" "$seeds" \
            >>"$scratch/$name.log" 2>&1; then
        echo "fuzz target $name failed:"
        tail -n 40 "$scratch/$name.log"
        ls "$scratch/crashes" || true
        status=1
    else
        tail -n 1 "$scratch/$name.log"
    fi
done
exit $status
