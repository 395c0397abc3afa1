// The routines declared in real_mode_calls.h. Callers use the 32-bit ABI of g++ -m16:
// arguments in 4-byte stack slots, calll/retl, EBX/ESI/EDI/EBP preserved, DF clear.
    .code16
    .text

// The registers the caller expects back; after the four pushes the first argument is at 20(%esp).
.macro SAVE_CALLER_REGISTERS
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
.endm

.macro RESTORE_CALLER_REGISTERS
    popl %ebp
    popl %edi
    popl %esi
    popl %ebx
.endm

// Loads the registers from the CpuRegisters at the first argument, raises the interrupt,
// stores them back and returns the carry flag.
.macro INTERRUPT_CALL name, number
    .globl \name
\name:
    SAVE_CALLER_REGISTERS
    movl 20(%esp), %ebp
    movw 0(%ebp), %ax
    movw 2(%ebp), %bx
    movw 4(%ebp), %cx
    movw 6(%ebp), %dx
    movw 8(%ebp), %si
    movw 10(%ebp), %di
    pushl %ebp
    int $\number
    popl %ebp
    movw %ax, 0(%ebp)
    movw %bx, 2(%ebp)
    movw %cx, 4(%ebp)
    movw %dx, 6(%ebp)
    movw %si, 8(%ebp)
    movw %di, 10(%ebp)
    sbbl %eax, %eax
    negl %eax
    cld
    RESTORE_CALLER_REGISTERS
    retl
.endm

INTERRUPT_CALL call_dos, 0x21
INTERRUPT_CALL call_video_bios, 0x10
INTERRUPT_CALL call_keyboard_bios, 0x16

// fill_far_words(segment, offset, value, count)
    .globl fill_far_words
fill_far_words:
    pushl %edi
    movw %es, %dx
    movw 8(%esp), %es
    movzwl 12(%esp), %edi
    movw 16(%esp), %ax
    movzwl 20(%esp), %ecx
    rep stosw
    movw %dx, %es
    popl %edi
    retl

// copy_between_segments(target_segment, target_offset, source_segment, source_offset, count)
    .globl copy_between_segments
copy_between_segments:
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movw 16(%esp), %es
    movzwl 20(%esp), %edi
    movw 24(%esp), %ds
    movzwl 28(%esp), %esi
    movzwl 32(%esp), %ecx
    rep movsb
    popw %es
    popw %ds
    popl %edi
    popl %esi
    retl

    .globl data_segment
data_segment:
    xorl %eax, %eax
    movw %ds, %ax
    retl

// execute_program(path, parameters). DOS may return with any register changed, SS:SP
// included, and DOSBox leaves the high halves of the 32-bit registers as the child had them,
// so everything is reloaded from CS, which is our one segment.
    .globl execute_program
execute_program:
    SAVE_CALLER_REGISTERS
    movl 20(%esp), %edx
    movl 24(%esp), %ebx
    movl %esp, %cs:saved_stack_pointer
    movw $0x4b00, %ax
    int $0x21
    // Nothing below changes the carry flag until jc.
    movw %cs, %bp
    movw %bp, %ss
    movl %cs:saved_stack_pointer, %esp
    movw %bp, %ds
    movw %bp, %es
    cld
    jc 1f
    xorl %eax, %eax
1:  movzwl %ax, %eax
    RESTORE_CALLER_REGISTERS
    retl

    .data
saved_stack_pointer:
    .long 0

    .section .note.GNU-stack, "", @progbits
