#pragma once

#include <cstdint>

#include "scanlines/scan_line_count.h"

// What a VGA adapter really displays in a text mode, read from its CRT
// controller, for a check of what the BIOS data area claims.

// Platform operations: one byte in from, or out to, an I/O port.
std::uint8_t read_port_byte(std::uint16_t port);
void write_port_byte(std::uint16_t port, std::uint8_t value);

// VGA register pairs: the index register at the base port, the data register
// at the next one.
constexpr std::uint16_t graphics_controller_port = 0x3CE;
constexpr std::uint16_t colour_crtc_port = 0x3D4;
constexpr std::uint16_t monochrome_crtc_port = 0x3B4;

// Registers read for the check.
constexpr std::uint8_t graphics_miscellaneous_register = 0x06;  // bit 0: graphics mode
constexpr std::uint8_t crtc_overflow_register = 0x07;           // bits 1, 6: display end bits 8, 9
constexpr std::uint8_t crtc_maximum_scan_line_register = 0x09;  // bit 7: double scanning
constexpr std::uint8_t crtc_vertical_display_end_register = 0x12;

// Offset of the CRT controller's base port (a word) in the BIOS data area.
constexpr std::uint16_t crtc_port_offset = 0x0063;

// Reads one register of a register pair. The index register is read first
// and put back afterwards, so that a program that set it finds it unchanged.
std::uint8_t read_indexed_register(std::uint16_t index_port, std::uint8_t index);

// True when graphics controller register 6 says the adapter is in a text mode.
constexpr bool is_text_mode(std::uint8_t graphics_miscellaneous)
{
    return (graphics_miscellaneous & 0x01u) == 0;
}

// The scan lines that the CRT controller displays: the vertical display end
// (ten bits, from three registers) plus one, halved when double scanning.
constexpr ScanLineCount crtc_displayed_lines(std::uint8_t vertical_display_end,
                                             std::uint8_t overflow, std::uint8_t maximum_scan_line)
{
    const ScanLineCount display_end =
        vertical_display_end | ((overflow & 0x02) << 7) | ((overflow & 0x40) << 3);
    const ScanLineCount lines = display_end + 1;
    return (maximum_scan_line & 0x80u) != 0 ? lines / 2 : lines;
}

// What the adapter displays, when it can tell: a VGA (video BIOS service
// 0x1A names a VGA as the active display), in a text mode, with its CRT
// controller at 0x3D4 or 0x3B4. Otherwise checked is false and nothing else
// is read.
struct DisplayedScanLines {
    bool checked;
    ScanLineCount count;  // meaningful only when checked
};
DisplayedScanLines read_displayed_scan_lines();
