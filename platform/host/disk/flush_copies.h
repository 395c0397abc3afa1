// The files copied into a directory reach the medium before the run goes on (DOS's close writes
// through; a host's file system keeps them in memory): one syncfs of the file system of each
// directory copied into (the installer copies into one), when the program next changes its drive
// or directory, as the completion screen's end does.
#ifndef FONTSETUP_HOST_FLUSH_COPIES_H
#define FONTSETUP_HOST_FLUSH_COPIES_H

#include <string>

// A copy has just been put in place in host_directory.
void note_copied_into(const std::string &host_directory);

// Writes the file system of every directory noted since the last flush to its medium; 0, or the errno of the
// first that failed.
int flush_copied_files();

// Forgets what was noted without flushing it. For tests and start-up.
void forget_copies_to_flush();

#endif
