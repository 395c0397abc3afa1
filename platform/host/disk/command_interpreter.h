// The host's command interpreter: in-process, and it knows one command, the one the installer
// issues: COPY source destination, optionally followed by >NUL. It never starts another program.
#ifndef FONTSETUP_HOST_COMMAND_INTERPRETER_H
#define FONTSETUP_HOST_COMMAND_INTERPRETER_H

#include <stdint.h>
#include <string>

// Runs command_line; its messages go to output_fd unless the line ends in >NUL.
// COMMAND_DONE after a copy, COMMAND_FAILED for a refused line or a failed copy,
// COMMAND_INTERRUPTED when the user asked to stop while it copied (nothing of the file is left).
int16_t interpret_command_line(const char *command_line, int output_fd);

// Called with each line that run_command_line hands over, before it runs; null for none.
// Lets a test see exactly what the installer issues.
typedef void (*CommandLineWatcher)(const char *command_line);
void watch_command_lines(CommandLineWatcher watcher);

// Called with each line before it runs; when it answers true the line is not run and reports
// COMMAND_INTERRUPTED, as when the user stops DOS's interpreter with Ctrl-C. Null for none.
// Lets a test stop the copies where the host's own interpreter cannot be interrupted.
typedef bool (*CommandLineInterrupter)(const char *command_line);
void interrupt_command_lines(CommandLineInterrupter interrupter);

// The files this process's COPY commands have copied, for the report after a stopped run.
struct CopiesMade {
    int count = 0;
    std::string directory;  // the host directory of the last one
};
const CopiesMade &copies_made();
void forget_copies_made();

#endif
