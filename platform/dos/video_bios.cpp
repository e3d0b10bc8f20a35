// The BIOS side of scan-line control on a real PC: software interrupt 0x10
// and the BIOS data area at segment 0x0040.

#include "platform/operations.h"

// video_bios_call is in video_bios_call.S.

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
