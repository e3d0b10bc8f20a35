// std::uint16_t video_bios_call(RegisterBlock& block)
//
// Raises software interrupt 0x10 with AX, BX, CX, DX, SI and DI loaded from
// the block, stores all six back into it, sets its carry word from the carry
// flag, and returns AX (a 16-bit result: in AX, the upper half of EAX
// undefined). Compiled code passes the block's address in EAX (the
// declaration in machine/operations.h says regparm(3)) and expects EBX, ESI,
// EDI and EBP kept whole, the direction flag clear, DS and ES as they were,
// and FS on the BIOS data area, where read_bios_data_byte reads. A video BIOS
// may change any of them: BP, SI, DI, DS or ES, the upper halves of the
// 32-bit registers (a 16-bit BIOS saves only 16 bits), FS (386 code in a VBE
// BIOS, a resident program hooking INT 10h), or leave the direction flag set.
// GS is not saved: no code of ours uses it.
//
// RegisterBlock: ax at 0, bx at 2, cx at 4, dx at 6, si at 8, di at 10,
// carry at 12, each 16 bits. The block is read through BX, with DS still
// ours, and written through BP, its address popped off the stack, that is
// through SS, which no BIOS changes: DS may be the BIOS's own when the
// results are stored. A .COM program's
// addresses fit in 16 bits, so 16-bit addressing reaches it, without a
// prefix on every instruction.

    .code16
    .text
    .globl  video_bios_call
video_bios_call:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    pushw   %fs
    pushw   %ax
    movw    %ax, %bx
    movw    (%bx), %ax
    movw    4(%bx), %cx
    movw    6(%bx), %dx
    movw    8(%bx), %si
    movw    10(%bx), %di
    movw    2(%bx), %bx
    int     $0x10
    popw    %bp
    // No instruction from here to the sbb changes the carry flag.
    movw    %ax, 0(%bp)
    movw    %bx, 2(%bp)
    movw    %cx, 4(%bp)
    movw    %dx, 6(%bp)
    movw    %si, 8(%bp)
    movw    %di, 10(%bp)
    // BX: 0 - carry, then carry itself.
    sbbw    %bx, %bx
    negw    %bx
    movw    %bx, 12(%bp)
    // AX stays as the service left it: the return value.
    popw    %fs
    popw    %es
    popw    %ds
    cld
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

    .section .note.GNU-stack, "", @progbits
