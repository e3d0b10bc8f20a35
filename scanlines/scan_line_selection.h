#pragma once

#include <cstdint>

#include "scanlines/scan_line_count.h"

// The processor registers that one video BIOS call takes and returns. The same
// block is the input and the output of a call.
struct RegisterBlock {
    std::uint16_t ax;
    std::uint16_t bx;
    std::uint16_t cx;
    std::uint16_t dx;
    std::uint16_t si;
    std::uint16_t di;
    std::uint16_t carry;  // 1 when the service returned with carry set
};

constexpr std::uint8_t high_byte(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word >> 8);
}
constexpr std::uint8_t low_byte(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word & 0xFFu);
}
constexpr std::uint16_t make_word(std::uint8_t high, std::uint8_t low)
{
    return static_cast<std::uint16_t>((high << 8) | low);
}

// Platform operation: loads AX, BX, CX, DX, SI and DI from the block, raises
// software interrupt 0x10, stores the six registers back into the block and
// sets carry from the carry flag. Returns the AX that it stored.
std::uint16_t video_bios_call(RegisterBlock& block);

// Asks the video BIOS for the given count (200, 350 or 400, nothing else) and
// sets the current video mode again so that the count takes effect.
void select_scan_lines(ScanLineCount count);
