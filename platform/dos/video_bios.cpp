// The BIOS side of scan-line control on a real PC: software interrupt 0x10
// and the BIOS data area at segment 0x0040.

#include "machine/operations.h"

// video_bios_call is in video_bios_call.S.

std::uint8_t read_bios_data_byte(std::uint16_t offset)
{
    // The start-up code points FS at segment 0x0040 for the whole run.
    std::uint8_t value;
    asm volatile("movb %%fs:(%%bx), %0" : "=q"(value) : "b"(offset) : "memory");
    return value;
}
