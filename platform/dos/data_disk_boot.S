// The boot sector of the release floppy, which is a data disk: it says so,
// waits for a key, then hands the machine back to the BIOS to try the next
// boot device (INT 18h; INT 19h where a BIOS returns from that).
// 8086 code throughout.
//
// tools/release puts the jump (bytes 0-2) and everything from 0x3E on (the
// code, the text and the 55AAh signature) over the boot sector that mformat
// writes, so that mformat's BIOS parameter block at 3-0x3D stays as it is.
// The BIOS loads the sector to linear address 0x7C00.

    .code16
    .arch   i8086
    .text
    .globl  boot
boot:
    jmp     start
    nop

    .org    0x3E
start:
    cli
    xorw    %ax, %ax
    movw    %ax, %ds
    movw    %ax, %ss
    movw    $0x7C00, %sp
    sti
    cld
    movw    $message, %si
.Lnext_char:
    lodsb
    testb   %al, %al
    jz      .Lwait_key
    movb    $0x0E, %ah              // teletype output, page 0
    movw    $0x0007, %bx
    int     $0x10
    jmp     .Lnext_char
.Lwait_key:
    xorb    %ah, %ah
    int     $0x16
    int     $0x18
    int     $0x19
.Lhalt:
    hlt
    jmp     .Lhalt

message:
    .ascii  "\r\nThis is a VRES data disk, not a boot disk.\r\n"
    .ascii  "Boot DOS from another disk, then run A:VRES.\r\n"
    .asciz  "Press a key to try the next boot device.\r\n"

    .org    0x1FE
    .word   0xAA55

    .section .note.GNU-stack, "", @progbits
