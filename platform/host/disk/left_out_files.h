// Host files that a directory search passed over although the pattern took them: names DOS
// cannot hold, and names that another host name of another case stands for. Kept for the note
// that the program writes on standard error when the run is over.
#ifndef FONTSETUP_HOST_LEFT_OUT_FILES_H
#define FONTSETUP_HOST_LEFT_OUT_FILES_H

#include <string>
#include <vector>

// host_path once, however often it is passed over; reason says why, in a few words.
void note_left_out_file(const std::string &host_path, const std::string &reason);
// One line per file in the order they were first passed over: "PATH: REASON".
std::vector<std::string> left_out_file_lines();
void forget_left_out_files();

#endif
