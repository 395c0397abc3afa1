#!/usr/bin/env bash
# Builds everything and runs every test suite: the one command the README and CI use.
# The first build runs every suite (the fuzzers among them); the second runs the host suites again
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFONTSETUP_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs"
ctest --test-dir build/sanitize --output-on-failure -j"$jobs" --timeout 300
