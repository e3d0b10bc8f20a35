/*
 * Counts up to the NUL, then writes the text without it.
 */
#include "app/standard_output.h"

void write_text(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    write_standard_output(text, length);
}
