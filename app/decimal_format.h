#pragma once

#include <cstddef>
#include <cstdint>

// Room for the longest uint16_t in decimal, five digits, and a NUL.
constexpr std::size_t decimal_text_capacity = 6;

// Writes value as a plain decimal number (no sign, no padding, no leading
// zeros) into text, ended by a NUL. Returns the number of digits written.
std::size_t format_decimal(std::uint16_t value, char (&text)[decimal_text_capacity]);
