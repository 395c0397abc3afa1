// Ctrl-C and Ctrl-Break, whichever program has the keyboard when they come: SETUP's own break
// handler notes them instead of letting DOS end the program, and while a child runs a watch on
// the keyboard interrupt notes a Ctrl-C that the child's interpreter may swallow or never look at.
#include "platform/dos/interrupt_vector.inc"

    .code16
    .text

// The BIOS data segment and its keyboard buffer: offsets of the tail, the buffer's start and end.
    .set BIOS_DATA, 0x40
    .set KEYS_TAIL, 0x1C
    .set KEYS_START, 0x80
    .set KEYS_END, 0x82
    .set CTRL_C, 3

// INT 23h: DOS met a Ctrl-C during one of our calls. Returning with IRET makes DOS go on, with
// interrupts enabled whatever the flags DOS called with: the keyboard must go on being heard.
break_handler:
    movb $1, %cs:break_seen
    pushw %bp
    movw %sp, %bp
    orw $0x0200, 6(%bp)
    popw %bp
    iret

// INT 09h while a child runs: the BIOS handles the key first, and a Ctrl-C it put into the
// buffer is noted. The port is not read here: on some keyboard controllers a read takes the byte.
keyboard_watch:
    pushw %ax
    pushw %bx
    pushw %ds
    movw $BIOS_DATA, %ax
    movw %ax, %ds
    movw KEYS_TAIL, %bx
    pushf
    lcallw *%cs:previous_keyboard_handler
    cmpw KEYS_TAIL, %bx
    je 2f
    // The key just stored sits before the new tail, at the buffer's end when the tail wrapped.
    movw KEYS_TAIL, %bx
    cmpw KEYS_START, %bx
    jne 1f
    movw KEYS_END, %bx
1:  cmpb $CTRL_C, -2(%bx)
    jne 2f
    movb $1, %cs:break_seen
2:  popw %ds
    popw %bx
    popw %ax
    iret

// take_over_break(): from now on a Ctrl-C that DOS finds is only noted. DOS puts the vector
// saved in our PSP back when the program ends. A break flag the BIOS kept from before is cleared.
    .globl take_over_break
take_over_break:
    movw $break_handler, %dx
    movw $0x2523, %ax
    int $0x21
    calll take_bios_break_flag
    retl

// INT 1Bh while a child runs: the BIOS saw Ctrl-Break; a DOS may clear the BIOS's own flag.
break_key_watch:
    movb $1, %cs:break_seen
    ljmpw *%cs:previous_break_key_handler

// watch_keyboard_for_break() until stop_watching_keyboard(): around a child's run only, since
// DOS does not put these vectors back when a program ends.
    .globl watch_keyboard_for_break
watch_keyboard_for_break:
    PUT_IN_FRONT_OF_VECTOR 0x09, keyboard_watch, previous_keyboard_handler
    PUT_IN_FRONT_OF_VECTOR 0x1B, break_key_watch, previous_break_key_handler
    retl

    .globl stop_watching_keyboard
stop_watching_keyboard:
    PUT_BACK_VECTOR 0x1B, previous_break_key_handler
    PUT_BACK_VECTOR 0x09, previous_keyboard_handler
    retl

// take_bios_break_flag(): 1 when the BIOS saw Ctrl-Break since it was last taken (bit 7 of the
// byte at 0040:0071, which the BIOS sets whoever runs), which is then cleared; 0 otherwise.
    .globl take_bios_break_flag
take_bios_break_flag:
    pushw %ds
    xorl %eax, %eax
    movw %ax, %ds
    cli
    movb 0x471, %al
    andb $0x7F, 0x471
    sti
    popw %ds
    shrb $7, %al
    retl

// peek_bios_key(): the key first in the BIOS buffer, scan code and character, left there; -1 when
// the buffer is empty.
    .globl peek_bios_key
peek_bios_key:
    movb $0x01, %ah
    int $0x16
    jz 1f
    movzwl %ax, %eax
    retl
1:  movl $-1, %eax
    retl

    .data
    .globl break_seen
break_seen:
    .byte 0
previous_keyboard_handler:
    .word 0, 0
previous_break_key_handler:
    .word 0, 0

    .section .note.GNU-stack, "", @progbits
