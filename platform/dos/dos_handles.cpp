/*
 * Wraps DOS's handle calls to write, duplicate, redirect and close. Pointing a standard handle
 * elsewhere for a while takes them in order: duplicate it, redirect it, then redirect it from the
 * duplicate and close that duplicate.
 */
#include "platform/dos/dos_handles.h"

#include "platform/platform.h"
#include "platform/dos/real_mode_calls.h"

void write_to_handle(uint16_t handle, const char *text)
{
    CpuRegisters registers = {};
    registers.ax = 0x4000;
    registers.bx = handle;
    registers.cx = static_cast<uint16_t>(string_length(text));
    registers.dx = near_offset(text);
    call_dos(&registers);
}

int16_t duplicate_handle(uint16_t handle)
{
    CpuRegisters registers = {};
    registers.ax = 0x4500;
    registers.bx = handle;
    // AX holds a handle only when the carry is clear; after a failure it is an error number.
    return call_dos(&registers) == 0 ? static_cast<int16_t>(registers.ax) : -1;
}

void redirect_handle(int16_t source, uint16_t target)
{
    CpuRegisters registers = {};
    registers.ax = 0x4600;
    registers.bx = static_cast<uint16_t>(source);
    registers.cx = target;
    call_dos(&registers);
}

void close_handle(int16_t handle)
{
    CpuRegisters registers = {};
    registers.ax = 0x3E00;
    registers.bx = static_cast<uint16_t>(handle);
    call_dos(&registers);
}
