#include <gtest/gtest.h>

#include "platform/host/simulated_vga.h"
#include "scanlines/scan_line_readback.h"

namespace {

struct DecodeCase {
    std::uint8_t flags;
    bool known;
    ScanLineCount count;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << "flags " << int{c.flags}; }

class Readback : public testing::TestWithParam<DecodeCase> {};

TEST_P(Readback, DecodesBitsSevenAndFourOfTheDisplayFlagsByte)
{
    const DecodeCase c = GetParam();
    power_on(AdapterKind::vga);
    simulated_vga().bios_data[bios_data::display_flags] = c.flags;
    const auto bios_data_before = simulated_vga().bios_data;

    const ScanLineReading reading = read_scan_lines();

    EXPECT_EQ(reading.known, c.known);
    if (c.known) {
        EXPECT_EQ(reading.count, c.count);
    }
    EXPECT_EQ(simulated_vga().data_reads, std::vector<std::uint16_t>{0x89});
    EXPECT_EQ(simulated_vga().bios_data, bios_data_before);
    EXPECT_TRUE(simulated_vga().calls.empty());
}

INSTANTIATE_TEST_SUITE_P(DisplayFlags, Readback,
                         testing::Values(DecodeCase{0x00, true, 350}, DecodeCase{0x6F, true, 350},
                                         DecodeCase{0x10, true, 400}, DecodeCase{0x11, true, 400},
                                         DecodeCase{0x51, true, 400}, DecodeCase{0x80, true, 200},
                                         DecodeCase{0x81, true, 200}, DecodeCase{0x90, false, 0},
                                         DecodeCase{0xFF, false, 0}));

}  // namespace
