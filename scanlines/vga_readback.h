#pragma once

// What a VGA displays in a text mode, read from its CRT controller.

#include <cstdint>

#include "scanlines/scan_line_readback.h"

// VGA register pairs: the index register at the base port, the data register
// at the next one.
constexpr std::uint16_t graphics_controller_port = 0x3CE;
constexpr std::uint16_t colour_crtc_port = 0x3D4;
constexpr std::uint16_t monochrome_crtc_port = 0x3B4;

// The Miscellaneous Output register, read back at 0x3CC. Bit 0 says where the
// CRT controller answers: 1 for 0x3D4, 0 for 0x3B4.
constexpr std::uint16_t miscellaneous_output_read_port = 0x3CC;

// Registers read.
constexpr std::uint8_t graphics_miscellaneous_register = 0x06;  // bit 0: graphics mode
constexpr std::uint8_t crtc_overflow_register = 0x07;           // bits 1, 6: display end bits 8, 9
constexpr std::uint8_t crtc_maximum_scan_line_register = 0x09;  // bit 7: double scanning
constexpr std::uint8_t crtc_vertical_display_end_register = 0x12;

// Reads count registers of a register pair into values, in the order of
// indexes. The index register is read first and put back once they are read,
// so that a program that set it finds it unchanged. Called with interrupts
// held, so that no interrupt handler moves the index in between.
void read_indexed_registers(std::uint16_t index_port, const std::uint8_t* indexes,
                            std::uint8_t* values, std::uint8_t count);

// True when graphics controller register 6 says the adapter is in a text mode.
constexpr bool is_text_mode(std::uint8_t graphics_miscellaneous)
{
    return (graphics_miscellaneous & 0x01u) == 0;
}

// The CRT controller's base port, from the Miscellaneous Output register.
constexpr std::uint16_t crtc_port_of(std::uint8_t miscellaneous_output)
{
    return (miscellaneous_output & 0x01u) != 0 ? colour_crtc_port : monochrome_crtc_port;
}

// The scan lines that the CRT controller displays: the vertical display end
// (ten bits, from three registers) plus one, halved when double scanning.
constexpr ScanLineCount crtc_displayed_lines(std::uint8_t vertical_display_end,
                                             std::uint8_t overflow, std::uint8_t maximum_scan_line)
{
    const unsigned display_end =
        vertical_display_end | ((overflow & 0x02u) << 7) | ((overflow & 0x40u) << 3);
    const unsigned lines = display_end + 1;
    return static_cast<ScanLineCount>((maximum_scan_line & 0x80u) != 0 ? lines / 2 : lines);
}

// What a VGA displays: in a text mode, the count from its CRT controller, at
// the base port that the adapter itself names; in a graphics mode, no reading
// (source none). Interrupts are held from the first port access to the last.
ScanLineReading read_vga_scan_lines();
