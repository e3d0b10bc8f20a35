// PROBE.COM, a test aid: reads the CRT controller of a colour VGA and prints
// the number of scan lines that the adapter really displays, with the two
// registers it is computed from, so that tests can tell a BIOS data area that
// says 400 from an adapter that shows 400. It adds the video mode and column
// count that the BIOS data area holds, which show whether a mode set kept the
// mode, and the display flags byte; then what the video BIOS says of the
// adapter (service 0x1A's AL and BL, service 0x12/0x10's BH, BL and CL) and
// the Miscellaneous Output register. Output, one line:
//   lines 400 vertical-display-end 399 maximum-scan-line 0x4F mode 3 columns 80 flags 0x11
//   display-combination 0x1A 0x08 ega-information 0x00 0x03 0x09 miscellaneous-output 0x67

#include <cstdint>

#include "app/decimal_format.h"
#include "app/standard_output.h"
#include "platform/operations.h"
#include "scanlines/scan_line_readback.h"

namespace {

constexpr std::uint16_t crtc_index_port = 0x3D4;
constexpr std::uint16_t crtc_data_port = 0x3D5;
constexpr std::uint8_t overflow_register = 0x07;
constexpr std::uint8_t maximum_scan_line_register = 0x09;
constexpr std::uint8_t vertical_display_end_register = 0x12;
// Offsets in the BIOS data area.
constexpr std::uint16_t current_video_mode = 0x49;
constexpr std::uint16_t column_count = 0x4A;

// Deliberately its own reading, not VRES's: what the probe measures must not
// share a fault with what it checks.
std::uint8_t read_crtc(std::uint8_t index)
{
    write_port_byte(crtc_index_port, index);
    return read_port_byte(crtc_data_port);
}

void write_number(std::uint16_t value)
{
    char digits[decimal_text_capacity];
    write_text(format_decimal(value, digits));
}

void write_hex_byte(std::uint8_t value)
{
    const char* hex_digits = "0123456789ABCDEF";
    const char text[4] = {'0', 'x', hex_digits[value >> 4], hex_digits[value & 0x0F]};
    write_standard_output(text, sizeof text);
}

void write_hex_bytes(std::uint8_t first, std::uint8_t second)
{
    write_hex_byte(first);
    write_text(" ");
    write_hex_byte(second);
}

RegisterBlock video_bios(std::uint16_t ax, std::uint16_t bx)
{
    RegisterBlock block{};
    block.ax = ax;
    block.bx = bx;
    video_bios_call(block);
    return block;
}

}  // namespace

extern "C" int dos_entry()
{
    const std::uint8_t overflow = read_crtc(overflow_register);
    const std::uint8_t maximum_scan_line = read_crtc(maximum_scan_line_register);
    // Bits 8 and 9 of the vertical display end sit in bits 1 and 6 of the overflow register.
    const auto vertical_display_end =
        static_cast<std::uint16_t>(read_crtc(vertical_display_end_register) |
                                   ((overflow & 0x02) << 7) | ((overflow & 0x40) << 3));
    const bool double_scanning = (maximum_scan_line & 0x80) != 0;
    const auto lines =
        static_cast<std::uint16_t>((vertical_display_end + 1) >> (double_scanning ? 1 : 0));

    write_text("lines ");
    write_number(lines);
    write_text(" vertical-display-end ");
    write_number(vertical_display_end);
    write_text(" maximum-scan-line ");
    write_hex_byte(maximum_scan_line);
    write_text(" mode ");
    write_number(read_bios_data_byte(current_video_mode));
    write_text(" columns ");
    write_number(read_bios_data_byte(column_count));
    write_text(" flags ");
    write_hex_byte(read_bios_data_byte(display_flags_offset));

    const RegisterBlock combination = video_bios(0x1A00, 0x0000);
    write_text(" display-combination ");
    write_hex_bytes(low_byte(combination.ax), low_byte(combination.bx));
    // BH 0xFF in: a BIOS that does not answer leaves BH and BL as they were.
    const RegisterBlock ega = video_bios(0x1200, 0xFF10);
    write_text(" ega-information ");
    write_hex_bytes(high_byte(ega.bx), low_byte(ega.bx));
    write_text(" ");
    write_hex_byte(low_byte(ega.cx));

    write_text(" miscellaneous-output ");
    write_hex_byte(read_port_byte(0x3CC));
    write_text("\n");
    return 0;
}
