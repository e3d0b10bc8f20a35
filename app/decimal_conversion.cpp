/*
 * Scans the text once, left to right, gathering an unsigned magnitude and applying the sign only
 * at the end, so that one saturated value serves both ends of the int16_t range.
 */
#include "app/decimal_conversion.h"

namespace {

bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DecimalConversion convert_decimal(const char* text)
{
    const char* position = text;
    while (is_white_space(*position)) ++position;

    bool negative = false;
    if (*position == '+' || *position == '-') {
        negative = *position == '-';
        ++position;
    }
    // Empty text, a lone sign and a second sign, as in "+-5", all stop here.
    if (!is_digit(*position)) return {false, 0};

    // The magnitude grows to 2^15 + 1 at most, and from there stays at 2^15:
    // enough to tell every int16_t apart, and to know a larger number for one.
    constexpr std::uint16_t saturated = 0x8000u;
    std::uint16_t magnitude = 0;
    for (; is_digit(*position); ++position) {
        const auto digit = static_cast<std::uint16_t>(*position - '0');
        magnitude = magnitude > saturated / 10u
                        ? saturated
                        : static_cast<std::uint16_t>(magnitude * 10u + digit);
    }
    // A magnitude of 3276 still passes the test above, so a last digit of 9 makes 32769;
    // unclamped, it would miss the equality tests below.
    if (magnitude > saturated) magnitude = saturated;

    if (negative) {
        return {true, magnitude == saturated ? std::int16_t{INT16_MIN}
                                             : static_cast<std::int16_t>(-magnitude)};
    }
    return {true, magnitude == saturated ? std::int16_t{INT16_MAX}
                                         : static_cast<std::int16_t>(magnitude)};
}
