// SETUP.COM's start: the installer gets the path DOS ran it from as its first argument.
#include "installer/run_installer.h"
#include "platform/platform.h"
#include "platform/dos/break_watch.h"
#include "platform/dos/environment.h"
#include "platform/dos/real_mode_calls.h"
#include "platform/dos/screen_keeper.h"

// Writes length bytes of text to standard error and ends the program with exit status 2.
extern "C" [[noreturn]] void refuse_to_start(const char *text, uint16_t length);

namespace {

const uint16_t MONOCHROME_TEXT_MODE = 7;

// The BIOS's current video mode, without the bit that says the screen was kept at the last set.
uint16_t current_video_mode()
{
    CpuRegisters registers = {};
    registers.ax = 0x0F00;
    call_video_bios(&registers);
    return registers.ax & 0x7F;
}

// A monochrome adapter keeps its own mode: the colour text memory that the program paints then
// shows nowhere. Mode 7 is refused before any mode is set, which would clear the user's screen.
void check_colour_display()
{
    static const char REFUSAL[] = "SETUP needs a colour text display\r\n";
    if (current_video_mode() == MONOCHROME_TEXT_MODE)
        refuse_to_start(REFUSAL, sizeof REFUSAL - 1);
    set_text_mode(TEXT_MODE_COLOUR_80X25);
    if (current_video_mode() != TEXT_MODE_COLOUR_80X25)
        refuse_to_start(REFUSAL, sizeof REFUSAL - 1);
}

}  // namespace

extern "C" int16_t dos_main()
{
    check_colour_display();
    keep_screen_across_critical_errors();
    take_over_break();
    static char program_path[128];
    read_program_path(program_path, sizeof program_path);
    char *arguments[] = {program_path, nullptr};
    return run_installer(1, arguments);
}
