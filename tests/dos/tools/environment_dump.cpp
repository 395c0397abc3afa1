// ENVDUMP.COM: a stand-in for the command interpreter, named by COMSPEC in a test. It writes its
// environment block, the strings up to the empty one that ends them, to A:\CHILDENV.BIN, then
// runs A:\COMMAND.COM with its own command tail and ends with that child's exit status. A test
// reads the file to see what environment the last child got.
#include "platform/dos/real_mode_calls.h"
#include "tests/dos/tools/tool_support.h"

namespace {

const char RECORD[] = "A:\\CHILDENV.BIN";
const char REAL_INTERPRETER[] = "A:\\COMMAND.COM";
const uint16_t PSP_ENVIRONMENT = 0x2C;
const uint16_t LARGEST_ENVIRONMENT = 32768;  // what DOS allows
const uint16_t CHUNK = 512;

uint8_t block[CHUNK];

// The length of the environment's strings, the final empty one included, or 0 when they run
// past what DOS allows.
uint16_t environment_length(uint16_t segment)
{
    uint8_t previous = 1;
    for (uint16_t start = 0; start < LARGEST_ENVIRONMENT; start += CHUNK) {
        copy_from_far(block, segment, start, CHUNK);
        for (uint16_t index = 0; index < CHUNK; ++index) {
            if (block[index] == 0 && previous == 0)
                return static_cast<uint16_t>(start + index + 1);
            previous = block[index];
        }
    }
    return 0;
}

bool record_environment(uint16_t segment, uint16_t length)
{
    CpuRegisters registers = {};
    registers.ax = 0x3C00;
    registers.dx = near_offset(RECORD);
    if (call_dos(&registers) != 0)
        return false;
    const uint16_t handle = registers.ax;
    bool written = true;
    for (uint16_t start = 0; start < length && written; start += CHUNK) {
        const uint16_t count = length - start < CHUNK ? static_cast<uint16_t>(length - start) : CHUNK;
        copy_from_far(block, segment, start, count);
        registers = {};
        registers.ax = 0x4000;
        registers.bx = handle;
        registers.cx = count;
        registers.dx = near_offset(block);
        written = call_dos(&registers) == 0 && registers.ax == count;
    }
    registers = {};
    registers.ax = 0x3E00;
    registers.bx = handle;
    return call_dos(&registers) == 0 && written;
}

}  // namespace

extern "C" int16_t dos_main()
{
    const uint16_t segment = data_segment();
    uint16_t environment = 0;
    copy_from_far(&environment, segment, PSP_ENVIRONMENT, sizeof environment);
    const uint16_t length = environment_length(environment);
    if (length == 0 || !record_environment(environment, length))
        return 1;
    return run_with_our_tail(REAL_INTERPRETER);
}
