// A file replaced by a copy loses its last name at the rename, but the kernel frees its blocks
// only at the last close of a descriptor on it: on ext4 that is most of a replacing copy's time.
// Holding a descriptor across the rename and handing it here leaves that work to a second thread
// while the next copy is made.
#ifndef FONTSETUP_HOST_REPLACED_FILES_H
#define FONTSETUP_HOST_REPLACED_FILES_H

// Takes fd over: closed by the release thread, or here at once where none can be had. The
// thread is woken once for several descriptors, so a few stay open until it is or until
// wait_for_released_files.
void release_in_background(int fd);

// Whether a descriptor handed over is still open, its file's space not yet free.
bool replaced_files_pending();

// Returns once every descriptor handed over is closed.
void wait_for_released_files();

#endif
