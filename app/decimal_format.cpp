#include "app/decimal_format.h"

std::size_t format_decimal(std::int32_t value, char (&text)[decimal_text_capacity])
{
    // Work on the unsigned magnitude, so that INT32_MIN needs no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;

    char digits[decimal_text_capacity];
    std::size_t digit_count = 0;
    do {
        digits[digit_count++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);

    std::size_t length = 0;
    if (value < 0) text[length++] = '-';
    while (digit_count != 0) text[length++] = digits[--digit_count];
    return length;
}
