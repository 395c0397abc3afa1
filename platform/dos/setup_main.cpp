// SETUP.COM's start: the installer gets the path DOS ran it from as its first argument.
#include "installer/run_installer.h"
#include "platform/dos/environment.h"

extern "C" int16_t dos_main()
{
    static char program_path[128];
    read_program_path(program_path, sizeof program_path);
    char *arguments[] = {program_path, nullptr};
    return run_installer(1, arguments);
}
