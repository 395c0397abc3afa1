// Software interrupts and far memory, for C++ code that can only address its own segment.
#ifndef FONTSETUP_PLATFORM_DOS_REAL_MODE_CALLS_H
#define FONTSETUP_PLATFORM_DOS_REAL_MODE_CALLS_H

#include <stdint.h>

// The general registers handed to an interrupt and read back from it; DS and ES are ours.
struct CpuRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
};

// The parameter block of DOS function 4B00h.
struct ExecParameters {
    uint16_t environment_segment;  // 0: the child gets a copy of ours
    uint16_t tail_offset;
    uint16_t tail_segment;
    uint16_t first_fcb_offset;
    uint16_t first_fcb_segment;
    uint16_t second_fcb_offset;
    uint16_t second_fcb_segment;
} __attribute__((packed));

// Each returns 1 when the interrupt left the carry flag set, 0 otherwise.
extern "C" int16_t call_dos(CpuRegisters *registers);            // INT 21h
extern "C" int16_t call_video_bios(CpuRegisters *registers);     // INT 10h
extern "C" int16_t call_keyboard_bios(CpuRegisters *registers);  // INT 16h

extern "C" void fill_far_words(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count);
extern "C" void copy_between_segments(uint16_t target_segment, uint16_t target_offset,
                                      uint16_t source_segment, uint16_t source_offset, uint16_t count);
extern "C" uint16_t data_segment();

// Runs the program at path (DS:path, extension included) and waits for its end: 0, or the DOS
// error number when it could not be started. Every register the child may destroy is restored.
extern "C" int16_t execute_program(const char *path, const ExecParameters *parameters);

inline uint16_t near_offset(const void *pointer)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline void copy_from_far(void *target, uint16_t segment, uint16_t offset, uint16_t count)
{
    copy_between_segments(data_segment(), near_offset(target), segment, offset, count);
}

inline void copy_to_far(uint16_t segment, uint16_t offset, const void *source, uint16_t count)
{
    copy_between_segments(segment, offset, data_segment(), near_offset(source), count);
}

#endif
