#include "scanlines/scan_line_readback.h"

ScanLineReading decode_display_flags(std::uint8_t flags)
{
    const std::uint8_t lines_bits = flags & 0x90u;
    if (lines_bits == 0x00) return {true, 350};
    if (lines_bits == 0x10) return {true, 400};
    if (lines_bits == 0x80) return {true, 200};
    return {false, 0};
}

ScanLineReading read_scan_lines()
{
    return decode_display_flags(read_bios_data_byte(display_flags_offset));
}
