#pragma once

#include <cstddef>
#include <cstdint>

// Room for the longest uint16_t in decimal, five digits, and a NUL.
constexpr std::size_t decimal_text_capacity = 6;

// Writes value as a plain decimal number (no sign, no padding, no leading
// zeros) at the end of text, ended by a NUL, and returns where its first
// digit is.
const char* format_decimal(std::uint16_t value, char (&text)[decimal_text_capacity]);
