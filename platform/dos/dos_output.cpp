// Standard output under DOS: handle 1, so that redirection and pipes work,
// with each line feed written as carriage return and line feed.

#include <cstdint>

#include "app/standard_output.h"

namespace {

void write_handle_1(const char* text, std::uint16_t length)
{
    std::uint16_t ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"(static_cast<std::uint16_t>(1)), "c"(length),
                   "d"(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(text)))
                 : "memory", "cc");
}

}  // namespace

void write_standard_output(const char* text, std::size_t length)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        if (i > start) write_handle_1(text + start, static_cast<std::uint16_t>(i - start));
        write_handle_1("\r\n", 2);
        start = i + 1;
    }
    if (length > start) write_handle_1(text + start, static_cast<std::uint16_t>(length - start));
}
