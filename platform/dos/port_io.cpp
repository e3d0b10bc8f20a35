// Port I/O on a real PC: the in and out instructions, one byte at a time, and
// the interrupt flag that keeps an index/data register pair to ourselves.

#include "machine/operations.h"

std::uint8_t read_port_byte(std::uint16_t port)
{
    std::uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void write_port_byte(std::uint16_t port, std::uint8_t value)
{
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

std::uint16_t hold_interrupts()
{
    std::uint16_t flags;
    asm volatile("pushfw\n\tcli\n\tpopw %0" : "=r"(flags) : : "memory");
    return flags;
}

void release_interrupts(std::uint16_t saved_flags)
{
    // popf puts the interrupt flag back as it was: set only if it was set.
    asm volatile("pushw %0\n\tpopfw" : : "r"(saved_flags) : "memory", "cc");
}
