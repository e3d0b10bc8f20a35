#include "app/decimal_format.h"

std::size_t format_decimal(std::uint16_t value, char (&text)[decimal_text_capacity])
{
    char digits[decimal_text_capacity];
    std::size_t digit_count = 0;
    do {
        digits[digit_count++] = static_cast<char>('0' + value % 10u);
        value = static_cast<std::uint16_t>(value / 10u);
    } while (value != 0);

    std::size_t length = 0;
    while (digit_count != 0) text[length++] = digits[--digit_count];
    text[length] = '\0';
    return length;
}
