// Standard output under DOS: handle 1, so that redirection and pipes work,
// with each line feed written as carriage return and line feed.

#include <cstdint>

#include "platform/operations.h"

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
    // Piece by piece: a run of text up to the next line feed, or a line end.
    while (length != 0) {
        const char* piece = text;
        std::size_t piece_length = 0;
        std::size_t consumed = 1;
        if (*text == '\n') {
            piece = "\r\n";
            piece_length = 2;
        } else {
            while (piece_length < length && text[piece_length] != '\n') ++piece_length;
            consumed = piece_length;
        }
        write_handle_1(piece, static_cast<std::uint16_t>(piece_length));
        text += consumed;
        length -= consumed;
    }
}
