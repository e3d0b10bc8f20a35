#pragma once

#include <cstdint>

#include "scanlines/scan_line_count.h"

// What the readback found: one of the counts 200, 350 and 400, or none when
// the BIOS data area holds a combination that names no count.
struct ScanLineReading {
    bool known;
    ScanLineCount count;  // meaningful only when known
};

// Offset of the display flags byte in the BIOS data area (segment 0x0040).
constexpr std::uint16_t display_flags_offset = 0x0089;

// Platform operation: the byte at segment 0x0040 and the given offset.
std::uint8_t read_bios_data_byte(std::uint16_t offset);

// Decodes bits 7 and 4 of the display flags byte.
ScanLineReading decode_display_flags(std::uint8_t flags);

// Reads the display flags byte once and decodes it.
ScanLineReading read_scan_lines();
