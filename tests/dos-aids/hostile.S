// HOSTILE.COM, a test aid: runs VRES.COM as a child behind a hostile video
// BIOS (tests/dos-aids/hostile_video_bios.S), which changes after each INT 10h what
// a video BIOS may change, so that the tests can compare VRES's report and
// exit status with those it gives without the aid.
//
//   HOSTILE [/C | /M] [TAIL]
//
// TAIL, the rest of the command tail, goes to VRES.COM as its own, and
// VRES's exit status is HOSTILE's. With /C or /M the hostile BIOS also plays
// an EGA installed beside the active adapter, on a colour (/C) or a
// monochrome (/M) display: it answers INT 10h AH=12h BL=10h for that EGA, and
// bit 3 of byte 0040:0087 says that the EGA is not the active display.
// Before it ends, it puts INT 10h and byte 0x87 back as they were, and writes
//   HOSTILE: INT 10h caller kept what the last call changed: N
// where the hostile BIOS found that VRES did not put back what a call
// changed (N as tests/dos-aids/hostile_video_bios.S gives it).
//
// DOS gives a .COM program all free memory: the aid first shrinks its block
// to itself and its stack (INT 21h AH=4Ah), so that DOS has room for the
// child. EXEC (AH=4Bh) keeps no register but CS and IP on DOS 2: the stack
// comes back from CS.

    .code16
    .section .text.start, "ax"
    .globl  start
start:
    cld
    movw    $stack_top, %sp
    movw    $__bss_end + 15, %bx
    shrw    $4, %bx
    movb    $0x4A, %ah
    int     $0x21

    // Its own switch, then the rest of the tail for the child.
    movw    $0x81, %si
    movzbw  0x80, %cx
    cmpw    $3, %cx
    jb      .Lchild_tail
    cmpw    $0x2F20, (%si)          // " /"
    jne     .Lchild_tail
    movb    2(%si), %al
    orb     $0x20, %al              // lower case
    movb    $1, %dl
    cmpb    $'c', %al
    je      .Lega_beside
    movb    $2, %dl
    cmpb    $'m', %al
    jne     .Lchild_tail
.Lega_beside:
    movb    %dl, hostile_ega_display
    addw    $3, %si
    subw    $3, %cx
.Lchild_tail:
    movb    %cl, child_tail
    movw    $child_tail + 1, %di
    rep movsb
    movb    $0x0D, (%di)

    // The hostile BIOS in front of the real one.
    movw    $0x3510, %ax
    int     $0x21
    movw    %bx, hostile_real_vector
    movw    %es, hostile_real_vector + 2
    pushw   %ds
    popw    %es
    call    hostile_video_bios_init
    movw    $0x2510, %ax
    movw    $hostile_video_bios, %dx
    int     $0x21
    cmpb    $0, hostile_ega_display
    je      .Lrun
    pushw   $0x0040
    popw    %es
    movb    %es:0x87, %al
    movb    %al, saved_ega_control
    orb     $0x08, %es:0x87
    pushw   %ds
    popw    %es

.Lrun:
    movw    %cs, parameter_tail_segment
    movw    %cs, parameter_fcb1_segment
    movw    %cs, parameter_fcb2_segment
    movw    %sp, saved_sp
    movw    $parameter_block, %bx
    movw    $child_name, %dx
    movw    $0x4B00, %ax
    int     $0x21
    // MOV, CLI and STI leave the carry of EXEC as it is.
    movw    %cs, %ax
    cli
    movw    %ax, %ss
    movw    %cs:saved_sp, %sp
    sti
    movw    %ax, %ds
    movw    %ax, %es
    cld
    jc      .Lexec_failed
    movb    $0x4D, %ah              // AL: the child's exit status
    int     $0x21
    pushw   %ax
    jmp     .Lrestore
.Lexec_failed:
    movb    $0xFF, %al
    pushw   %ax
    movw    $text_exec_failed, %dx
    movb    $0x09, %ah
    int     $0x21

.Lrestore:
    cmpb    $0, hostile_ega_display
    je      .Lvector
    pushw   $0x0040
    popw    %es
    movb    saved_ega_control, %al
    movb    %al, %es:0x87
.Lvector:
    pushw   %ds
    movw    $0x2510, %ax
    lds     hostile_real_vector, %dx
    int     $0x21
    popw    %ds

    movb    hostile_caller_faults, %al
    testb   %al, %al
    jz      .Lexit
    addb    $'0', %al
    movb    %al, text_caller_faults_number
    movw    $text_caller_faults, %dx
    movb    $0x09, %ah
    int     $0x21
.Lexit:
    popw    %ax
    movb    $0x4C, %ah
    int     $0x21

    .section .rodata
child_name:
    .asciz  "VRES.COM"
text_exec_failed:
    .ascii  "\r\nHOSTILE: cannot run VRES.COM\r\n$"

    .data
text_caller_faults:
    .ascii  "\r\nHOSTILE: INT 10h caller kept what the last call changed: "
text_caller_faults_number:
    .ascii  "0\r\n$"
// EXEC's parameter block: the environment (0: a copy of ours), the command
// tail and the two file control blocks, far pointers.
    .balign 2
parameter_block:
    .word   0
    .word   child_tail
parameter_tail_segment:
    .word   0
    .word   0x5C
parameter_fcb1_segment:
    .word   0
    .word   0x6C
parameter_fcb2_segment:
    .word   0

    .bss
saved_sp:
    .skip   2
saved_ega_control:
    .skip   1
child_tail:
    .skip   128
    .balign 2
    .skip   512
stack_top:

    .section .note.GNU-stack, "", @progbits
