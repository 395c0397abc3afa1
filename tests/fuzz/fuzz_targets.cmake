# The libFuzzer targets, each fuzz_NAME.cpp here with its seeds in corpus/NAME/: read by the
# normal build, which runs them, and by the clang build under targets/, which makes them.
set(FUZZ_TARGETS key_decoder line_editor drive_path command_line)
