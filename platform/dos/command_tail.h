#pragma once

#include <cstddef>

// The command tail field of the program segment prefix: a length byte, then
// at most 127 bytes of text, normally ended by a carriage return.
constexpr std::size_t command_tail_field_size = 128;
constexpr std::size_t command_tail_capacity = command_tail_field_size - 1;

// The field in a running DOS program: at offset 0x80 of its program segment
// prefix (placed by the linker script).
extern "C" const unsigned char psp_command_tail_field[command_tail_field_size];

// Arguments need at least one character each and a separator between them,
// so 127 bytes hold at most 64; the program name comes first.
constexpr std::size_t max_arguments = 1 + (command_tail_capacity + 1) / 2;

// The argument vector built from a command tail. argv points into text and
// ends with a null pointer, as a C program's does.
struct CommandLine {
    int argc;
    const char* argv[max_arguments + 1];
    char text[command_tail_capacity + 1];
};

// Splits the command tail as DOS C programs do: spaces and tabs separate
// arguments; a double-quoted span keeps its spaces and loses its quotes; an
// unmatched quote runs to the end of the tail. Neither the length byte nor
// the terminator is trusted beyond the 127 bytes of the field.
void split_command_tail(const unsigned char (&field)[command_tail_field_size],
                        const char* program_name, CommandLine& line);
