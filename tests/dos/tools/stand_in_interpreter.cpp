// STANDIN.COM: a stand-in for the command interpreter, named by COMSPEC in a test. It writes a
// line to standard error, as COPY does with its errors, and records in T:\LEAKED.TXT when that
// line reached the text screen; it paints a critical-error prompt through the video BIOS, as
// DOS does; then it runs Z:\COMMAND.COM with its own command tail and ends with that child's
// exit status.
#include "platform/platform.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/real_mode_calls.h"
#include "tests/dos/tools/tool_support.h"

namespace {

const char NOISE[] = "STANDIN WROTE THIS TO STANDARD ERROR\r\n";
const int16_t NOISE_MARK_LENGTH = 14;  // "STANDIN WROTE " is enough to know it on the screen
const char PROMPT[] = "Not ready reading drive A\r\nAbort, Retry, Fail?";
const char LEAK_RECORD[] = "T:\\LEAKED.TXT";
const char REAL_INTERPRETER[] = "Z:\\COMMAND.COM";
const uint16_t VIDEO_SEGMENT = 0xB800;
const uint16_t SCREEN_BYTES = 4000;

uint8_t screen[SCREEN_BYTES];

bool screen_shows_noise()
{
    copy_from_far(screen, VIDEO_SEGMENT, 0, SCREEN_BYTES);
    for (uint16_t cell = 0; cell + NOISE_MARK_LENGTH <= SCREEN_BYTES / 2; ++cell) {
        int16_t matched = 0;
        while (matched < NOISE_MARK_LENGTH && screen[(cell + matched) * 2] == NOISE[matched])
            ++matched;
        if (matched == NOISE_MARK_LENGTH)
            return true;
    }
    return false;
}

void paint_through_bios(const char *text)
{
    for (; *text != '\0'; ++text) {
        CpuRegisters registers = {};
        registers.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*text));
        call_video_bios(&registers);
    }
}

}  // namespace

extern "C" int16_t dos_main()
{
    write_to_handle(STANDARD_ERROR, NOISE);
    if (screen_shows_noise())
        write_text(LEAK_RECORD, NOISE);
    paint_through_bios(PROMPT);
    return run_with_our_tail(REAL_INTERPRETER);
}
