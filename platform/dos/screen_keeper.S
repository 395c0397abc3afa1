// The text screen kept across what DOS and the command interpreter print over it: a copy of the
// 4000 bytes of the colour text memory and of the cursor, put back afterwards. C++ callers use the
// 32-bit ABI of g++ -m16 (calll/retl); the interrupt handler is entered by DOS in 16-bit form.
#include "platform/dos/interrupt_vector.inc"

    .code16
    .text

// The answers of a critical-error handler in AL, and the bit of AH on entry that allows Fail.
    .set ABORT, 2
    .set FAIL, 3
    .set FAIL_ALLOWED, 0x08

// Every register and flag, so that the interrupted code and DOS see none of them changed.
.macro KEEP_ALL_REGISTERS
    pushf
    pusha
    pushw %ds
    pushw %es
    cld
.endm

.macro GIVE_BACK_ALL_REGISTERS
    popw %es
    popw %ds
    popa
    popf
.endm

// Copies the screen and the cursor into screen_copy.
save_screen:
    KEEP_ALL_REGISTERS
    movw $0xB800, %ax
    movw %ax, %ds
    xorw %si, %si
    pushw %cs
    popw %es
    movw $screen_copy, %di
    movw $2000, %cx
    rep movsw
    movb $0x03, %ah
    xorb %bh, %bh
    int $0x10
    movw %dx, %cs:screen_cursor
    GIVE_BACK_ALL_REGISTERS
    ret

// Puts screen_copy back on the screen and the cursor where it was.
restore_screen:
    KEEP_ALL_REGISTERS
    movw $0xB800, %ax
    movw %ax, %es
    xorw %di, %di
    pushw %cs
    popw %ds
    movw $screen_copy, %si
    movw $2000, %cx
    rep movsw
    movb $0x02, %ah
    xorb %bh, %bh
    movw %cs:screen_cursor, %dx
    int $0x10
    GIVE_BACK_ALL_REGISTERS
    ret

// INT 24h: DOS's own prompt and the user's answer, as before, and then the screen as it was.
// While a copy is already held (one of our disk calls), the holder gives the screen back at its
// end. Abort would end SETUP with its screen half painted, so where DOS allows Fail (bit 3 of AH)
// the answer becomes Fail and the call reports an error that the program's own ending follows.
// A child's errors are the child's to answer.
critical_error_handler:
    cmpb $0, %cs:child_running
    jne 3f
    movb %ah, %cs:error_flags
    cmpb $0, %cs:screen_held
    jne 1f
    movb $1, %cs:screen_held
    call save_screen
    pushf
    lcallw *%cs:previous_handler
    call restore_screen
    movb $0, %cs:screen_held
    jmp 2f
1:  pushf
    lcallw *%cs:previous_handler
2:  cmpb $ABORT, %al
    jne 4f
    testb $FAIL_ALLOWED, %cs:error_flags
    jz 4f
    movb $FAIL, %al
4:  iret
3:  ljmpw *%cs:previous_handler

// keep_screen_across_critical_errors(): puts the handler in front of the one in force. DOS puts
// the vector saved in our PSP back when the program ends, however it ends.
    .globl keep_screen_across_critical_errors
keep_screen_across_critical_errors:
    PUT_IN_FRONT_OF_VECTOR 0x24, critical_error_handler, previous_handler
    retl

// hold_text_screen(): saves the screen until give_back_text_screen() puts it back.
    .globl hold_text_screen
hold_text_screen:
    movb $1, %cs:screen_held
    call save_screen
    retl

    .globl give_back_text_screen
give_back_text_screen:
    call restore_screen
    movb $0, %cs:screen_held
    retl

    .data
previous_handler:
    .word 0, 0
screen_held:
    .byte 0
    .globl child_running
child_running:
    .byte 0
error_flags:
    .byte 0

    .bss
screen_cursor:
    .word 0
screen_copy:
    .space 4000

    .section .note.GNU-stack, "", @progbits
