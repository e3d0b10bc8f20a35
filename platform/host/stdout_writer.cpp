#include <cstdio>

#include "machine/operations.h"

// On the host a line feed is the line end, so the text goes out unchanged.
void write_standard_output(const char* text, std::size_t length)
{
    std::fwrite(text, 1, length, stdout);
}
