/*
 * Fixes the order in which the companions are tested, sized and copied, and pairs each with its
 * error line and copy command.
 */
#include "installer/companion_files.h"

const CompanionFile companion_files[COMPANION_FILE_COUNT] = {
    {"fnx.exe", "ERROR! File FNX.EXE not found!", "copy fnx.exe %s\\fnx.exe >NUL"},
    {"presets.pjl", "ERROR! File PRESETS.PJL not found!", "copy presets.pjl %s\\presets.pjl >NUL"},
    {"manual.exe", "ERROR! File MANUAL.EXE not found!", "copy manual.exe %s\\manual.exe >NUL"},
    {"manual.txt", "ERROR! File MANUAL.TXT not found!", "copy manual.txt %s\\manual.txt >NUL"},
};
