#!/usr/bin/env bash
# Rewrites every golden screen from the build in build/: the endings from the host build's screen
# dumps, the two questions from a tmux pane. Then shows what changed; read it before committing.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build -j"$(nproc)" >/dev/null
FONTSETUP_UPDATE_GOLDEN=1 build/tests/fontsetup_tests --gtest_filter='*EndToEnd*' >/dev/null
FONTSETUP_UPDATE_GOLDEN=1 ctest --test-dir build --output-on-failure \
  -R 'terminal_(bad_drive_then_retry|existing_directory_question)' >/dev/null
git --no-pager diff --stat -- tests/golden
