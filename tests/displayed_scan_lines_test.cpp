#include <gtest/gtest.h>

#include <vector>

#include "platform/host/simulated_pc.h"
#include "scanlines/displayed_scan_lines.h"

namespace {

std::vector<std::uint8_t> services_called()
{
    std::vector<std::uint8_t> services;
    for (const BiosCall& call : simulated_pc().calls) services.push_back(high_byte(call.in.ax));
    return services;
}

void set_mode(std::uint8_t mode)
{
    RegisterBlock block{};
    block.ax = mode;
    video_bios_call(block);
    simulated_pc().calls.clear();
}

// Each kind of PC, freshly powered on or in another text mode: what its
// adapter displays, and what is asked and read to find out.
struct KindCase {
    const char* name;
    BiosKind bios;
    std::uint8_t mode;  // set after power-on; 0xFF: the power-on mode
    ScanLineCount lines;
    std::vector<std::uint8_t> services;
    std::vector<std::uint16_t> data_reads;
    std::size_t port_accesses;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class DisplayedOnEachKind : public testing::TestWithParam<KindCase> {};

TEST_P(DisplayedOnEachKind, IdentifiesTheAdapterAndTakesWhatItDisplays)
{
    const KindCase& c = GetParam();
    power_on(c.bios);
    if (c.mode != 0xFF) set_mode(c.mode);
    const auto bios_data_before = simulated_pc().bios_data;

    const ScanLineReading reading = read_displayed_scan_lines();
    EXPECT_EQ(reading.source, ReadingSource::adapter);
    EXPECT_EQ(reading.count, c.lines);
    EXPECT_EQ(reading.count, simulated_pc().displayed_lines);
    EXPECT_EQ(services_called(), c.services);
    EXPECT_EQ(simulated_pc().data_reads, c.data_reads);
    EXPECT_EQ(simulated_pc().port_accesses.size(), c.port_accesses);
    for (const PortAccess& access : simulated_pc().port_accesses) {
        EXPECT_TRUE(access.interrupts_held);
    }
    EXPECT_TRUE(simulated_pc().interrupts_enabled);
    EXPECT_EQ(simulated_pc().bios_data, bios_data_before);
}

// A VGA: the graphics controller (4 accesses: the index read, set and put
// back around one data read), the Miscellaneous Output register (1) and the
// CRT controller (8: the same around three data reads).
constexpr std::size_t vga_accesses = 13;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, DisplayedOnEachKind,
    testing::Values(
        KindCase{"VgaHonouringTheSelection", BiosKind::honours_selection, 0xFF, 400, {0x1A}, {}, vga_accesses},
        KindCase{"VgaIgnoringTheSelection", BiosKind::ignores_selection, 0xFF, 400, {0x1A}, {}, vga_accesses},
        KindCase{"VgaInMode7", BiosKind::honours_selection, 0x07, 400, {0x1A}, {}, vga_accesses},
        KindCase{"VgaIn40Columns", BiosKind::ignores_selection, 0x01, 400, {0x1A}, {}, vga_accesses},
        // The enhanced display at high resolution: the switches alone tell.
        KindCase{"EgaEnhancedDisplay", BiosKind::ega, 0xFF, 350, {0x1A, 0x12}, {0x87}, 0},
        KindCase{"EgaEnhancedDisplayInMode7", BiosKind::ega, 0x07, 350, {0x1A, 0x12}, {0x87}, 0},
        KindCase{"Ega200LineDisplay", BiosKind::ega_200, 0xFF, 200, {0x1A, 0x12}, {0x87, 0x49}, 0},
        KindCase{"Ega200LineDisplayInMode1", BiosKind::ega_200, 0x01, 200, {0x1A, 0x12}, {0x87, 0x49}, 0},
        // BH says monochrome: the mode need not be read.
        KindCase{"Ega200LineDisplayInMode7", BiosKind::ega_200, 0x07, 350, {0x1A, 0x12}, {0x87}, 0},
        KindCase{"Mcga", BiosKind::mcga, 0xFF, 400, {0x1A}, {}, 0},
        KindCase{"Cga", BiosKind::cga, 0xFF, 200, {0x1A, 0x12}, {0x49}, 0},
        KindCase{"CgaIn40Columns", BiosKind::cga, 0x00, 200, {0x1A, 0x12}, {0x49}, 0},
        KindCase{"Mda", BiosKind::mda, 0xFF, 350, {0x1A, 0x12}, {0x49}, 0}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });
// clang-format on

struct DisplayCodeCase {
    std::uint8_t display_code;
    ReadingSource source;
    ScanLineCount lines;
    std::vector<std::uint8_t> services;
};

void PrintTo(const DisplayCodeCase& c, std::ostream* os)
{
    *os << "display code " << std::hex << int{c.display_code};
}

class DisplayCode : public testing::TestWithParam<DisplayCodeCase> {};

// A VGA's registers that show 350 lines, an EGA BIOS's switches that say 350,
// and the display code of service 0x1A varied: it alone decides which answer
// is taken.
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
    EXPECT_EQ(services_called(), c.services);
}

constexpr ReadingSource adapter = ReadingSource::adapter;
constexpr ReadingSource none = ReadingSource::none;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codes, DisplayCode,
    testing::Values(
        DisplayCodeCase{0x01, adapter, 350, {0x1A}},        // MDA
        DisplayCodeCase{0x02, adapter, 200, {0x1A}},        // CGA
        DisplayCodeCase{0x04, adapter, 200, {0x1A, 0x12}},  // EGA, colour: its switches
        DisplayCodeCase{0x05, adapter, 200, {0x1A, 0x12}},  // EGA, monochrome
        DisplayCodeCase{0x07, adapter, 350, {0x1A}},        // VGA: its registers
        DisplayCodeCase{0x08, adapter, 350, {0x1A}},
        DisplayCodeCase{0x0A, adapter, 400, {0x1A}},        // MCGA
        DisplayCodeCase{0x0B, adapter, 400, {0x1A}},
        DisplayCodeCase{0x0C, adapter, 400, {0x1A}},
        DisplayCodeCase{0x00, none, 0, {0x1A}},             // no display
        DisplayCodeCase{0x03, none, 0, {0x1A}},             // reserved
        DisplayCodeCase{0x06, none, 0, {0x1A}},             // PGA
        DisplayCodeCase{0x09, none, 0, {0x1A}},
        DisplayCodeCase{0x0D, none, 0, {0x1A}},
        DisplayCodeCase{0xFF, none, 0, {0x1A}}));           // unknown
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
    ScanLineCount colour_lines;  // in mode 3; mode 7 is 350 whatever the switches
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

    power_on(BiosKind::ega);
    set_mode(0x07);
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

// An EGA beside an MDA or a CGA: its BIOS answers service 0x12/0x10 for the
// EGA whichever adapter is active, and bit 3 of byte 0x87 says that the EGA
// is not. Then the active adapter's own count is the reading: 350 for the
// monochrome one in mode 7, 200 for the colour one, whatever the EGA's
// display and switches would give.
TEST(EgaBesideAnotherAdapter, ReadsTheActiveAdapterWhileTheEgaIsInactive)
{
    power_on(BiosKind::ega);  // switches 0x9: the EGA itself displays 350
    simulated_pc().bios_data[0x87] |= 0x08u;
    EXPECT_EQ(read_displayed_scan_lines().count, 200);
    set_mode(0x07);
    simulated_pc().bios_data[0x87] |= 0x08u;
    EXPECT_EQ(read_displayed_scan_lines().count, 350);

    simulated_pc().bios_data[0x87] &= static_cast<std::uint8_t>(~0x08u);
    set_mode(0x03);
    EXPECT_EQ(read_displayed_scan_lines().count, 350);
}

}  // namespace
