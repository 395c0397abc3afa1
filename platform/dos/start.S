// Entry of every .COM program of this project: DOS jumps here with CS = DS = ES = SS = the PSP
// and SP near FFFEh. The C++ code is 32-bit-ABI code for a 16-bit segment (g++ -m16).
    .code16
    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    // Move the stack down to just above the image first, so the memory given back below
    // holds no stack; the command interpreter run later needs that memory.
    movl $__stack_top, %esp
    movw $__program_paragraphs, %bx
    movb $0x4a, %ah
    int $0x21

    movl $__init_array_start, %esi
1:  cmpl $__init_array_end, %esi
    jae 2f
    pushl %esi
    calll *(%esi)
    popl %esi
    addl $4, %esi
    jmp 1b
2:
    calll dos_main
    movb $0x4c, %ah
    int $0x21

    .section .note.GNU-stack, "", @progbits
