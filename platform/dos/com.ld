/* A DOS .COM image: one segment, loaded at offset 0x100, entered at its
   first byte. The bss follows the image and is not stored in the file; the
   start-up code zeroes it. */
OUTPUT_FORMAT(binary)
ENTRY(start)

/* The command tail field of the program segment prefix, which DOS puts in
   front of the image. */
psp_command_tail_field = 0x80;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    /* The version text (version_text.S): the file's last bytes, after all
       that runs or is read. */
    .version_text : { KEEP(*(.version_text)) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    __bss_size = ABSOLUTE(__bss_end - __bss_start);
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "a .COM program runs no static constructors")
ASSERT(__bss_end < 0xF000, "the program and its data leave too little room for the stack")
