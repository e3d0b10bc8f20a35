#pragma once

#include <cstddef>

// Platform operation: writes length bytes of text to standard output. Each
// line feed in the text goes out as the platform's line end.
void write_standard_output(const char* text, std::size_t length);

// Writes a NUL-terminated text to standard output.
void write_text(const char* text);
