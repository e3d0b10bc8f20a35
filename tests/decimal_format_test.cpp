/*
 * Checks that format_decimal writes signed 32-bit values as plain decimal text, by running a table
 * of values and expected strings through it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "app/decimal_format.h"

namespace {

TEST(DecimalFormat, WritesPlainDecimalNumbers)
{
    // INT32_MIN is the edge case: its magnitude, 2147483648, does not fit in an int32_t, so
    // negating it there would overflow.
    const std::pair<std::int32_t, std::string> cases[] = {{0, "0"},
                                                          {7, "7"},
                                                          {200, "200"},
                                                          {350, "350"},
                                                          {400, "400"},
                                                          {-1, "-1"},
                                                          {1000, "1000"},
                                                          {INT32_MAX, "2147483647"},
                                                          {INT32_MIN, "-2147483648"}};
    for (const auto& [value, expected] : cases) {
        // Must hold the longest case, the 11 characters of -2147483648.
        char text[decimal_text_capacity];
        const std::size_t length = format_decimal(value, text);
        // Built from the returned length, so a wrong count fails too, and no terminating null is
        // needed.
        EXPECT_EQ(std::string(text, length), expected);
    }
}

}  // namespace
