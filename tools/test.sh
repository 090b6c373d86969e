#!/usr/bin/env bash
# Installs what is missing, checks the format, builds with warnings as errors and runs every test
# without a display; then builds into build-sanitize/ and runs every test again under
# AddressSanitizer and UndefinedBehaviorSanitizer. JOBS sets the parallel jobs (default: all CPUs).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

bash tools/setup.sh --packages-only || exit 1

failed=()
summary=()
run_step() {
    local name=$1
    shift
    echo "=== $name"
    "$@" || failed+=("$name")
}
build_and_test() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
        cmake --build "$folder" -j"$jobs" || return 1
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$folder" --output-on-failure -j"$jobs" |
        tee "$folder/ctest.log"
    local status=${PIPESTATUS[0]}
    # Qt 6.4's GStreamer back end can deadlock now and then while a source is set (seen about once
    # in eight sanitizer runs): when the media panel's test is the only one that failed, it runs
    # once more, and the rerun says so.
    local failed_tests
    failed_tests=$(sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) .*/\1/p' "$folder/ctest.log" | sort -u)
    if ((status != 0)) && [ "$failed_tests" = "tst_media_panel" ]; then
        echo "=== tst_media_panel failed (the GStreamer back end can hang): running it once more"
        QT_QPA_PLATFORM=offscreen ctest --test-dir "$folder" --output-on-failure \
            -R '^tst_media_panel$' | tee "$folder/ctest-rerun.log"
        status=${PIPESTATUS[0]}
        if ((status == 0)); then
            local total
            total=$(sed -nE 's/.*tests failed out of ([0-9]+).*/\1/p' "$folder/ctest.log" | tail -n 1)
            summary+=("$folder: 100% tests passed, 0 tests failed out of $total (tst_media_panel on its rerun)")
            return 0
        fi
    fi
    summary+=("$folder: $(grep -E 'tests passed|tests failed' "$folder/ctest.log" | tail -n 1)")
    return "$status"
}

run_step "format" bash tools/check-format.sh
run_step "build and test (warnings as errors)" \
    build_and_test build -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTAVROLIN_SANITIZE=OFF
run_step "build and test (AddressSanitizer, UndefinedBehaviorSanitizer)" \
    build_and_test build-sanitize -DTAVROLIN_SANITIZE=ON

echo "==="
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "format, warnings-as-errors build, tests and sanitizer tests all passed"
