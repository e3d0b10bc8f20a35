#pragma once

// The bytes of the BIOS data area (segment 0x0040) that the core reads.

#include <cstdint>

namespace bios_data {

// The current video mode.
constexpr std::uint16_t video_mode = 0x49;

// The EGA's control byte: bit 3 is set while the EGA is not the active
// display (an MDA or a CGA beside it is), bit 7 while the last mode set kept
// the screen's contents.
constexpr std::uint16_t ega_control = 0x87;
constexpr std::uint8_t ega_inactive_bit = 0x08;

// The VGA's display flags: bits 7 and 4 give the scan lines of text modes.
constexpr std::uint16_t display_flags = 0x89;

}  // namespace bios_data
