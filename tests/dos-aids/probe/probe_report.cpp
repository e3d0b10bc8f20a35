#include "tests/dos-aids/probe/probe_report.h"

#include <cstdint>

#include "app/decimal_conversion.h"
#include "app/decimal_format.h"
#include "app/standard_output.h"
#include "machine/operations.h"
#include "platform/video_state.h"
#include "scanlines/vga_readback.h"
#include "tests/support/video_bios.h"

namespace {

// The probe reads the CRT controller its own way, at the port that the BIOS
// data area names, not through VRES's readback: what it measures must not
// share a fault with what it checks.
std::uint8_t read_crtc(std::uint16_t index_port, std::uint8_t index)
{
    write_port_byte(index_port, index);
    return read_port_byte(static_cast<std::uint16_t>(index_port + 1));
}

void write_number(const char* name, std::uint16_t value)
{
    char digits[decimal_text_capacity];
    write_text(name);
    write_text(format_decimal(value, digits));
}

void write_hex(std::uint16_t value, int digits)
{
    const char* hex_digits = "0123456789ABCDEF";
    char text[6] = {'0', 'x'};
    for (int i = 0; i < digits; ++i) {
        text[2 + i] = hex_digits[(value >> (4 * (digits - 1 - i))) & 0x0F];
    }
    write_standard_output(text, static_cast<std::size_t>(2 + digits));
}

void write_hex_byte(const char* name, std::uint8_t value)
{
    write_text(name);
    write_hex(value, 2);
}

}  // namespace

void run_probe(const char* argument)
{
    const DecimalConversion mode = convert_decimal(argument);
    if (mode.has_number) video_bios(static_cast<std::uint16_t>(mode.value & 0xFF), 0);

    const auto crtc_port =
        static_cast<std::uint16_t>(read_bios_data_byte(bios_data::crtc_port) |
                                   (read_bios_data_byte(bios_data::crtc_port + 1) << 8));
    const std::uint8_t overflow = read_crtc(crtc_port, crtc_overflow_register);
    const std::uint8_t maximum_scan_line = read_crtc(crtc_port, crtc_maximum_scan_line_register);
    const std::uint8_t vertical_displayed = read_crtc(crtc_port, crtc_vertical_register);
    // Bits 8 and 9 of the vertical display end sit in bits 1 and 6 of the overflow register.
    const auto vertical_display_end =
        static_cast<std::uint16_t>(read_crtc(crtc_port, crtc_vertical_display_end_register) |
                                   ((overflow & 0x02) << 7) | ((overflow & 0x40) << 3));
    const bool double_scanning = (maximum_scan_line & 0x80) != 0;
    const auto lines =
        static_cast<std::uint16_t>((vertical_display_end + 1) >> (double_scanning ? 1 : 0));

    write_number("lines ", lines);
    write_number(" vertical-display-end ", vertical_display_end);
    write_hex_byte(" maximum-scan-line ", maximum_scan_line);
    write_hex_byte(" vertical-displayed ", vertical_displayed);
    write_number(" mode ", read_bios_data_byte(bios_data::video_mode));
    write_number(" columns ", read_bios_data_byte(bios_data::columns));
    write_text(" crtc-port ");
    write_hex(crtc_port, 4);
    write_hex_byte(" control ", read_bios_data_byte(bios_data::ega_control));
    write_hex_byte(" flags ", read_bios_data_byte(bios_data::display_flags));

    const RegisterBlock combination = video_bios(0x1A00, 0x0000);
    write_hex_byte(" display-combination ", low_byte(combination.ax));
    write_hex_byte(" display-code ", low_byte(combination.bx));
    // BH 0xFF in: a BIOS that does not answer leaves BH and BL as they were.
    const RegisterBlock ega = video_bios(0x1200, 0xFF10);
    write_hex_byte(" ega-display ", high_byte(ega.bx));
    write_hex_byte(" ega-memory ", low_byte(ega.bx));
    write_hex_byte(" ega-switches ", low_byte(ega.cx));
    write_hex_byte(" miscellaneous-output ", read_port_byte(miscellaneous_output_read_port));
    write_text("\n");
}
