#pragma once

// Which display adapter is active, and what its text modes display: asked of
// the video BIOS, and on a VGA read from the adapter itself.

#include "scanlines/scan_line_readback.h"

// What the active adapter displays in text modes, where it can be
// identified (source adapter); otherwise source none.
//   - Service 0x1A names the active display (AL comes back as 0x1A): a VGA
//     is read back (see read_vga_scan_lines), an MCGA displays 400 lines, an
//     MDA 350, a CGA 200, an EGA is asked as below; any other display is not
//     identified.
//   - Otherwise service 0x12/0x10 answers on an EGA (BL comes back as its
//     memory size, 0 to 3). While the EGA is the active display (bit 3 of
//     byte 0x87 clear), a monochrome display, mode 7, or an enhanced colour
//     display in its high-resolution mode (switch settings 0x3 or 0x9)
//     display 350 lines; any other colour display 200.
//   - Otherwise no EGA is active (none at all, or one beside an MDA or a
//     CGA that is): mode 7 is an MDA or a Hercules card, 350 lines; any
//     other mode a CGA, a PCjr or a Tandy, 200.
ScanLineReading read_displayed_scan_lines();
