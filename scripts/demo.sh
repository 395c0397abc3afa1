#!/usr/bin/env bash
# Builds the installer and starts it on the sample disk, installing into a fresh scratch directory.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target fontsetup >/dev/null
target=$(mktemp -d /tmp/fontsetup-target.XXXXXX)
echo "Drive C: is $target" >&2
status=0
build/fontsetup --source examples/disk --drive C="$target" || status=$?
# The installer ends every run with status 1, as the DOS program does; 2 is a set-up error.
[ "$status" -eq 1 ] || exit "$status"
echo "Files now under $target:" >&2
ls -R "$target" >&2
