#include "scanlines/scan_line_readback.h"

#include "scanlines/bios_data_area.h"
#include "scanlines/displayed_scan_lines.h"

ScanLineReading decode_display_flags(std::uint8_t flags)
{
    const std::uint8_t lines_bits = flags & 0x90u;
    if (lines_bits == 0x00) return {ReadingSource::display_flags, 350};
    if (lines_bits == 0x10) return {ReadingSource::display_flags, 400};
    if (lines_bits == 0x80) return {ReadingSource::display_flags, 200};
    return {ReadingSource::none, 0};
}

ScanLineReading read_scan_lines()
{
    const std::uint8_t flags = read_bios_data_byte(bios_data::display_flags);
    // Only a VGA BIOS keeps the byte, and some record a selection that their
    // mode set then ignores: what the adapter displays wins over it.
    const ScanLineReading displayed = read_displayed_scan_lines();
    if (displayed.source == ReadingSource::adapter) return displayed;
    return decode_display_flags(flags);
}
