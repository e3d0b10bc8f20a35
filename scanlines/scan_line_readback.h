#pragma once

#include <cstdint>

#include "machine/operations.h"
#include "scanlines/scan_line_count.h"

// Where a reading of the scan lines came from.
enum class ReadingSource : std::uint8_t {
    none,           // no count: the display flags byte names none
    display_flags,  // the display flags byte that the BIOS keeps
    adapter,        // what the adapter displays
};

// What the readback found. Read from the adapter, the count is what it
// displays: 200, 350 and 400 as the BIOS sets them, any other count where a
// program has tweaked a VGA's CRT controller.
struct ScanLineReading {
    ReadingSource source;
    ScanLineCount count;  // meaningful unless source is none
};

// Decodes bits 7 and 4 of the display flags byte.
ScanLineReading decode_display_flags(std::uint8_t flags);

// Reads the display flags byte once; then takes what the adapter displays
// where the adapter can be identified, and the byte's decode where it cannot.
ScanLineReading read_scan_lines();
