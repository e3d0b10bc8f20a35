// Standard output under DOS: one character at a time through INT 21h AH=02h,
// which writes to handle 1, so that redirection and pipes work, with each
// line feed written as carriage return and line feed. The texts are a line
// or two: a call per character costs nothing that shows, and keeps the
// program small.

#include <cstdint>

#include "machine/operations.h"

namespace {

void write_character(char c)
{
    // AL comes back as the character written.
    std::uint16_t ax = 0x0200;
    asm volatile("int $0x21" : "+a"(ax) : "d"(c) : "memory", "cc");
}

}  // namespace

void write_standard_output(const char* text, std::size_t length)
{
    for (const char* end = text + length; text != end; ++text) {
        if (*text == '\n') write_character('\r');
        write_character(*text);
    }
}
