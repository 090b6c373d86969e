#!/usr/bin/env bash
# Installs what is missing, checks the format, builds with warnings as errors and runs every test
# without a display; then builds into build-sanitize/ and runs every test again under
# AddressSanitizer and UndefinedBehaviorSanitizer. Each test run ends with ctest's own summary.
# JOBS sets the parallel jobs (default: all CPUs).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

bash tools/setup.sh --packages-only || exit 1

failed=()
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
        cmake --build "$folder" -j"$jobs" &&
        QT_QPA_PLATFORM=offscreen ctest --test-dir "$folder" --output-on-failure -j"$jobs"
}

run_step "format" bash tools/check-format.sh
run_step "build and test (warnings as errors)" \
    build_and_test build -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTAVROLIN_SANITIZE=OFF
run_step "build and test (AddressSanitizer, UndefinedBehaviorSanitizer)" \
    build_and_test build-sanitize -DTAVROLIN_SANITIZE=ON

echo "==="
if ((${#failed[@]})); then
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "format, warnings-as-errors build, tests and sanitizer tests all passed"
