// A stand-in for DOS asking for a diskette in the middle of a disk call, for PROBE.COM: in front
// of INT 21h, a call of function disk_prompt_function paints the prompt at the cursor through the
// video BIOS, as DOS does, and then goes on to DOS.
#include "platform/dos/interrupt_vector.inc"

    .code16
    .text

dos_with_disk_prompt:
    cmpb %cs:disk_prompt_function, %ah
    jne 2f
    pushw %ax
    pushw %bx
    pushw %si
    pushw %bp
    incw %cs:disk_prompts
    movw $prompt, %si
1:  movb %cs:(%si), %al
    testb %al, %al
    jz 3f
    movb $0x0E, %ah
    xorw %bx, %bx
    int $0x10
    incw %si
    jmp 1b
3:  popw %bp
    popw %si
    popw %bx
    popw %ax
2:  ljmpw *%cs:dos_vector

// prompt_at_disk_calls(): puts the stand-in in front of DOS's INT 21h.
    .globl prompt_at_disk_calls
prompt_at_disk_calls:
    PUT_IN_FRONT_OF_VECTOR 0x21, dos_with_disk_prompt, dos_vector
    retl

// no_prompt_at_disk_calls(): DOS's INT 21h again, which DOS would not put back at our end.
    .globl no_prompt_at_disk_calls
no_prompt_at_disk_calls:
    pushw %ds
    movw $0x2521, %ax
    movw %cs:dos_vector, %dx
    movw %cs:dos_vector + 2, %ds
    int $0x21
    popw %ds
    retl

    .data
prompt:
    .asciz "Insert diskette for drive B: and press any key when ready\r\n"
dos_vector:
    .word 0, 0
    .globl disk_prompt_function
disk_prompt_function:
    .byte 0
    .globl disk_prompts
disk_prompts:
    .word 0

    .section .note.GNU-stack, "", @progbits
