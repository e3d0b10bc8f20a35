/*
 * Builds raw DOS command tails, a length byte followed by text, and checks how split_command_tail
 * cuts them into argc and argv. The table cases go through split_tail, which adds the closing
 * carriage return, while the field tests choose the length byte themselves. The last test feeds
 * random fields and checks only the bounds of the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/command_tail.h"

#include "tests/support/printable.h"

namespace {

// A field on the heap of exactly its size, so that a read past it is caught
// by AddressSanitizer.
std::unique_ptr<unsigned char[]> field_of(std::size_t length_byte, const std::string& text)
{
    auto field = std::make_unique<unsigned char[]>(command_tail_field_size);
    // The filler turns up in an argument if the splitter reads past the text but stays inside the
    // field, which AddressSanitizer cannot see.
    std::fill_n(field.get(), command_tail_field_size, 'z');
    field[0] = static_cast<unsigned char>(length_byte);
    std::copy_n(text.begin(), std::min(text.size(), command_tail_capacity), field.get() + 1);
    return field;
}

std::vector<std::string> split(const unsigned char* field)
{
    CommandLine line{};
    split_command_tail(*reinterpret_cast<const unsigned char(*)[command_tail_field_size]>(field),
                       "VRES", line);
    // Copied into strings because the arguments point into line.text, which ends with this
    // function.
    std::vector<std::string> arguments;
    for (int i = 0; i < line.argc; ++i) arguments.emplace_back(line.argv[i]);
    EXPECT_EQ(line.argv[line.argc], nullptr);
    return arguments;
}

std::vector<std::string> split_tail(const std::string& tail)
{
    // The length byte leaves out the carriage return: " 350" gives length 4 and five bytes of
    // text.
    return split(field_of(tail.size(), tail + "\r").get());
}

struct TailCase {
    std::string tail;
    std::vector<std::string> arguments;  // after the program name
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << "tail [" << printable(c.tail) << "]"; }

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, SplitsAsDosCProgramsDo)
{
    std::vector<std::string> expected{"VRES"};
    const auto& c = GetParam();
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(split_tail(c.tail), expected);
}

// Quotes group but are not kept: a"b c"d gives ab cd, a pair alone gives an empty argument, and a
// quote left open runs to the end of the tail.
INSTANTIATE_TEST_SUITE_P(
    Tails, CommandTail,
    testing::Values(TailCase{"", {}}, TailCase{" ", {}}, TailCase{" 350", {"350"}},
                    TailCase{"350", {"350"}}, TailCase{" 350 400", {"350", "400"}},
                    TailCase{" \t 350\t\t400  ", {"350", "400"}}, TailCase{" \" 200\"", {" 200"}},
                    TailCase{" \"\"", {""}}, TailCase{" \"\" 350", {"", "350"}},
                    TailCase{" a\"b c\"d", {"ab cd"}}, TailCase{" \"350 400", {"350 400"}},
                    TailCase{" \"", {""}}, TailCase{" 35\"\"0", {"350"}},
                    TailCase{" \xFF\x01", {"\xFF\x01"}}));

TEST(CommandTailField, EndsAtTheFirstCarriageReturnWithinTheLength)
{
    // Length 12 covers the whole text, 400 included, so only the return after 350 can end the
    // tail.
    EXPECT_EQ(split(field_of(12, " 350\r 400   ").get()),
              (std::vector<std::string>{"VRES", "350"}));
}

TEST(CommandTailField, TakesNoMoreThanTheLengthWhenTheReturnIsMissing)
{
    // Length 4 covers just the space and 350.
    EXPECT_EQ(split(field_of(4, " 350 400").get()), (std::vector<std::string>{"VRES", "350"}));
}

TEST(CommandTailField, StaysWithinTheFieldWhateverTheLengthByteSays)
{
    // The text fills all 127 places, so a length of 128 or more must be cut to that.
    const std::string full(command_tail_capacity, 'a');
    for (const std::size_t length_byte : {127u, 128u, 200u, 255u}) {
        const auto arguments = split(field_of(length_byte, full).get());
        ASSERT_EQ(arguments.size(), 2u);
        EXPECT_EQ(arguments[1], full);
    }
}

TEST(CommandTailField, HoldsTheLargestNumberOfArguments)
{
    std::string tail;
    // 63 times two characters and a last one make 127; the program name brings the count to 65.
    for (std::size_t i = 0; i < 63; ++i) tail += "a ";
    tail += "b";  // 127 bytes: 64 arguments
    const auto arguments = split(field_of(255, tail).get());
    ASSERT_EQ(arguments.size(), 65u);
    EXPECT_EQ(arguments.back(), "b");
}

TEST(CommandTailField, NeverLeavesItsBuffersOnRandomFields)
{
    std::mt19937 random(127);
    const std::string alphabet = " \t\"\r\nab0";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length_byte(0, 255);
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        for (std::size_t j = 0; j < command_tail_capacity; ++j) text += alphabet[pick(random)];
        const auto field = field_of(static_cast<std::size_t>(length_byte(random)), text);
        CommandLine line{};
        split_command_tail(
            *reinterpret_cast<const unsigned char(*)[command_tail_field_size]>(field.get()), "VRES",
            line);
        ASSERT_GE(line.argc, 1);
        ASSERT_LE(static_cast<std::size_t>(line.argc), max_arguments);
        ASSERT_EQ(line.argv[line.argc], nullptr);
        // Starts at 1 because argv[0] is the program name, not a piece of the tail.
        for (int a = 1; a < line.argc; ++a) {
            ASSERT_GE(line.argv[a], line.text);
            ASSERT_LT(line.argv[a], line.text + sizeof line.text);
        }
    }
}

}  // namespace
