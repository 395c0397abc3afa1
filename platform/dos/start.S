// Entry of every .COM program of this project: DOS jumps here with CS = DS = ES = SS = the PSP
// and SP near the top of the block it gave us. The C++ code is 32-bit-ABI code for a 16-bit
// segment (g++ -m16).
    .code16
    .section .text.entry, "ax"

// Ends the program with the refusal text between the labels name and name_end.
.macro REFUSE name
    movw $\name, %dx
    movw $\name\()_end - \name, %cx
    jmp refuse
.endm
    .globl _start
_start:
    // 8086 code until the processor and DOS are known to be fit.
    call check_processor
    call check_dos_version
    // Nothing may be written past the image until the block is known to hold it all.
    call check_program_memory
    cld

    // Move the stack down to just above the image first, so the memory given back below
    // holds no stack; the command interpreter run later needs that memory.
    movl $__stack_top, %esp
    movw $__program_paragraphs, %bx
    movb $0x4a, %ah
    int $0x21
    jc 3f

    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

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
3:  REFUSE memory_refusal

// The FLAGS test: an 8086 or 80186 keeps bits 12-15 set, a 286 in real mode keeps them clear;
// only a 386 or later lets bits 12-14 be set.
check_processor:
    pushf
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    pushw %cx
    popf
    testw $0x7000, %ax
    jz 1f
    ret
1:  REFUSE processor_refusal

// DOS 2 puts no program path after the environment, and our DOS calls need 3.0.
check_dos_version:
    movw $0x3000, %ax
    int $0x21
    cmpb $3, %al
    jb 1f
    ret
1:  REFUSE dos_refusal

// Returns when our memory block can hold the image, its data and its stack, on the stack DOS
// set up, and leaves the block as it is.
check_program_memory:
    // Asking for more than any block can have fails and tells the most this one can have.
    movw $0xffff, %bx
    movb $0x4a, %ah
    int $0x21
    jnc 1f
    cmpw $__program_paragraphs, %bx
    jb 2f
1:  ret
2:  REFUSE memory_refusal

// refuse_to_start(text, length): the C++ side's refusal; it does not return.
    .globl refuse_to_start
refuse_to_start:
    movw 4(%esp), %dx
    movw 8(%esp), %cx

// Writes the CX bytes at DX to standard error, which no redirection takes off the screen, and
// ends with exit status 2. Nothing has been painted or changed before. DOS 1 has neither handles
// nor exit statuses: there the text, which a "$" follows, goes through function 09h.
refuse:
    // Function 30h changes BX and CX too.
    pushw %cx
    movw $0x3000, %ax
    int $0x21
    popw %cx
    cmpb $2, %al
    jb 1f
    movw $2, %bx
    movb $0x40, %ah
    int $0x21
    movw $0x4c02, %ax
    int $0x21
1:  movb $0x09, %ah
    int $0x21
    int $0x20

// Each text is followed by the "$" that function 09h stops at; the length leaves it out.
processor_refusal:
    .ascii "SETUP needs a 386 or later\r\n"
processor_refusal_end:
    .ascii "$"
dos_refusal:
    .ascii "SETUP needs DOS 3.0 or later\r\n"
dos_refusal_end:
    .ascii "$"
memory_refusal:
    .ascii "Not enough memory to run SETUP\r\n"
memory_refusal_end:
    .ascii "$"

    .section .note.GNU-stack, "", @progbits
