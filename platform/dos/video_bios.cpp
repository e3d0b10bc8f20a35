// The BIOS side of scan-line control on a real PC: software interrupt 0x10
// and the BIOS data area at segment 0x0040.

#include "scanlines/scan_line_readback.h"
#include "scanlines/scan_line_selection.h"

std::uint16_t video_bios_call(RegisterBlock& block)
{
    std::uint16_t ax = block.ax;
    std::uint16_t bx = block.bx;
    std::uint16_t cx = block.cx;
    std::uint16_t dx = block.dx;
    std::uint16_t si = block.si;
    std::uint16_t di = block.di;
    bool carry;
    // Some video BIOSes change BP, DS or ES, and leave the direction flag set;
    // compiled code relies on all four. cld keeps the carry flag as it is.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "int $0x10\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "cld"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), "=@ccc"(carry)
        :
        : "memory");
    block.ax = ax;
    block.bx = bx;
    block.cx = cx;
    block.dx = dx;
    block.si = si;
    block.di = di;
    block.carry = carry ? 1 : 0;
    return ax;
}

std::uint8_t read_bios_data_byte(std::uint16_t offset)
{
    const std::uint16_t bios_data_segment = 0x0040;
    std::uint8_t value;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w2, %%es\n\t"
        "movb %%es:(%%bx), %0\n\t"
        "popw %%es"
        : "=q"(value)
        : "b"(offset), "r"(bios_data_segment)
        : "memory");
    return value;
}
