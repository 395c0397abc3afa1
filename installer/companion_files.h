// The four files that lie beside the program: tested at start-up, copied after the fonts.
#ifndef FONTSETUP_INSTALLER_COMPANION_FILES_H
#define FONTSETUP_INSTALLER_COMPANION_FILES_H

#include <stdint.h>

struct CompanionFile {
    const char *name;           // tested and copied under this lower-case name
    const char *missing_line;   // row 23 of the failure ending when it is absent
    const char *copy_template;  // "%s" takes the target path
};

const int16_t COMPANION_FILE_COUNT = 4;
extern const CompanionFile companion_files[COMPANION_FILE_COUNT];

#endif
