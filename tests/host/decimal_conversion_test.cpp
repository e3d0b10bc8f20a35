#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/decimal_conversion.h"
#include "app/run.h"
#include "platform/host/simulated_pc.h"
#include "tests/support/captured_output.h"

namespace {

// The C library's own reading of a decimal number, clamped to int16_t the
// way the conversion under test saturates.
DecimalConversion oracle(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return {false, 0};
    if (value > INT16_MAX) return {true, INT16_MAX};
    if (value < INT16_MIN) return {true, INT16_MIN};
    return {true, static_cast<std::int16_t>(value)};
}

// Whether vres must accept the text as its one argument, written from the
// rule itself: white space, an optional plus, zeros, one of the three
// counts, then anything but another digit.
bool accepted(const std::string& text)
{
    static const std::regex rule("^[ \\t\\n\\v\\f\\r]*\\+?0*(200|350|400)([^0-9][\\s\\S]*)?$");
    return std::regex_match(text, rule);
}

// clang-format off
std::string random_text(std::mt19937& random)
{
    static const std::vector<std::string> pieces = {
        " ", "\t", "\n", "\v", "\f", "\r", "+", "-", "0", "00000000000000000000",
        "1", "2", "3", "4", "5", "9", "200", "350", "400", "x", "e", "\x80", "\xA0", "\xFF",
        "2147483647", "2147483648", "4294967296", "4294967696", "65936",
        "9223372036854775807", "9223372036854775808", "18446744073709552016",
        "99999999999999999999999999999999"};
    std::uniform_int_distribution<std::size_t> piece_count(0, 8);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::string text;
    for (std::size_t n = piece_count(random); n != 0; --n) text += pieces[piece(random)];
    return text;
}
// clang-format on

// clang-format off
std::vector<std::string> adversarial_texts()
{
    return {"", "+", "-", " ", "0", "-0", "+0", "2147483647", "2147483648", "-2147483648",
            "-2147483649", "4294967295", "4294967296", "4294967696", "-4294966896", "65536",
            "65936", "18446744073709551616", "18446744073709552016", "0000000000000000350",
            std::string(200, '9'), std::string(300, '0') + "400", "\xA0" "350", "350\xA0",
            "\v\f\r\n\t 400x", "--200", "+-200", " + 200"};
}
// clang-format on

TEST(DecimalConversion, AgreesWithTheCLibraryOnRandomAndAdversarialTexts)
{
    std::mt19937 random(20261222);
    std::vector<std::string> texts = adversarial_texts();
    for (int i = 0; i < 20000; ++i) texts.push_back(random_text(random));

    for (const std::string& text : texts) {
        const DecimalConversion expected = oracle(text);
        const DecimalConversion actual = convert_decimal(text.c_str());
        ASSERT_EQ(actual.has_number, expected.has_number) << "text [" << text << "]";
        if (expected.has_number) {
            ASSERT_EQ(actual.value, expected.value) << "text [" << text << "]";
        }
    }
}

TEST(DecimalConversion, ARunAcceptsExactlyTheTextsThatNameACount)
{
    std::mt19937 random(350);
    std::vector<std::string> texts = adversarial_texts();
    for (int i = 0; i < 5000; ++i) texts.push_back(random_text(random));

    for (const std::string& text : texts) {
        power_on(BiosKind::honours_selection);
        captured_output().clear();
        const char* argv[] = {"vres", text.c_str(), nullptr};
        const int status = run_vres(2, argv);
        ASSERT_EQ(status, accepted(text) ? 0 : 1) << "text [" << text << "]";
        // Three calls select the count, one more asks for the active display.
        ASSERT_EQ(simulated_pc().calls.size(), accepted(text) ? 4u : 0u) << "text [" << text << "]";
        ASSERT_EQ(simulated_pc().port_accesses.empty(), !accepted(text)) << "text [" << text << "]";
    }
}

}  // namespace
