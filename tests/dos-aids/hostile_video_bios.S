// A hostile video BIOS, for tests: an INT 10h handler that passes each call
// to the real video BIOS and then, before it returns, changes everything that
// a video BIOS may change without saying so, as real ones and resident
// programs hooking INT 10h do:
//   - FS and GS point at a decoy segment, whose offsets 49h (the mode) and
//     89h (the display flags) hold plausible but wrong bytes: 07h (the
//     monochrome text mode) and 80h (200 lines), for code that keeps FS on
//     the BIOS data area;
//   - DS and ES point 16 bytes above the caller's stack segment: in a .COM
//     program, where all four are one, a data or string access through a DS
//     or ES that was not put back lands 16 bytes off, among the caller's own
//     data and return addresses, where it shows;
//   - BP, SI and DI hold garbage, except after the services that return
//     values in them or in ES (11h, the fonts; 4Fh, VBE), which keep ES too;
//   - the upper 16 bits of EAX, EBX, ECX, EDX, ESI, EDI and EBP hold garbage;
//     the lower halves of AX, BX, CX and DX are the BIOS's answer (ESP's
//     upper half stays: real-mode code that returns moves only SP);
//   - the direction flag is set; the carry flag is the BIOS's, the others
//     the caller's (the interrupt flag as the caller had it).
// And it watches its callers: a tiny-model program (a .COM program's
// compiled code) calls with DS and ES equal to SS and the direction flag
// clear, as its compiler's conventions keep them, and keeps EBX, ESI, EDI
// and EBP whole across a call; a call that comes otherwise sets a bit of
// hostile_caller_faults, for the installer to report (1: the direction flag
// set; 2: DS or ES not SS; 4: one of those four registers with the upper
// half that this handler left in it the last time). After the first call,
// only code that puts back what the BIOS changed passes that check.
//
// It can also play an EGA installed beside the active adapter (a CGA, an MDA
// or a Hercules card): it answers AH=12h BL=10h itself, as an EGA with 256K
// (BL=3) on a colour or a monochrome display (BH=0 or 1) at switch settings
// 9h, and leaves every other call to the real BIOS. Whoever installs it sets
// bit 3 of byte 0040:0087 (the EGA is not the active display); the handler
// sets it again after each mode set.
//
// 80386 code. Its data is addressed through CS, so the handler works in any
// segment: the boot runner (tests/dos-aids/boot_runner.S) and HOSTILE.COM
// (tests/dos-aids/hostile.S) link it. It is hostile only to the program under
// test, a tiny-model program, whose CS is its SS: a call from other code (the
// console driver of DOSBox-X's DOS calls INT 10h through the vector) or one
// made while a call is in progress (a video BIOS that calls INT 10h itself,
// as the LGPL VGA BIOS's mode set does) goes to the real BIOS alone, neither
// checked nor changed.
//
// The installer stores the real vector in hostile_real_vector and calls
// hostile_video_bios_init once (it computes the decoy segment; keeps every
// register but AX and flags), then points INT 10h at hostile_video_bios.

    .code16
    .text
    .globl  hostile_video_bios, hostile_video_bios_init
    .globl  hostile_real_vector, hostile_ega_display, hostile_caller_faults

hostile_video_bios_init:
    movw    $decoy_area, %ax
    shrw    $4, %ax
    pushw   %bx
    movw    %cs, %bx
    addw    %bx, %ax
    popw    %bx
    movw    %ax, %cs:decoy_segment
    ret

hostile_video_bios:
    cmpb    $0, %cs:busy
    jne     .Lreal_bios_alone
    // A tiny-model program's own call: CS, in the frame that INT pushed, is
    // its SS.
    pushw   %bp
    movw    %sp, %bp
    pushw   %ax
    movw    %ss, %ax
    cmpw    4(%bp), %ax
    popw    %ax
    popw    %bp
    je      .Loutermost
.Lreal_bios_alone:
    ljmp    *%cs:hostile_real_vector
.Loutermost:
    movb    $1, %cs:busy
    movb    %ah, %cs:service
    // The caller's direction flag, in the flags that INT pushed, then its
    // segments, then the upper halves of the registers it must keep.
    pushl   %eax
    pushw   %bp
    movw    %sp, %bp
    testb   $0x04, 11(%bp)
    jz      .Lcheck_segments
    orb     $1, %cs:hostile_caller_faults
.Lcheck_segments:
    movw    %ss, %ax
    movw    %ds, %bp
    cmpw    %ax, %bp
    jne     .Lsegments_fault
    movw    %es, %bp
    cmpw    %ax, %bp
    je      .Lsegments_checked
.Lsegments_fault:
    orb     $2, %cs:hostile_caller_faults
.Lsegments_checked:
    popw    %bp
    .irp    register, ebx, esi, edi, ebp
    movl    %\register, %eax
    shrl    $16, %eax
    cmpw    $garbage_upper_half, %ax
    jne     1f
    orb     $4, %cs:hostile_caller_faults
1:
    .endr
    popl    %eax
    movw    %ss, %cs:near_segment
    incw    %cs:near_segment
    cmpb    $0, %cs:hostile_ega_display
    je      .Lreal_bios
    cmpb    $0x12, %ah
    jne     .Lreal_bios
    cmpb    $0x10, %bl
    jne     .Lreal_bios
    // The EGA beside the active adapter: 256K, its display, switches 9h.
    movb    %cs:hostile_ega_display, %bh
    decb    %bh
    movb    $3, %bl
    movw    $0x0009, %cx
    clc
    jmp     .Lanswered
.Lreal_bios:
    pushfw
    lcall   *%cs:hostile_real_vector
.Lanswered:
    // MOV leaves the flags, and with them the answer's carry, as they are.
    movb    $0, %cs:busy
    // The caller's flags, as IRET takes them back: the answer's carry, and
    // the direction flag set.
    pushw   %bp
    movw    %sp, %bp
    pushw   %ax
    setc    %al
    andb    $0xFE, 6(%bp)
    orb     %al, 6(%bp)
    orb     $0x04, 7(%bp)
    popw    %ax
    popw    %bp

    // An EGA BIOS's mode set keeps byte 0x87 current: while the mode goes
    // to the adapter beside it, bit 3 stays set (DOSBox's CGA mode set
    // rewrites the byte).
    cmpb    $0, %cs:hostile_ega_display
    je      .Lchange_registers
    cmpb    $0x00, %cs:service
    jne     .Lchange_registers
    pushw   %es
    pushw   $0x0040
    popw    %es
    orb     $0x08, %es:0x87
    popw    %es
.Lchange_registers:
    cmpb    $0x11, %cs:service
    je      .Lsegments
    cmpb    $0x4F, %cs:service
    je      .Lsegments
    movw    $0x7A31, %bp
    movw    $0x7A32, %si
    movw    $0x7A33, %di
    movw    %cs:near_segment, %es
.Lsegments:
    movw    %cs:near_segment, %ds
    movw    %cs:decoy_segment, %fs
    movw    %cs:decoy_segment, %gs
    // The upper halves, each register's lower half kept.
    .irp    register, ax, bx, cx, dx, si, di, bp
    rorl    $16, %e\register
    movw    $garbage_upper_half, %\register
    rorl    $16, %e\register
    .endr
    iret

hostile_real_vector:
    .word   0, 0
// 0: no EGA beside; 1: an EGA on a colour display; 2: on a monochrome one.
hostile_ega_display:
    .byte   0
hostile_caller_faults:
    .byte   0
service:
    .byte   0
busy:
    .byte   0
decoy_segment:
    .word   0
near_segment:
    .word   0

// The decoy segment's first bytes: zero but for the mode and the flags.
    .balign 16
decoy_area:
    .fill   0x49, 1, 0
    .byte   0x07
    .fill   0x89 - 0x4A, 1, 0
    .byte   0x80
    .balign 16, 0

    .equ    garbage_upper_half, 0xA5C3

    .section .note.GNU-stack, "", @progbits
