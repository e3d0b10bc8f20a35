#include <gtest/gtest.h>

#include <vector>

#include "platform/host/simulated_pc.h"
#include "scanlines/displayed_scan_lines.h"
#include "tests/support/video_bios.h"

namespace {

void set_mode(std::uint8_t mode)
{
    video_bios(mode, 0);
    simulated_pc().calls.clear();
}

// Each kind of PC, freshly powered on or in another text mode: what its
// active adapter displays. Identifying it writes nothing, and every port
// access happens with interrupts held.
struct KindCase {
    const char* name;
    BiosKind bios;
    std::uint8_t mode;  // set after power-on; 0xFF: the power-on mode
    ScanLineCount lines;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class DisplayedOnEachKind : public testing::TestWithParam<KindCase> {};

TEST_P(DisplayedOnEachKind, ReadsTheActiveAdapter)
{
    const KindCase& c = GetParam();
    power_on(c.bios);
    if (c.mode != 0xFF) set_mode(c.mode);
    ASSERT_EQ(simulated_pc().displayed_lines, c.lines);
    const auto bios_data_before = simulated_pc().bios_data;

    const ScanLineReading reading = read_displayed_scan_lines();
    EXPECT_EQ(reading.source, ReadingSource::adapter);
    EXPECT_EQ(reading.count, c.lines);
    for (const PortAccess& access : simulated_pc().port_accesses) {
        EXPECT_TRUE(access.interrupts_held);
    }
    EXPECT_TRUE(simulated_pc().interrupts_enabled);
    EXPECT_EQ(simulated_pc().bios_data, bios_data_before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, DisplayedOnEachKind,
    testing::Values(
        KindCase{"VgaHonouringTheSelection", BiosKind::honours_selection, 0xFF, 400},
        KindCase{"VgaIgnoringTheSelection", BiosKind::ignores_selection, 0xFF, 400},
        KindCase{"VgaInMode7", BiosKind::honours_selection, 0x07, 400},
        KindCase{"VgaIn40Columns", BiosKind::ignores_selection, 0x01, 400},
        // The enhanced display at high resolution: the switches alone tell.
        KindCase{"EgaEnhancedDisplay", BiosKind::ega, 0xFF, 350},
        KindCase{"Ega200LineDisplay", BiosKind::ega_200, 0xFF, 200},
        KindCase{"Ega200LineDisplayInMode1", BiosKind::ega_200, 0x01, 200},
        KindCase{"Mcga", BiosKind::mcga, 0xFF, 400},
        KindCase{"Cga", BiosKind::cga, 0xFF, 200},
        KindCase{"CgaIn40Columns", BiosKind::cga, 0x00, 200},
        KindCase{"Mda", BiosKind::mda, 0xFF, 350},
        // Two adapters: the EGA BIOS answers for the EGA, active or not.
        KindCase{"MdaWithEga", BiosKind::mda_with_ega, 0xFF, 350},
        KindCase{"MdaWithEgaInMode3", BiosKind::mda_with_ega, 0x03, 350},
        KindCase{"EgaWithMda", BiosKind::ega_with_mda, 0xFF, 350},
        KindCase{"EgaWithMdaInMode7", BiosKind::ega_with_mda, 0x07, 350},
        // The EGA says monochrome (BH 1) while the CGA beside it shows 200.
        KindCase{"CgaWithEgaMono", BiosKind::cga_with_ega_mono, 0xFF, 200},
        KindCase{"CgaWithEgaMonoInMode1", BiosKind::cga_with_ega_mono, 0x01, 200},
        KindCase{"CgaWithEgaMonoInMode7", BiosKind::cga_with_ega_mono, 0x07, 350},
        KindCase{"EgaMonoWithCga", BiosKind::ega_mono_with_cga, 0xFF, 350},
        KindCase{"EgaMonoWithCgaInMode3", BiosKind::ega_mono_with_cga, 0x03, 200}));
// clang-format on

struct DisplayCodeCase {
    std::uint8_t display_code;
    ReadingSource source;
    ScanLineCount lines;
};

void PrintTo(const DisplayCodeCase& c, std::ostream* os)
{
    *os << "display code " << std::hex << int{c.display_code};
}

class DisplayCode : public testing::TestWithParam<DisplayCodeCase> {};

// A VGA's registers that show 350 lines, an EGA BIOS's switches that say 200,
// and the display code of service 0x1A varied: it alone decides which answer
// is taken, as the count shows.
TEST_P(DisplayCode, DecidesHowTheAdapterIsAsked)
{
    const DisplayCodeCase& c = GetParam();
    power_on(BiosKind::honours_selection);
    program_crtc(simulated_pc(), 350, true);
    simulated_pc().ega_switches = 0x08;  // colour, 200 lines in mode 3
    simulated_pc().display_code = c.display_code;

    const ScanLineReading reading = read_displayed_scan_lines();
    EXPECT_EQ(reading.source, c.source);
    if (c.source == ReadingSource::adapter) {
        EXPECT_EQ(reading.count, c.lines);
    }
}

constexpr ReadingSource adapter = ReadingSource::adapter;
constexpr ReadingSource none = ReadingSource::none;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codes, DisplayCode,
    testing::Values(
        DisplayCodeCase{0x01, adapter, 350},        // MDA
        DisplayCodeCase{0x02, adapter, 200},        // CGA
        DisplayCodeCase{0x04, adapter, 200},  // EGA, colour: its switches
        DisplayCodeCase{0x05, adapter, 200},  // EGA, monochrome
        DisplayCodeCase{0x07, adapter, 350},        // VGA: its registers
        DisplayCodeCase{0x08, adapter, 350},
        DisplayCodeCase{0x0A, adapter, 400},        // MCGA
        DisplayCodeCase{0x0B, adapter, 400},
        DisplayCodeCase{0x0C, adapter, 400},
        DisplayCodeCase{0x00, none, 0},             // no display
        DisplayCodeCase{0x03, none, 0},             // reserved
        DisplayCodeCase{0x06, none, 0},             // PGA
        DisplayCodeCase{0x09, none, 0},
        DisplayCodeCase{0x0D, none, 0},
        DisplayCodeCase{0xFF, none, 0}));           // unknown
// clang-format on

// Service 0x1A names an EGA, but no EGA BIOS answers for it: as on any PC
// older than the VGA, the mode tells a monochrome display from a colour one.
TEST(DisplayCodeOfAnEga, FallsBackOnTheModeWhereNoEgaBiosAnswers)
{
    power_on(BiosKind::cga);
    simulated_pc().display_combination = true;
    simulated_pc().display_code = 0x04;
    EXPECT_EQ(read_displayed_scan_lines().count, 200);
    EXPECT_EQ(read_displayed_scan_lines().source, ReadingSource::adapter);
    power_on(BiosKind::mda);
    simulated_pc().display_combination = true;
    simulated_pc().display_code = 0x05;
    EXPECT_EQ(read_displayed_scan_lines().count, 350);
}

struct SwitchCase {
    std::uint8_t switches;
    ScanLineCount
        colour_lines;  // on a colour display; a monochrome one is 350 whatever the switches
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << "switches " << std::hex << int{c.switches};
}

class EgaSwitches : public testing::TestWithParam<SwitchCase> {};

TEST_P(EgaSwitches, TellAnEnhancedDisplayAtHighResolutionFromA200LineOne)
{
    const SwitchCase& c = GetParam();
    power_on(BiosKind::ega);
    simulated_pc().ega_switches = c.switches;
    EXPECT_EQ(read_displayed_scan_lines().count, c.colour_lines);

    power_on(BiosKind::ega_mono_with_cga);
    simulated_pc().ega_switches = c.switches;
    EXPECT_EQ(read_displayed_scan_lines().count, 350);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, EgaSwitches,
    testing::Values(SwitchCase{0x00, 200}, SwitchCase{0x01, 200}, SwitchCase{0x02, 200},
                    SwitchCase{0x03, 350}, SwitchCase{0x06, 200}, SwitchCase{0x07, 200},
                    SwitchCase{0x08, 200}, SwitchCase{0x09, 350}, SwitchCase{0x0B, 200},
                    // Only the low four bits are switch settings.
                    SwitchCase{0xF9, 350}, SwitchCase{0x13, 350}, SwitchCase{0x90, 200}));
// clang-format on

}  // namespace
