#pragma once

// What a video BIOS keeps beside what the core reads (scanlines/
// bios_data_area.h, scanlines/vga_readback.h): the simulated PC keeps these
// and PROBE.COM shows them.

#include <cstdint>

#include "scanlines/bios_data_area.h"

namespace bios_data {
constexpr std::uint16_t columns = 0x4A;
constexpr std::uint16_t active_page = 0x62;
constexpr std::uint16_t crtc_port = 0x63;  // a word: 0x3D4, or 0x3B4 in mode 7
}  // namespace bios_data

// The CRT controller's register 6: a 6845's character rows (CGA, MDA), the
// low eight bits of an EGA's or a VGA's vertical total.
constexpr std::uint8_t crtc_vertical_register = 0x06;
