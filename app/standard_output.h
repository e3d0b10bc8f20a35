#pragma once

#include "platform/operations.h"

// Writes a NUL-terminated text to standard output.
void write_text(const char* text);
