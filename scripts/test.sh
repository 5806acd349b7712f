#!/usr/bin/env bash
# Builds and tests. Stages, each in its own build tree:
#
#   third-party third_party/ against the pinned releases and their patches (no build; NOT RUN
#               where the archives are not in ../shared/vendor)
#   suite       the ordinary Release build and every test, in parallel    (build/)
#   validators  pluginval and Steinberg's validator on the built bundles   (build/)
#   asan        the whole suite built with AddressSanitizer + UBSan         (build-sanitizers/)
#   tsan        the thread test built with ThreadSanitizer                  (build-tsan/)
#   fuzz        the saved-state fuzz target for EFFERVO_FUZZ_SECONDS (60)   (build-sanitizers/)
#   benchmarks  builds the benchmark programs and the listening report     (build/)
#
#   bash scripts/test.sh             suite and validators: the everyday loop
#   bash scripts/test.sh all         every stage, as CI runs them
#   bash scripts/test.sh asan fuzz   only the stages named
#
# Each stage reports its time; the first failing stage stops the run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stage_third-party() {
    local status=0
    bash "$EFFERVO_ROOT/scripts/third-party.sh" check || status=$?
    [ $status -eq 3 ] && return 0
    return $status
}

stage_suite() {
    configure
    build
    run_ctest "$EFFERVO_BUILD" --timeout 600
}

# Tests run as many at a time as there are cores; the few that need an X screen of their own or
# the whole machine say so with RESOURCE_LOCK / RUN_SERIAL in their CMake files.
run_ctest() {
    local dir="$1"; shift
    (cd "$dir" && ctest --output-on-failure --parallel "$EFFERVO_JOBS" "$@")
}

# One clang tree for the sanitized suite and the fuzz target: libFuzzer needs clang, and clang
# compiles the framework under the sanitizers in about half the time gcc takes here. The compiler
# is named to CMake, not in CC: the framework's build tool is then the one the other trees built.
sanitizers_tree() {
    local dir="$EFFERVO_ROOT/build-sanitizers"
    configure_tree "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DEFFERVO_FUZZ=ON -DEFFERVO_BUILD_BENCHMARKS=OFF >&2
    echo "$dir"
}

# Leaks, overflows and undefined behaviour anywhere in the suite, hosted bundles included.
stage_asan() {
    local dir
    dir=$(sanitizers_tree)
    build_tree "$dir"
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:suppressions="$EFFERVO_ROOT/tests/asan-suppressions.txt" \
        LSAN_OPTIONS=suppressions="$EFFERVO_ROOT/tests/lsan-suppressions.txt" UBSAN_OPTIONS=print_stacktrace=1 \
        run_ctest "$dir" --timeout 1800
}

stage_tsan() {
    local dir="$EFFERVO_ROOT/build-tsan"
    configure_tree "$dir" -DEFFERVO_TSAN=ON -DEFFERVO_BUILD_BENCHMARKS=OFF
    build_tree "$dir" --target effervo_thread_tests
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest "$dir" --timeout 600 -R '^Threads\.'
}

# A bounded run from the committed corpus; what it finds is left in build-sanitizers/findings to be
# added to tests/fuzz/corpus, which the suite replays.
stage_fuzz() {
    local dir
    dir=$(sanitizers_tree)
    build_tree "$dir" --target effervo_state_fuzzer
    mkdir -p "$dir/corpus" "$dir/findings"
    "$dir/tests/fuzz/effervo_state_fuzzer" -max_total_time="${EFFERVO_FUZZ_SECONDS:-60}" -max_len=16384 \
        -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -dict="$EFFERVO_ROOT/tests/fuzz/state.dict" \
        -artifact_prefix="$dir/findings/" "$dir/corpus" "$EFFERVO_ROOT/tests/fuzz/corpus" \
        || { echo "fuzz: a finding is in $dir/findings; add it to tests/fuzz/corpus and mend it"; return 1; }
}

stage_validators() {
    configure
    build --target Effervo_VST3 Effervo_LV2 Effervo_CLAP
    bash "$EFFERVO_ROOT/tests/hosting/validate.sh" "$EFFERVO_BUILD"
}

# The benchmark programs and the listening report, built so that they keep building; run them by
# hand (README: "Measuring it yourself").
stage_benchmarks() {
    configure
    build --target effervo_benchmarks effervo_listening_report effervo_window_floor
}

all_stages=(third-party suite asan tsan fuzz validators benchmarks)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(suite validators)
[ "${stages[*]}" = all ] && stages=("${all_stages[@]}")

for stage in "${stages[@]}"; do
    declare -F "stage_$stage" > /dev/null || { echo "unknown stage: $stage (all ${all_stages[*]})"; exit 2; }
done

install_packages
for stage in "${stages[@]}"; do
    started=$SECONDS
    echo "=== stage $stage"
    "stage_$stage"
    echo "=== stage $stage passed in $((SECONDS - started)) s"
done
