// A stand-in for DOS's critical-error handler, and a way to raise INT 24h, for PROBE.COM.
    .code16
    .text

// INT 24h: paints a prompt at the cursor through the video BIOS, as DOS's handler does, counts
// its calls and answers Fail (AL = 3).
    .globl prompting_critical_error_handler
prompting_critical_error_handler:
    pushw %ax
    pushw %bx
    pushw %si
    pushw %bp
    incw %cs:critical_error_prompts
    movw $prompt, %si
1:  movb %cs:(%si), %al
    testb %al, %al
    jz 2f
    movb $0x0E, %ah
    xorw %bx, %bx
    int $0x10
    incw %si
    jmp 1b
2:  popw %bp
    popw %si
    popw %bx
    popw %ax
    movb $3, %al
    iret

// raise_critical_error() -> the handler's answer: "not ready" on reading drive A.
    .globl raise_critical_error
raise_critical_error:
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    movw $0x0000, %ax
    movw $0x0002, %di
    int $0x24
    movzbl %al, %eax
    popl %ebp
    popl %edi
    popl %esi
    popl %ebx
    retl

    .data
prompt:
    .asciz "Not ready reading drive A\r\nAbort, Retry, Fail?"
    .globl critical_error_prompts
critical_error_prompts:
    .word 0

    .section .note.GNU-stack, "", @progbits
