/* A .COM image laid out from offset 100h of the one segment that CS, DS, ES and SS share.
   The link gives an ELF file, so unused sections can be dropped; objcopy then makes it flat. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0x2000;

SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.entry)) *(.text.startup*) *(.text*) }
    .rodata : { *(.rodata*) }
    .data : {
        __init_array_start = .;
        KEEP(*(.init_array*))
        __init_array_end = .;
        *(.data*)
    }
    /* Last, so the file ends before it; the start-up code zeroes it. */
    .bss : {
        __bss_start = .;
        *(.bss*)
        *(COMMON)
        __bss_end = .;
    }
    __stack_top = ALIGN(. + STACK_SIZE, 16);
    __program_paragraphs = __stack_top >> 4;
    ASSERT(__stack_top <= 0xFFF0, "the program and its stack must fit in one 64 KB segment")
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.got*) *(.rel*) }
}
