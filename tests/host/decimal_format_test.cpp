/*
 * Checks that format_decimal writes a 16-bit number as plain digits, from 0 to 65535, and returns
 * a pointer to the first digit somewhere within the caller's buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "app/decimal_format.h"

namespace {

TEST(DecimalFormat, WritesPlainDecimalNumbers)
{
    const std::pair<std::uint16_t, std::string> cases[] = {
        {0, "0"},     {7, "7"},       {10, "10"},     {200, "200"},     {350, "350"},
        {400, "400"}, {1000, "1000"}, {1024, "1024"}, {10000, "10000"}, {65535, "65535"}};
    for (const auto& [value, expected] : cases) {
        char text[decimal_text_capacity];
        // With the buffer full of x, a missing terminator cannot hide behind a leftover zero.
        std::fill(std::begin(text), std::end(text), 'x');
        const char* first = format_decimal(value, text);
        ASSERT_GE(first, text);
        ASSERT_LT(first, text + decimal_text_capacity);
        EXPECT_EQ(std::string(first), expected);
    }
}

}  // namespace
