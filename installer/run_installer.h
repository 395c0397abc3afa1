#ifndef FONTSETUP_INSTALLER_RUN_INSTALLER_H
#define FONTSETUP_INSTALLER_RUN_INSTALLER_H

#include <stdint.h>

// One whole run; argument_vector[0] is the program's own DOS path. Returns 1 at every ending.
int16_t run_installer(int16_t argument_count, char **argument_vector);

#endif
