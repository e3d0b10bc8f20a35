// Entry of a DOS .COM program. DOS loads the image at offset 0x100 of one
// segment, with CS = DS = ES = SS = the program segment prefix, and jumps to
// its first byte. Nothing before the processor check may use a 32-bit
// instruction: on an 8086 or 80286 it would be taken for something else.

    .code16
    .section .text.start, "ax"
    .globl start
start:
    // 8086/8088/80186: flags bits 12-15 are always set.
    pushfw
    popw    %ax
    movw    %ax, %cx
    andw    $0x0FFF, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      .Lnot_386
    // 80286 in real mode: flags bits 12-15 are always clear.
    movw    %cx, %ax
    orw     $0x7000, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    pushw   %cx
    popfw
    testw   $0x7000, %ax
    jnz     processor_checked

.Lnot_386:
    movw    $0x4000, %ax
    movw    $1, %bx
    movw    $not_386_message_end - not_386_message, %cx
    movw    $not_386_message, %dx
    int     $0x21
    movw    $0x4C02, %ax
    int     $0x21

    // An 80386 or later from here on; the tests check that no instruction
    // before this label needs more than an 8086.
    .globl  processor_checked
processor_checked:
    // Compiled code addresses the stack through ESP, and DOS promises nothing
    // about its upper half. Every other register compiled code sets in full
    // before it uses it.
    cld
    andw    $0xFFFC, %sp
    movzwl  %sp, %esp
    // FS stays on the BIOS data area for read_bios_data_byte (video_bios_call
    // keeps it there).
    pushw   $0x0040
    popw    %fs
    // The bss, with 16-bit addressing: CX bytes from DI, AL zero.
    movw    $__bss_start, %di
    movw    $__bss_size, %cx
    xorb    %al, %al
    rep stosb

    // dos_entry's result is the exit status.
    calll   dos_entry
    movb    $0x4C, %ah
    int     $0x21

    .section .rodata
not_386_message:
    .ascii  "\r\nVRES requires an 80386 or later processor\r\n"
not_386_message_end:

    .section .note.GNU-stack, "", @progbits
