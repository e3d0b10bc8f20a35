// Port I/O on a real PC: the in and out instructions, one byte at a time.

#include "scanlines/displayed_scan_lines.h"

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
