#pragma once

// The operations through which the portable core reaches the machine. Each
// platform defines all of them: platform/dos/ on a real PC, platform/host/
// against a simulated one.

#include <cstddef>
#include <cstdint>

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

// The calling convention of the operations that a platform writes in
// assembly: in the DOS program (VRES_DOS_PROGRAM, which its build defines)
// the first three arguments in EAX, EDX and ECX, as platform/dos/*.S takes
// them whatever the compiler's flags say; on the host the compiler's own.
#if defined(VRES_DOS_PROGRAM)
#define ASSEMBLY_ROUTINE __attribute__((regparm(3)))
#else
#define ASSEMBLY_ROUTINE
#endif

// Loads AX, BX, CX, DX, SI and DI from the block, raises software interrupt
// 0x10, stores the six registers back into the block and sets carry from the
// carry flag. Returns the AX that it stored. A C name: the DOS program's is in
// assembly.
extern "C" ASSEMBLY_ROUTINE std::uint16_t video_bios_call(RegisterBlock& block);

// The byte at segment 0x0040 (the BIOS data area) and the given offset.
std::uint8_t read_bios_data_byte(std::uint16_t offset);

// One byte in from, or out to, an I/O port.
std::uint8_t read_port_byte(std::uint16_t port);
void write_port_byte(std::uint16_t port, std::uint8_t value);

// Holds maskable interrupts off until release_interrupts, and returns the
// processor flags as they were, so that a caller that had interrupts held
// keeps them held after the release.
std::uint16_t hold_interrupts();
void release_interrupts(std::uint16_t saved_flags);

// Writes length bytes of text to standard output. Each line feed in the text
// goes out as the platform's line end.
void write_standard_output(const char* text, std::size_t length);
