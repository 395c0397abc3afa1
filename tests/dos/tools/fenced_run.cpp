// FENCED.COM: runs a program in a hole of memory with a block of its own right after the hole, as
// a resident program loaded later leaves one, and checks afterwards that the block and DOS's
// memory control block in front of it are as they were.
//   FENCED KB PROGRAM RESULT   the hole is KB kilobytes; RESULT then reads "intact",
//                              "overwritten" or "not run"; the exit status is the program's.
#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"
#include "tests/dos/tools/tool_support.h"

namespace {

const uint16_t PARAGRAPHS_PER_KB = 64;
const uint16_t MARK = 0x5AA5;
const uint16_t MARKED_PARAGRAPHS = 0x800;  // 32 KB: more than any stack of a .COM reaches past
const uint16_t CHUNK = 512;
const uint16_t CONTROL_BLOCK_SIZE = 16;
const uint16_t PSP_FIRST_FCB = 0x5C;
const uint16_t PSP_SECOND_FCB = 0x6C;
const char EMPTY_TAIL[] = "\0\r";

uint16_t parse_number(const char *text)
{
    uint16_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        number = static_cast<uint16_t>(number * 10 + (*text - '0'));
    return number;
}

// A block of paragraphs, or of all that is left when paragraphs is 0; its segment or 0.
uint16_t allocate(uint16_t paragraphs)
{
    CpuRegisters registers = {};
    registers.ax = 0x4800;
    registers.bx = paragraphs != 0 ? paragraphs : 0xFFFF;
    if (call_dos(&registers) == 0)
        return registers.ax;
    if (paragraphs != 0 || registers.bx == 0)
        return 0;
    return allocate(registers.bx);
}

// DOS function 49h takes the block in ES, which CpuRegisters does not carry.
void release(uint16_t segment)
{
    asm volatile("pushw %%es\n\tmovw %0, %%es\n\tmovb $0x49, %%ah\n\tint $0x21\n\tpopw %%es"
                 : : "r"(segment) : "ax", "memory", "cc");
}

bool marks_intact(uint16_t segment)
{
    uint16_t words[CHUNK / 2];
    for (uint16_t chunk = 0; chunk < MARKED_PARAGRAPHS / (CHUNK / 16); ++chunk) {
        copy_from_far(words, static_cast<uint16_t>(segment + chunk * (CHUNK / 16)), 0, CHUNK);
        for (uint16_t word : words) {
            if (word != MARK)
                return false;
        }
    }
    return true;
}

bool same_bytes(const uint8_t *one, const uint8_t *other, uint16_t count)
{
    for (uint16_t index = 0; index < count; ++index) {
        if (one[index] != other[index])
            return false;
    }
    return true;
}

}  // namespace

extern "C" int16_t dos_main()
{
    char tail[TAIL_SIZE];
    char kb[TAIL_SIZE];
    char program[TAIL_SIZE];
    char result[TAIL_SIZE];
    read_command_tail(tail);
    take_word(take_word(take_word(tail, kb), program), result);

    const uint16_t hole = allocate(static_cast<uint16_t>(parse_number(kb) * PARAGRAPHS_PER_KB));
    const uint16_t fence = allocate(0);
    if (hole == 0 || fence == 0) {
        write_text(result, "not run\r\n");
        return 1;
    }
    for (uint16_t part = 0; part < MARKED_PARAGRAPHS / 0x100; ++part)
        fill_far_words(static_cast<uint16_t>(fence + part * 0x100), 0, MARK, 0x800);
    uint8_t control_block[CONTROL_BLOCK_SIZE];
    copy_from_far(control_block, static_cast<uint16_t>(fence - 1), 0, CONTROL_BLOCK_SIZE);
    release(hole);

    const uint16_t segment = data_segment();
    ExecParameters parameters = {0, near_offset(EMPTY_TAIL), segment, PSP_FIRST_FCB, segment,
                                 PSP_SECOND_FCB, segment};
    if (execute_program(program, &parameters) != 0) {
        write_text(result, "not run\r\n");
        return 1;
    }
    const uint8_t status = child_exit_status();
    uint8_t control_block_after[CONTROL_BLOCK_SIZE];
    copy_from_far(control_block_after, static_cast<uint16_t>(fence - 1), 0, CONTROL_BLOCK_SIZE);
    const bool intact = same_bytes(control_block, control_block_after, CONTROL_BLOCK_SIZE) &&
                        marks_intact(fence);
    write_text(result, intact ? "intact\r\n" : "overwritten\r\n");
    release(fence);
    return status;
}
