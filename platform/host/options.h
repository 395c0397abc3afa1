// The host program's command line:
// fontsetup [--drive L=DIR]... [--source DIR] [--screen-dump FILE] [--last-dir FILE] [--help] [--version]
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
    bool show_help = false;
    bool show_version = false;
};

// Fills options from argument_vector[1..]; false with a message for the user when the command
// line cannot be used. --help and --version end the parsing: what follows them is not read.
bool parse_options(int argument_count, char **argument_vector, Options *options, std::string *error);
std::string usage_text();

#endif
