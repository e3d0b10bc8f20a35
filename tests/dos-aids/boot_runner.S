// A boot floppy that runs .COM programs without DOS, for testing them on
// emulated PCs whose video BIOS is real ROM code (QEMU with SeaBIOS, Bochs).
// 8086 code, but for the hostile mode, which needs an 80386.
//
// The floppy (made by tools/make-boot-floppy):
//   offset 0        this boot sector; the word at 0x1FC is the number of
//                   sectors after it to load
//   offset 0x200    the runner, the rest of this file
//   offset 0x1000   the list of programs to run, in order; each entry is
//                   word paragraph, word size, byte name length, name,
//                   byte tail length, tail; a paragraph of 0 ends the list
//   after it        the programs, each at a sector boundary
// The boot sector loads everything after itself to 0000:7E00 onward, so
// image offset X is at linear address 0x7C00 + X.
//
// For each program the runner clears segment 0x2000, builds a program
// segment prefix there (INT 20h at 0, the top of memory at 2, the command
// tail at 0x80), copies the program to 0x100 and jumps to it with
// CS = DS = ES = SS = 0x2000 and SP = 0xFFFE over a zero word, as DOS does.
// It serves INT 21h AH=02h, AH=40h (handles 1 and 2), AH=4Ch and INT 20h; any
// other DOS call is reported and ends the program. Output goes to COM1:
//   === run NAME TAIL
//   ...what the program wrote...
//   === status N
// and after the last program "=== end", then the runner ends the emulator:
// port 0xF4 (QEMU's isa-debug-exit) and "Shutdown" to port 0x8900 (Bochs).
//
// Hostile mode (a byte 1 at offset 0x1FB, tools/make-boot-floppy --hostile): INT 10h
// goes through tests/dos-aids/hostile_video_bios.S, which changes what a video
// BIOS may change, and each program starts with interrupts held and the upper
// half of ESP set, as DOS allows. A program that ends with interrupts enabled
// has turned them on itself, and one that called INT 10h with DS or ES not
// its stack segment, or with the direction flag set, did not put back what
// the BIOS changed: the runner says so in its output, before the status,
//   === interrupts enabled by the program
//   === INT 10h caller kept what the last call changed: N
// (N: 1 the direction flag, 2 DS or ES, 4 an upper half of EBX, ESI, EDI or
// EBP, added up; see tests/dos-aids/hostile_video_bios.S).

    .code16
    .text
    .globl boot
boot:
    cli
    xorw    %ax, %ax
    movw    %ax, %ds
    movw    %ax, %ss
    movw    $0x7C00, %sp
    sti
    cld
    movb    %dl, boot_drive
    movw    $1, %si                 // LBA of the next sector
    movw    $0x07E0, %bp            // segment it goes to
.Lload_next:
    cmpw    sector_count, %si
    ja      .Lloaded
    movw    $4, %di                 // tries
.Lload_try:
    // CHS of a 1.44 MB floppy: 18 sectors a track, 2 heads.
    movw    %si, %ax
    movb    $18, %cl
    divb    %cl                     // AL = track, AH = sector - 1
    movb    %ah, %cl
    incb    %cl                     // CL = sector
    movb    %al, %ch
    shrb    $1, %ch                 // CH = cylinder
    movb    %al, %dh
    andb    $1, %dh                 // DH = head
    movb    boot_drive, %dl
    movw    %bp, %es
    xorw    %bx, %bx
    movw    $0x0201, %ax
    int     $0x13
    jnc     .Lload_done
    xorb    %ah, %ah                // reset the drive, then again
    int     $0x13
    decw    %di
    jnz     .Lload_try
    movw    $boot_error, %si
.Lboot_error_char:
    lodsb
    testb   %al, %al
    jz      .Lhalt
    movb    $0x0E, %ah
    xorw    %bx, %bx
    int     $0x10
    jmp     .Lboot_error_char
.Lload_done:
    incw    %si
    addw    $0x20, %bp
    jmp     .Lload_next
.Lloaded:
    xorw    %ax, %ax
    movw    %ax, %es
    jmp     runner
.Lhalt:
    cli
    hlt
    jmp     .Lhalt

boot_error:
    .asciz  "boot floppy: read error"
boot_drive:
    .byte   0

    .org    0x1FB
hostile:
    .byte   0
sector_count:
    .word   0
    .word   0xAA55

// ---------------------------------------------------------------- runner
runner:
    call    serial_init
    // INT 20h and INT 21h come here.
    cli
    movw    $int20_handler, 0x20 * 4
    movw    %ds, 0x20 * 4 + 2
    movw    $int21_handler, 0x21 * 4
    movw    %ds, 0x21 * 4 + 2
    sti
    cmpb    $0, hostile
    je      .Lhooked
    // The hostile video BIOS in front of the real one.
    movw    0x10 * 4, %ax
    movw    %ax, hostile_real_vector
    movw    0x10 * 4 + 2, %ax
    movw    %ax, hostile_real_vector + 2
    call    hostile_video_bios_init
    cli
    movw    $hostile_video_bios, 0x10 * 4
    movw    %ds, 0x10 * 4 + 2
    sti
.Lhooked:
    movw    $0x8C00, current_entry  // image offset 0x1000

next_program:
    movw    current_entry, %bx
    cmpw    $0, (%bx)
    je      all_done
    movw    $text_run, %si
    call    print_text
    leaw    4(%bx), %si
    call    print_counted           // the name
    call    print_counted           // the tail, which starts with its space
    movw    $text_line_end, %si
    call    print_text

    // A cleared segment with the program segment prefix.
    movw    $program_segment, %ax
    movw    %ax, %es
    xorw    %di, %di
    xorw    %ax, %ax
    movw    $0x8000, %cx
    rep stosw
    movw    $0x20CD, %es:0          // INT 20h
    int     $0x12                   // kilobytes of base memory
    movb    $6, %cl
    shlw    %cl, %ax
    movw    %ax, %es:2              // top of memory, a segment
    leaw    4(%bx), %si
    lodsb                           // skip the name
    xorb    %ah, %ah
    addw    %ax, %si
    lodsb                           // the tail's length
    movb    %al, %es:0x80
    movb    %al, %cl
    xorb    %ch, %ch
    movw    $0x81, %di
    rep movsb
    movb    $0x0D, %es:(%di)
    movw    %si, next_entry

    // The program at 0x100.
    movw    2(%bx), %cx
    movw    (%bx), %ax
    movw    %ax, %ds
    xorw    %si, %si
    movw    $0x100, %di
    rep movsb

    // Into the program, with the runner's stack kept for its return.
    xorw    %ax, %ax
    movw    %ax, %ds
    movw    %sp, runner_sp
    cli
    movw    $program_segment, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ax, %ss
    movw    $0xFFFE, %sp
    cmpb    $0, %cs:hostile
    je      .Lstart_plain
    // Interrupts stay held; garbage in the upper half of ESP.
    movl    $0x5A5AFFFE, %esp
    jmp     .Lstart
.Lstart_plain:
    sti
.Lstart:
    xorw    %ax, %ax
    xorw    %bx, %bx
    xorw    %cx, %cx
    xorw    %dx, %dx
    xorw    %si, %si
    xorw    %di, %di
    xorw    %bp, %bp
    ljmp    $program_segment, $0x100

int20_handler:
    xorb    %al, %al
    jmp     program_ended

int21_handler:
    cmpb    $0x4C, %ah
    je      program_ended
    cmpb    $0x02, %ah
    je      .Lwrite_dl
    cmpb    $0x40, %ah
    jne     .Lunsupported
    cmpw    $1, %bx
    je      .Lwrite
    cmpw    $2, %bx
    jne     .Lunsupported
.Lwrite:
    pushw   %cx
    pushw   %si
    movw    %dx, %si
    jcxz    .Lwritten
.Lwrite_char:
    lodsb
    call    serial_putc
    loop    .Lwrite_char
.Lwritten:
    popw    %si
    popw    %cx
    movw    %cx, %ax
    pushw   %bp
    movw    %sp, %bp
    andw    $0xFFFE, 6(%bp)         // carry clear in the flags that IRET restores
    popw    %bp
    iret
// AH=02h: the character in DL to standard output; AL comes back as it.
.Lwrite_dl:
    movb    %dl, %al
    call    serial_putc
    iret
.Lunsupported:
    movb    %ah, %dl
    xorw    %ax, %ax
    movw    %ax, %ds
    movw    $text_unsupported, %si
    call    print_text
    movb    %dl, %al
    call    print_hex_byte
    movw    $text_unsupported_end, %si
    call    print_text
    movb    $255, %al

// AL: the exit status. The program's stack holds the flags of its INT call.
program_ended:
    cli
    movw    %sp, %bp
    movw    4(%bp), %bx
    xorw    %dx, %dx
    movw    %dx, %ds
    movw    %dx, %es
    movw    %dx, %ss
    movw    runner_sp, %sp
    sti
    cld
    movb    %al, %dl
    cmpb    $0, hostile
    je      .Lstatus
    testb   $0x02, %bh              // the interrupt flag
    jz      .Lcaller_faults
    movw    $text_interrupts_enabled, %si
    call    print_text
.Lcaller_faults:
    cmpb    $0, hostile_caller_faults
    je      .Lstatus
    movw    $text_caller_faults, %si
    call    print_text
    movb    hostile_caller_faults, %al
    call    print_decimal_byte
    movw    $text_line_end, %si
    call    print_text
    movb    $0, hostile_caller_faults
.Lstatus:
    movw    $text_status, %si
    call    print_text
    movb    %dl, %al
    call    print_decimal_byte
    movw    $text_line_end, %si
    call    print_text
    movw    next_entry, %ax
    movw    %ax, current_entry
    jmp     next_program

all_done:
    movw    $text_end, %si
    call    print_text
    movw    $0x3FD, %dx             // until COM1 has sent its last byte
.Lflush:
    inb     %dx, %al
    testb   $0x40, %al
    jz      .Lflush
    movw    $0xF4, %dx
    xorb    %al, %al
    outb    %al, %dx                // QEMU ends here
    movw    $0x8900, %dx
    movw    $text_shutdown, %si
.Lshutdown:
    lodsb
    testb   %al, %al
    jz      .Lhalt
    outb    %al, %dx
    jmp     .Lshutdown

// COM1 at 115200 baud, 8 data bits, no parity, one stop bit.
serial_init:
    movw    $0x3FB, %dx
    movb    $0x80, %al
    outb    %al, %dx
    movw    $0x3F8, %dx
    movb    $1, %al
    outb    %al, %dx
    incw    %dx
    xorb    %al, %al
    outb    %al, %dx
    movw    $0x3FB, %dx
    movb    $0x03, %al
    outb    %al, %dx
    ret

// AL: the byte to send. Keeps every register.
serial_putc:
    pushw   %dx
    pushw   %ax
    movw    $0x3FD, %dx
.Lwait_transmitter:
    inb     %dx, %al
    testb   $0x20, %al
    jz      .Lwait_transmitter
    popw    %ax
    movw    $0x3F8, %dx
    outb    %al, %dx
    popw    %dx
    ret

// DS:SI: a NUL-terminated text.
print_text:
    lodsb
    testb   %al, %al
    jz      .Lprinted
    call    serial_putc
    jmp     print_text
.Lprinted:
    ret

// DS:SI: a length byte and that many bytes; SI ends past them.
print_counted:
    pushw   %cx
    lodsb
    movb    %al, %cl
    xorb    %ch, %ch
    jcxz    .Lcounted
.Lcounted_char:
    lodsb
    call    serial_putc
    loop    .Lcounted_char
.Lcounted:
    popw    %cx
    ret

// AL: a byte, written as three decimal digits at most.
print_decimal_byte:
    xorb    %ah, %ah
    movb    $10, %cl
    xorw    %bx, %bx                // digits pushed
.Ldigit:
    divb    %cl
    pushw   %ax                     // AH: the digit
    incw    %bx
    xorb    %ah, %ah
    testb   %al, %al
    jnz     .Ldigit
.Lpop_digit:
    popw    %ax
    movb    %ah, %al
    addb    $'0', %al
    call    serial_putc
    decw    %bx
    jnz     .Lpop_digit
    ret

// AL: a byte, written as two hexadecimal digits.
print_hex_byte:
    pushw   %ax
    movb    $4, %cl
    shrb    %cl, %al
    call    .Lhex_digit
    popw    %ax
    andb    $0x0F, %al
.Lhex_digit:
    addb    $'0', %al
    cmpb    $'9', %al
    jbe     .Lhex_out
    addb    $'A' - '9' - 1, %al
.Lhex_out:
    jmp     serial_putc

text_run:
    .asciz  "=== run "
text_status:
    .asciz  "=== status "
text_interrupts_enabled:
    .asciz  "=== interrupts enabled by the program\r\n"
text_caller_faults:
    .asciz  "=== INT 10h caller kept what the last call changed: "
text_unsupported:
    .asciz  "\r\n=== unsupported DOS call AH="
text_unsupported_end:
    .asciz  "h\r\n"
text_end:
    .asciz  "=== end\r\n"
text_line_end:
    .asciz  "\r\n"
text_shutdown:
    .asciz  "Shutdown"

    .balign 2
current_entry:
    .word   0
next_entry:
    .word   0
runner_sp:
    .word   0

    .equ    program_segment, 0x2000

    .section .note.GNU-stack, "", @progbits
