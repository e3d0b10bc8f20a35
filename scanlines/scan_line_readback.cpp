#include "scanlines/scan_line_readback.h"

#include "scanlines/displayed_scan_lines.h"

ScanLineReading decode_display_flags(std::uint8_t flags)
{
    const std::uint8_t lines_bits = flags & 0x90u;
    if (lines_bits == 0x00) return {true, 350, false};
    if (lines_bits == 0x10) return {true, 400, false};
    if (lines_bits == 0x80) return {true, 200, false};
    return {false, 0, false};
}

ScanLineReading read_scan_lines()
{
    const ScanLineReading decoded = decode_display_flags(read_bios_data_byte(display_flags_offset));
    // Some BIOSes record a selection that their mode set then ignores: what
    // the adapter displays wins over what the byte claims.
    const DisplayedScanLines displayed = read_displayed_scan_lines();
    if (displayed.checked) return {true, displayed.count, true};
    return decoded;
}
