/*
 * Checks how a scan line count is chosen from two sources: the display flags byte in the BIOS data
 * area and the adapter's own registers. One table of flag bytes runs through the pure decode, an
 * EGA where the decode is all there is, and a VGA in text mode where the registers override it. A
 * last test covers a VGA in a graphics mode, which falls back to the byte. The simulated machine's
 * record of data reads, BIOS calls and port accesses shows which source was consulted.
 */
#include <gtest/gtest.h>

#include "platform/host/simulated_vga.h"
#include "scanlines/scan_line_readback.h"

namespace {

struct DecodeCase {
    std::uint8_t flags;
    bool known;
    // Compared only where known is true; the 0 in the unknown cases is a filler.
    ScanLineCount count;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << "flags " << int{c.flags}; }

class Readback : public testing::TestWithParam<DecodeCase> {};

TEST_P(Readback, DecodesBitsSevenAndFourOfTheDisplayFlagsByte)
{
    const DecodeCase c = GetParam();
    const ScanLineReading reading = decode_display_flags(c.flags);
    EXPECT_EQ(reading.known, c.known);
    if (c.known) {
        EXPECT_EQ(reading.count, c.count);
    }
    EXPECT_FALSE(reading.displayed);
}

// Where the adapter cannot be read back (an EGA), the decode is the result:
// the byte is read once and never written, and no port is touched.
TEST_P(Readback, TakesTheDecodeAloneWhereTheAdapterCannotTell)
{
    const DecodeCase c = GetParam();
    power_on(BiosKind::ega);
    // Follows power_on so that the reading finds this byte and not the one power-on leaves.
    simulated_vga().bios_data[bios_data::display_flags] = c.flags;
    // A copy, not a reference, so that the later comparison can reveal a write.
    const auto bios_data_before = simulated_vga().bios_data;

    const ScanLineReading reading = read_scan_lines();

    EXPECT_EQ(reading.known, c.known);
    if (c.known) {
        EXPECT_EQ(reading.count, c.count);
    }
    EXPECT_FALSE(reading.displayed);
    EXPECT_EQ(simulated_vga().data_reads, std::vector<std::uint16_t>{0x89});
    EXPECT_EQ(simulated_vga().bios_data, bios_data_before);
    ASSERT_EQ(simulated_vga().calls.size(), 1u);
    // The one BIOS call is the display combination query, function 1Ah; its answer rules out the
    // VGA registers.
    EXPECT_EQ(simulated_vga().calls[0].in.ax, 0x1A00);
    EXPECT_TRUE(simulated_vga().port_accesses.empty());
}

// On a VGA in a text mode, what the adapter displays wins, whatever the byte
// claims, and the byte is still read first and only once.
TEST_P(Readback, TakesWhatTheVgaDisplaysOverTheDecode)
{
    const DecodeCase c = GetParam();
    for (const ScanLineCount displayed : {200, 350, 400}) {
        SCOPED_TRACE(testing::Message() << displayed << " lines displayed");
        // Powering on in each pass starts a new record, so data_reads below holds the reads of one
        // reading only.
        power_on(BiosKind::honours_selection);
        program_crtc(simulated_vga(), displayed, true);
        simulated_vga().bios_data[bios_data::display_flags] = c.flags;
        const auto bios_data_before = simulated_vga().bios_data;

        const ScanLineReading reading = read_scan_lines();

        // Holds even for 0x90 and 0xFF, which the decode alone cannot resolve.
        EXPECT_TRUE(reading.known);
        EXPECT_TRUE(reading.displayed);
        EXPECT_EQ(reading.count, displayed);
        EXPECT_EQ(simulated_vga().data_reads, (std::vector<std::uint16_t>{0x89, 0x63, 0x64}));
        EXPECT_EQ(simulated_vga().bios_data, bios_data_before);
    }
}

// Bits 7 and 4 both clear mean 350, bit 4 alone 400, bit 7 alone 200, and both together are
// unknown. 0x6F sets every other bit and still gives 350; 0x51 has bit 4 set and gives 400.
INSTANTIATE_TEST_SUITE_P(DisplayFlags, Readback,
                         testing::Values(DecodeCase{0x00, true, 350}, DecodeCase{0x6F, true, 350},
                                         DecodeCase{0x10, true, 400}, DecodeCase{0x11, true, 400},
                                         DecodeCase{0x51, true, 400}, DecodeCase{0x80, true, 200},
                                         DecodeCase{0x81, true, 200}, DecodeCase{0x90, false, 0},
                                         DecodeCase{0xFF, false, 0}));

TEST(ReadbackOnAVga, TakesTheDecodeInAGraphicsMode)
{
    power_on(BiosKind::honours_selection);
    RegisterBlock set_mode{};
    set_mode.ax = 0x0012;
    video_bios_call(set_mode);
    // Mode 12h displays 480 lines, so the 200 expected below can come only from this byte.
    simulated_vga().bios_data[bios_data::display_flags] = 0x80;
    simulated_vga().calls.clear();

    const ScanLineReading reading = read_scan_lines();
    EXPECT_TRUE(reading.known);
    EXPECT_FALSE(reading.displayed);
    EXPECT_EQ(reading.count, 200);
    EXPECT_EQ(simulated_vga().data_reads, std::vector<std::uint16_t>{0x89});
}

}  // namespace
