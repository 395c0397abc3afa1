// The host program's command line:
// fontsetup [--drive L=DIR]... [--source DIR] [--screen-dump FILE] [--last-dir FILE]
//           [--shell bash|zsh|fish] [--help] [--version]
#ifndef FONTSETUP_HOST_OPTIONS_H
#define FONTSETUP_HOST_OPTIONS_H

#include <string>
#include <vector>

struct DriveOption {
    char letter;            // upper case
    std::string directory;  // as given; checked when it is mapped
};

struct Options {
    std::vector<DriveOption> drives;
    std::string source_directory;  // "" for the directory that holds the program
    std::string screen_dump_file;  // "" for none
    std::string last_dir_file;     // "" for none
    std::string shell;             // "" for a run, else the shell whose function to print
    bool show_help = false;
    bool show_version = false;
};

// Fills options from argument_vector[1..]; false with a message for the user when the command
// line cannot be used. --help, --version and --shell end the parsing: what follows is not read.
bool parse_options(int argument_count, char **argument_vector, Options *options, std::string *error);
std::string usage_text();

#endif
