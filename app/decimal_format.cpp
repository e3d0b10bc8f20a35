#include "app/decimal_format.h"

const char* format_decimal(std::uint16_t value, char (&text)[decimal_text_capacity])
{
    // The digits come lowest first: they go in from the end.
    char* first = text + decimal_text_capacity - 1;
    *first = '\0';
    do {
        *--first = static_cast<char>('0' + value % 10u);
        value = static_cast<std::uint16_t>(value / 10u);
    } while (value != 0);
    return first;
}
