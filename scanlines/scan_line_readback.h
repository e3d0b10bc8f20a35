#pragma once

#include <cstdint>

#include "scanlines/scan_line_count.h"

// What the readback found: a count, or none when the BIOS data area holds a
// combination that names no count and the adapter cannot be read back. When
// the adapter can be read back, the count is what it displays: 200, 350 and
// 400 as the BIOS sets them, any other count where a program has tweaked it.
struct ScanLineReading {
    bool known;
    ScanLineCount count;  // meaningful only when known
    bool displayed;       // the count was read from the adapter itself
};

// Offset of the display flags byte in the BIOS data area (segment 0x0040).
constexpr std::uint16_t display_flags_offset = 0x0089;

// Platform operation: the byte at segment 0x0040 and the given offset.
std::uint8_t read_bios_data_byte(std::uint16_t offset);

// Decodes bits 7 and 4 of the display flags byte.
ScanLineReading decode_display_flags(std::uint8_t flags);

// Reads the display flags byte once and decodes it; then, where the adapter
// can tell, takes the count that it displays in place of the decode.
ScanLineReading read_scan_lines();
