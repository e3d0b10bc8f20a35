#pragma once

#include <cstddef>
#include <cstdint>

// Room for the longest int32_t in decimal: a sign and ten digits.
constexpr std::size_t decimal_text_capacity = 11;

// Writes value as a plain decimal number (a minus sign when negative, no
// padding, no leading zeros) into text, without a terminator. Returns the
// number of characters written.
std::size_t format_decimal(std::int32_t value, char (&text)[decimal_text_capacity]);
