#pragma once

#include <cstdint>

// The result of converting a command-line argument to a number.
struct DecimalConversion {
    bool has_number;     // false when no digit was found where one must start
    std::int16_t value;  // meaningful only when has_number
};

// Converts text the way the "%d" conversion reads a decimal number: leading
// white space, at most one sign, then digits up to the first non-digit, which
// ends the number. The whole digit run is taken into account, however long:
// a value beyond the range of int16_t, the int of a DOS C compiler,
// saturates at INT16_MAX or INT16_MIN, so it can never pass for a small
// number.
DecimalConversion convert_decimal(const char* text);
