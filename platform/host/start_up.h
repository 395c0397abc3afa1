// The host start-up's drive set-up: the drives of the command line, C: on the working directory,
// and the DOS path under which the installer finds its source directory.
#ifndef FONTSETUP_HOST_START_UP_H
#define FONTSETUP_HOST_START_UP_H

#include "platform/host/options.h"

#include <string>

// The installer keeps its own path in 80 bytes.
const size_t LONGEST_PROGRAM_PATH = 79;

// Maps the drives of options afresh, and C: onto the working directory unless they name it.
bool map_drives(const Options &options, std::string *error);
// The DOS path of SETUP.EXE in source_directory: through the mapped drive that holds the
// directory, or else through A: mounted on it. False with a message when neither works.
bool find_program_path(const std::string &source_directory, std::string *program_path, std::string *error);
// The running program's file, "" when the system does not say.
std::string path_of_program();
// The directory that holds the running program.
std::string directory_of_program();
// The source when none is given: the program's directory, or after an install that put the
// program elsewhere, the working directory when only it holds every companion file.
std::string default_source_directory();

#endif
