#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/host/simulated_vga.h"
#include "scanlines/displayed_scan_lines.h"

namespace {

struct CrtcCase {
    std::uint8_t vertical_display_end;
    std::uint8_t overflow;
    std::uint8_t maximum_scan_line;
    ScanLineCount lines;
};

void PrintTo(const CrtcCase& c, std::ostream* os)
{
    *os << std::hex << "end " << int{c.vertical_display_end} << " overflow " << int{c.overflow}
        << " maximum scan line " << int{c.maximum_scan_line};
}

class CrtcDisplayedLines : public testing::TestWithParam<CrtcCase> {};

TEST_P(CrtcDisplayedLines, AddsOneToTheTenBitDisplayEndAndHalvesWhenDoubleScanning)
{
    const CrtcCase c = GetParam();
    EXPECT_EQ(crtc_displayed_lines(c.vertical_display_end, c.overflow, c.maximum_scan_line),
              c.lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Registers, CrtcDisplayedLines,
    testing::Values(CrtcCase{0x8F, 0x1F, 0x4F, 400},   // mode 3, 9x16
                    CrtcCase{0x5D, 0x1F, 0x4D, 350},   // 9x14
                    CrtcCase{0x8F, 0x1F, 0xC7, 200},   // 8x8, each line twice
                    CrtcCase{0xDF, 0x3E, 0x4F, 480},   // a tweaked text mode
                    CrtcCase{0x8F, 0x00, 0x0F, 144},   // bit 8 clear
                    CrtcCase{0x00, 0x40, 0x00, 513},   // bit 9 alone
                    CrtcCase{0xFF, 0x42, 0x00, 1024},  // every bit
                    CrtcCase{0xFF, 0x42, 0x80, 512},
                    CrtcCase{0x8F, 0xBF, 0x7F, 400}));  // other bits change nothing
// clang-format on

TEST(TextModeTest, LooksAtBitZeroOfGraphicsRegisterSixAlone)
{
    EXPECT_TRUE(is_text_mode(0x0E));  // colour text
    EXPECT_TRUE(is_text_mode(0x0A));  // monochrome text
    EXPECT_TRUE(is_text_mode(0xFE));
    EXPECT_FALSE(is_text_mode(0x05));
    EXPECT_FALSE(is_text_mode(0x01));
}

class AdapterReadback : public testing::Test {
protected:
    void SetUp() override { power_on(BiosKind::honours_selection); }

    // The index register values before and after, and each register read.
    static std::vector<std::pair<std::uint16_t, std::uint8_t>> registers_read()
    {
        std::vector<std::pair<std::uint16_t, std::uint8_t>> read;
        const auto& accesses = simulated_vga().port_accesses;
        for (std::size_t i = 0; i + 1 < accesses.size(); ++i) {
            if (accesses[i].write && !accesses[i + 1].write &&
                accesses[i + 1].port == accesses[i].port + 1) {
                read.emplace_back(accesses[i].port, accesses[i].value);
            }
        }
        return read;
    }
};

TEST_F(AdapterReadback, ReadsAnIndexedRegisterAndPutsTheIndexBack)
{
    simulated_vga().crtc.index = 0x0E;
    EXPECT_EQ(read_indexed_register(colour_crtc_port, 0x12), 0x8F);
    const std::vector<PortAccess>& accesses = simulated_vga().port_accesses;
    ASSERT_EQ(accesses.size(), 4u);
    EXPECT_FALSE(accesses[0].write);
    EXPECT_EQ(accesses[0].port, 0x3D4);
    EXPECT_TRUE(accesses[1].write);
    EXPECT_EQ(accesses[1].port, 0x3D4);
    EXPECT_EQ(accesses[1].value, 0x12);
    EXPECT_FALSE(accesses[2].write);
    EXPECT_EQ(accesses[2].port, 0x3D5);
    EXPECT_TRUE(accesses[3].write);
    EXPECT_EQ(accesses[3].port, 0x3D4);
    EXPECT_EQ(accesses[3].value, 0x0E);
    EXPECT_EQ(simulated_vga().crtc.index, 0x0E);
}

TEST_F(AdapterReadback, ReadsTheThreeCrtcRegistersOfAVgaInTextModeAndLeavesBothIndexes)
{
    program_crtc(simulated_vga(), 350, true);
    const DisplayedScanLines displayed = read_displayed_scan_lines();
    EXPECT_TRUE(displayed.checked);
    EXPECT_EQ(displayed.count, 350);
    using Read = std::pair<std::uint16_t, std::uint8_t>;
    EXPECT_EQ(registers_read(),
              (std::vector<Read>{{0x3CE, 0x06}, {0x3D4, 0x12}, {0x3D4, 0x07}, {0x3D4, 0x09}}));
    EXPECT_EQ(simulated_vga().crtc.index, 0x0F);
    EXPECT_EQ(simulated_vga().graphics.index, 0x08);
    for (const PortAccess& access : simulated_vga().port_accesses) {
        if (access.write) {
            EXPECT_NE(access.port & 1u, 1u) << "a data register was written";
        }
    }
}

TEST_F(AdapterReadback, ReportsATweakedCountAsItIs)
{
    program_crtc(simulated_vga(), 480, true);
    const DisplayedScanLines displayed = read_displayed_scan_lines();
    EXPECT_TRUE(displayed.checked);
    EXPECT_EQ(displayed.count, 480);
}

TEST_F(AdapterReadback, ReadsTheMonochromeCrtcWhereTheBiosDataAreaPutsIt)
{
    RegisterBlock set_mode{};
    set_mode.ax = 0x0007;
    video_bios_call(set_mode);
    simulated_vga().port_accesses.clear();

    const DisplayedScanLines displayed = read_displayed_scan_lines();
    EXPECT_TRUE(displayed.checked);
    EXPECT_EQ(displayed.count, 400);
    for (const auto& [port, index] : registers_read()) {
        if (index != graphics_miscellaneous_register) {
            EXPECT_EQ(port, 0x3B4);
        }
    }
    EXPECT_EQ(simulated_vga().calls.back().out.bx & 0xFF, 0x07);
}

TEST_F(AdapterReadback, ChecksNothingWithoutAVgaAndTouchesNoPort)
{
    power_on(BiosKind::ega);
    EXPECT_FALSE(read_displayed_scan_lines().checked);
    EXPECT_TRUE(simulated_vga().port_accesses.empty());
    EXPECT_TRUE(simulated_vga().data_reads.empty());
}

TEST_F(AdapterReadback, ChecksNothingInAGraphicsModeAndReadsNoCrtcRegister)
{
    RegisterBlock set_mode{};
    set_mode.ax = 0x0012;
    video_bios_call(set_mode);
    simulated_vga().port_accesses.clear();

    EXPECT_FALSE(read_displayed_scan_lines().checked);
    using Read = std::pair<std::uint16_t, std::uint8_t>;
    EXPECT_EQ(registers_read(), (std::vector<Read>{{0x3CE, 0x06}}));
    EXPECT_EQ(simulated_vga().graphics.index, 0x08);
}

TEST_F(AdapterReadback, ReadsNoPortThatTheBiosDataAreaNamesButACrtcCannotBe)
{
    for (const std::uint16_t port : {0x0000, 0x03C0, 0x03D5, 0x0060, 0xFFFF}) {
        SCOPED_TRACE(testing::Message() << "port word " << std::hex << port);
        power_on(BiosKind::honours_selection);
        simulated_vga().bios_data[bios_data::crtc_port] = port & 0xFF;
        simulated_vga().bios_data[bios_data::crtc_port + 1] = port >> 8;

        EXPECT_FALSE(read_displayed_scan_lines().checked);
        std::set<std::uint16_t> ports;
        for (const PortAccess& access : simulated_vga().port_accesses) ports.insert(access.port);
        EXPECT_EQ(ports, (std::set<std::uint16_t>{0x3CE, 0x3CF}));
    }
}

}  // namespace
