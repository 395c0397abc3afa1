/*
 * Fetches a tool's arguments from the PSP at the start of its data segment, writes results as
 * whole files, and runs child programs through DOS calls. A child's exit status must be fetched
 * after it ends and before another runs.
 */
#include "tests/dos/tools/tool_support.h"

#include "platform/dos/real_mode_calls.h"
#include "platform/platform.h"

namespace {

const uint16_t PSP_TAIL = 0x80;
const uint16_t PSP_FIRST_FCB = 0x5C;
const uint16_t PSP_SECOND_FCB = 0x6C;

}  // namespace

void read_command_tail(char tail[TAIL_SIZE])
{
    char counted[TAIL_SIZE];
    copy_from_far(counted, data_segment(), PSP_TAIL, sizeof counted);
    int16_t length = static_cast<uint8_t>(counted[0]);
    // A count byte of 200 is cut to 126, which keeps the reads inside counted and leaves room for
    // the NUL.
    if (length > TAIL_SIZE - 2)
        length = TAIL_SIZE - 2;
    for (int16_t index = 0; index < length; ++index)
        tail[index] = counted[1 + index];
    tail[length] = '\0';
}

// At the end of text, word becomes empty and the NUL's address is returned, so calls can be
// nested.
const char *take_word(const char *text, char *word)
{
    while (*text == ' ')
        ++text;
    while (*text != '\0' && *text != ' ')
        *word++ = *text++;
    *word = '\0';
    return text;
}

bool write_file(const char *name, const void *data, uint16_t count)
{
    CpuRegisters registers = {};
    registers.ax = 0x3C00;
    registers.dx = near_offset(name);
    if (call_dos(&registers) != 0)
        return false;
    uint16_t handle = registers.ax;
    registers = {};
    registers.ax = 0x4000;
    registers.bx = handle;
    registers.cx = count;
    registers.dx = near_offset(data);
    // On a full disk DOS reports success with a short count in AX.
    bool written = call_dos(&registers) == 0 && registers.ax == count;
    registers = {};
    registers.ax = 0x3E00;
    registers.bx = handle;
    // The close comes first so that a failed write still frees the handle.
    return call_dos(&registers) == 0 && written;
}

bool write_text(const char *name, const char *text)
{
    return write_file(name, text, static_cast<uint16_t>(string_length(text)));
}

uint8_t child_exit_status()
{
    CpuRegisters registers = {};
    registers.ax = 0x4D00;
    call_dos(&registers);
    // AH, which tells how the child ended, is dropped.
    return static_cast<uint8_t>(registers.ax);
}

int16_t run_with_our_tail(const char *program)
{
    const uint16_t segment = data_segment();
    // Environment segment 0 makes the child inherit ours.
    ExecParameters parameters = {0, PSP_TAIL, segment, PSP_FIRST_FCB, segment, PSP_SECOND_FCB, segment};
    if (execute_program(program, &parameters) != 0)
        return 1;
    return child_exit_status();
}

void read_cursor(uint8_t *row, uint8_t *column)
{
    // The zeroed BH selects page 0.
    CpuRegisters registers = {};
    registers.ax = 0x0300;
    call_video_bios(&registers);
    *row = static_cast<uint8_t>(registers.dx >> 8);
    *column = static_cast<uint8_t>(registers.dx);
}
