#pragma once

#include "machine/operations.h"

// Writes a NUL-terminated text to standard output.
void write_text(const char* text);
