#pragma once

// One video BIOS call from AX and BX, every other register zero, as the test
// aids and the host tests make it. Freestanding: PROBE.COM is built with it.

#include <cstdint>

#include "machine/operations.h"

inline RegisterBlock video_bios(std::uint16_t ax, std::uint16_t bx)
{
    RegisterBlock block{};
    block.ax = ax;
    block.bx = bx;
    video_bios_call(block);
    return block;
}
