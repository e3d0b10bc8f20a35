/*
 * Checks where a scan line count comes from: the adapter itself, or the BIOS data area's display
 * flags byte. Each flags value in the table runs through three tests: the bare decode,
 * read_scan_lines on an unidentified adapter, and read_scan_lines on each simulated kind. A last
 * test shows that a VGA in a graphics mode falls back on the byte.
 */
#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"
#include "scanlines/scan_line_readback.h"
#include "tests/support/video_bios.h"

namespace {

struct DecodeCase {
    std::uint8_t flags;
    ReadingSource source;
    ScanLineCount count;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << "flags " << int{c.flags}; }

class Readback : public testing::TestWithParam<DecodeCase> {};

TEST_P(Readback, DecodesBitsSevenAndFourOfTheDisplayFlagsByte)
{
    const DecodeCase c = GetParam();
    const ScanLineReading reading = decode_display_flags(c.flags);
    EXPECT_EQ(reading.source, c.source);
    // A reading without a source has no meaningful count, so the 0 in those table rows is never
    // compared.
    if (c.source != ReadingSource::none) {
        EXPECT_EQ(reading.count, c.count);
    }
}

// Where the adapter is not identified (service 0x1A names an unknown
// display), the decode is the result: nothing is written, and no port of the
// unknown adapter is touched.
TEST_P(Readback, TakesTheDecodeWhereTheAdapterIsNotIdentified)
{
    const DecodeCase c = GetParam();
    power_on(BiosKind::ega);
    // These settings replace what power_on set up, so they have to follow it.
    simulated_pc().display_combination = true;
    simulated_pc().display_code = 0xFF;
    simulated_pc().bios_data[bios_data::display_flags] = c.flags;
    const auto bios_data_before = simulated_pc().bios_data;

    const ScanLineReading reading = read_scan_lines();

    EXPECT_EQ(reading.source, c.source);
    if (c.source != ReadingSource::none) {
        EXPECT_EQ(reading.count, c.count);
    }
    EXPECT_EQ(simulated_pc().bios_data, bios_data_before);
    EXPECT_TRUE(simulated_pc().port_accesses.empty());
}

// Where the adapter is identified, what it displays wins, whatever the byte
// claims, and nothing is written.
TEST_P(Readback, TakesWhatTheAdapterDisplaysOverTheDecode)
{
    const DecodeCase c = GetParam();
    for (const BiosKind bios : bios_kinds()) {
        for (const ScanLineCount displayed : std::initializer_list<ScanLineCount>{200, 350, 400}) {
            SCOPED_TRACE(testing::Message() << bios_kind_name(bios) << ", " << displayed
                                            << " lines displayed on a VGA");
            power_on(bios);
            // Only this kind is set to each count in turn; the others keep their power-on display,
            // which is why the check below asks the simulator for the count rather than using
            // displayed.
            if (bios == BiosKind::honours_selection) program_crtc(simulated_pc(), displayed, true);
            // Set last, so that the byte can contradict the screen: with flags 0x80, which decode
            // to 200, a VGA showing 350 must still read 350.
            simulated_pc().bios_data[bios_data::display_flags] = c.flags;
            const auto bios_data_before = simulated_pc().bios_data;

            const ScanLineReading reading = read_scan_lines();

            EXPECT_EQ(reading.source, ReadingSource::adapter);
            EXPECT_EQ(reading.count, simulated_pc().displayed_lines);
            EXPECT_EQ(simulated_pc().bios_data, bios_data_before);
        }
    }
}

constexpr ReadingSource flags = ReadingSource::display_flags;

// Bit 7 alone means 200, bit 4 alone 400, neither 350, and both nothing. 0x6F sets every bit but
// those two and still gives 350, so the other bits are shown not to count.
INSTANTIATE_TEST_SUITE_P(DisplayFlags, Readback,
                         testing::Values(DecodeCase{0x00, flags, 350}, DecodeCase{0x6F, flags, 350},
                                         DecodeCase{0x10, flags, 400}, DecodeCase{0x11, flags, 400},
                                         DecodeCase{0x51, flags, 400}, DecodeCase{0x80, flags, 200},
                                         DecodeCase{0x81, flags, 200},
                                         DecodeCase{0x90, ReadingSource::none, 0},
                                         DecodeCase{0xFF, ReadingSource::none, 0}));

TEST(ReadbackOnAVga, TakesTheDecodeInAGraphicsMode)
{
    power_on(BiosKind::honours_selection);
    video_bios(0x0012, 0);  // mode 12h, VGA graphics
    // Mode 12h has 480 lines, so a reading of 200 can come only from this byte.
    simulated_pc().bios_data[bios_data::display_flags] = 0x80;
    simulated_pc().calls.clear();

    const ScanLineReading reading = read_scan_lines();
    EXPECT_EQ(reading.source, ReadingSource::display_flags);
    EXPECT_EQ(reading.count, 200);
}

}  // namespace
