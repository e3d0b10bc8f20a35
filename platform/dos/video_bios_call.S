// std::uint16_t video_bios_call(RegisterBlock& block)
//
// Raises software interrupt 0x10 with AX, BX, CX, DX, SI and DI loaded from
// the block, stores all six back into it, sets its carry word from the carry
// flag, and returns AX. Compiled code passes the block's address in EAX (the
// DOS build uses -mregparm=3) and expects EBX, ESI, EDI and EBP kept, the
// direction flag clear, and DS and ES as they were; some video BIOSes change
// BP, DS or ES, or leave the direction flag set.
//
// RegisterBlock: ax at 0, bx at 2, cx at 4, dx at 6, si at 8, di at 10,
// carry at 12, each 16 bits. The block is reached through EBP, that is
// through SS, which no BIOS changes: DS may still be the BIOS's own when the
// results are stored.

    .code16
    .text
    // The C++ name of video_bios_call(RegisterBlock&).
    .globl  _Z15video_bios_callR13RegisterBlock
_Z15video_bios_callR13RegisterBlock:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    pushl   %eax
    movl    %eax, %ebp
    movw    0(%ebp), %ax
    movw    2(%ebp), %bx
    movw    4(%ebp), %cx
    movw    6(%ebp), %dx
    movw    8(%ebp), %si
    movw    10(%ebp), %di
    int     $0x10
    movl    %esp, %ebp
    movl    (%ebp), %ebp
    // No instruction from here to the adc changes the carry flag.
    movw    %ax, 0(%ebp)
    movw    %bx, 2(%ebp)
    movw    %cx, 4(%ebp)
    movw    %dx, 6(%ebp)
    movw    %si, 8(%ebp)
    movw    %di, 10(%ebp)
    movw    $0, 12(%ebp)
    adcw    $0, 12(%ebp)
    movzwl  %ax, %eax
    popl    %ecx
    popw    %es
    popw    %ds
    cld
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

    .section .note.GNU-stack, "", @progbits
