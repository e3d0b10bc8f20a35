/*
 * Checks the readback of a VGA's displayed scan lines at two levels: pure functions that decode
 * register values, then whole readings against the simulated PC. The fixture powers the machine on
 * and leaves recognisable indexes in the CRTC and graphics controllers. Each reading then leaves a
 * trace in port_accesses, from which the helpers work out which registers were read, in what
 * order, and whether indexes and interrupts came back as they were. Tests that change the mode or
 * the CRTC do so before the reading they measure.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/host/simulated_pc.h"
#include "scanlines/vga_readback.h"
#include "tests/support/video_bios.h"

namespace {

struct CrtcCase {
    // Holds the low eight bits of the last displayed line, counted from 0: 0x8F with bit 8 set is
    // 143 + 256 = 399, so 400 lines.
    std::uint8_t vertical_display_end;
    // Bit 1 supplies bit 8 of the display end and bit 6 supplies bit 9: 0x42 with an end of 0xFF
    // gives 255 + 256 + 512 + 1 = 1024.
    std::uint8_t overflow;
    // Only bit 7 counts here, and it halves the result: 0xC7 turns 400 into 200, while 0x4F leaves
    // it alone.
    std::uint8_t maximum_scan_line;
    ScanLineCount lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CrtcCase. The int conversions print numbers where a std::uint8_t would print as a character.
void PrintTo(const CrtcCase& c, std::ostream* os)
{
    *os << std::hex << "end " << int{c.vertical_display_end} << " overflow " << int{c.overflow}
        << " maximum " << int{c.maximum_scan_line};
}

class CrtcDisplayedLines : public testing::TestWithParam<CrtcCase> {};

TEST_P(CrtcDisplayedLines, IsTheDisplayEndPlusOneHalvedIfDoubled)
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

TEST(VgaRegisterBits, TextModeIsBitZeroOfGraphicsRegisterSixAndTheCrtcBaseBitZeroOfMiscOutput)
{
    EXPECT_TRUE(is_text_mode(0x0E));  // colour text
    EXPECT_TRUE(is_text_mode(0x0A));  // monochrome text
    // All bits but bit 0 are set, so a test of any other bit would give the wrong answer.
    EXPECT_TRUE(is_text_mode(0xFE));
    EXPECT_FALSE(is_text_mode(0x05));
    EXPECT_FALSE(is_text_mode(0x01));

    EXPECT_EQ(crtc_port_of(0x67), 0x3D4);
    EXPECT_EQ(crtc_port_of(0x01), 0x3D4);
    EXPECT_EQ(crtc_port_of(0xA2), 0x3B4);
    // The same check for the port: only bit 0 is clear, which selects 0x3B4.
    EXPECT_EQ(crtc_port_of(0xFE), 0x3B4);
}

class VgaReadback : public testing::Test {
protected:
    void SetUp() override
    {
        power_on(BiosKind::honours_selection);
        // Indexes that a program might have left, other than power-on's.
        simulated_pc().crtc.index = 0x0E;
        simulated_pc().graphics.index = 0x05;
    }

    // The register pair and index of each data register read, in order.
    static std::vector<std::pair<std::uint16_t, std::uint8_t>> registers_read()
    {
        // An indexed read shows up as a write to an even port followed at once by a read of the
        // next port: out 0x3D4 with 0x12, then in 0x3D5, gives {0x3D4, 0x12}. Writes that put an
        // index back have no such read after them and drop out, as does the read of 0x3CC, which
        // has no index.
        std::vector<std::pair<std::uint16_t, std::uint8_t>> read;
        const auto& accesses = simulated_pc().port_accesses;
        // Written as i + 1 < size() because size() - 1 would wrap around on an empty trace.
        for (std::size_t i = 0; i + 1 < accesses.size(); ++i) {
            if (accesses[i].write && !accesses[i + 1].write &&
                accesses[i + 1].port == accesses[i].port + 1) {
                read.emplace_back(accesses[i].port, accesses[i].value);
            }
        }
        return read;
    }

    // Every port access with interrupts held, no data register written, and
    // both indexes as they were; interrupts enabled again afterwards.
    static void expect_held_and_restored()
    {
        for (const PortAccess& access : simulated_pc().port_accesses) {
            EXPECT_TRUE(access.interrupts_held) << "port " << std::hex << access.port;
            if (access.write) {
                // The index ports 0x3B4, 0x3CE and 0x3D4 are even and their data ports odd, so an
                // odd port in a write means a register was changed.
                EXPECT_EQ(access.port & 1u, 0u) << "a data register was written";
            }
        }
        // These are the values from SetUp; a test that disturbs an index must set it again before
        // its reading.
        EXPECT_EQ(simulated_pc().crtc.index, 0x0E);
        EXPECT_EQ(simulated_pc().graphics.index, 0x05);
        EXPECT_TRUE(simulated_pc().interrupts_enabled);
    }
};

TEST_F(VgaReadback, ReadsTheRegistersOfAPairAndPutsTheIndexBackOnce)
{
    const std::uint8_t indexes[] = {0x12, 0x07};
    std::uint8_t values[] = {0, 0};
    read_indexed_registers(colour_crtc_port, indexes, values, 2);
    EXPECT_EQ(values[0], 0x8F);
    EXPECT_EQ(values[1], 0x1F);
    // The old index is read first, each register takes one write and one read, and a single write
    // at the end puts 0x0E back. Restoring between registers would add accesses and fail the size
    // check.
    const std::vector<PortAccess> expected = {
        {false, 0x3D4, 0x0E, false}, {true, 0x3D4, 0x12, false},  {false, 0x3D5, 0x8F, false},
        {true, 0x3D4, 0x07, false},  {false, 0x3D5, 0x1F, false}, {true, 0x3D4, 0x0E, false}};
    const std::vector<PortAccess>& accesses = simulated_pc().port_accesses;
    ASSERT_EQ(accesses.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "access " << i);
        EXPECT_EQ(accesses[i].write, expected[i].write);
        EXPECT_EQ(accesses[i].port, expected[i].port);
        EXPECT_EQ(accesses[i].value, expected[i].value);
    }
    EXPECT_EQ(simulated_pc().crtc.index, 0x0E);
}

TEST_F(VgaReadback, ReadsEachCountInATextModeWithInterruptsHeldThroughout)
{
    for (const ScanLineCount lines : std::initializer_list<ScanLineCount>{200, 350, 400, 480}) {
        SCOPED_TRACE(testing::Message() << lines << " lines");
        program_crtc(simulated_pc(), lines, true);
        // Leaves only the accesses of the coming reading for registers_read and
        // expect_held_and_restored.
        simulated_pc().port_accesses.clear();

        const ScanLineReading reading = read_vga_scan_lines();
        EXPECT_EQ(reading.source, ReadingSource::adapter);
        EXPECT_EQ(reading.count, lines);
        using Read = std::pair<std::uint16_t, std::uint8_t>;
        // The graphics register comes first because it decides whether the CRTC is worth reading;
        // display end, overflow and maximum scan line follow.
        EXPECT_EQ(registers_read(),
                  (std::vector<Read>{{0x3CE, 0x06}, {0x3D4, 0x12}, {0x3D4, 0x07}, {0x3D4, 0x09}}));
        expect_held_and_restored();
    }
}

TEST_F(VgaReadback, KeepsInterruptsHeldWhereTheCallerHeldThem)
{
    // The reading must put back the interrupt state it found, not simply enable interrupts.
    // expect_held_and_restored does not fit here, as it expects them enabled afterwards.
    simulated_pc().interrupts_enabled = false;
    EXPECT_EQ(read_vga_scan_lines().count, 400);
    EXPECT_FALSE(simulated_pc().interrupts_enabled);
}

TEST_F(VgaReadback, ReadsTheCrtcWhereTheAdapterPutsItWhateverTheBiosDataAreaSays)
{
    // The adapter answers at 0x3B4; the BIOS data area still says 0x3D4,
    // where a second, colour adapter could answer.
    program_crtc(simulated_pc(), 350, true);
    // Bit 0 of 0xA2 is clear, which moves the CRTC to 0x3B4.
    simulated_pc().miscellaneous_output = 0xA2;
    simulated_pc().crtc.index = 0x0E;

    const ScanLineReading reading = read_vga_scan_lines();
    EXPECT_EQ(reading.count, 350);
    std::set<std::uint16_t> ports;
    for (const PortAccess& access : simulated_pc().port_accesses) ports.insert(access.port);
    // A set ignores order and repeats, so this checks only which ports were touched: 0x3D4 and
    // 0x3D5 must be absent.
    EXPECT_EQ(ports, (std::set<std::uint16_t>{0x3CE, 0x3CF, 0x3CC, 0x3B4, 0x3B5}));
    expect_held_and_restored();
}

TEST_F(VgaReadback, ReadsNoCrtcRegisterInAGraphicsMode)
{
    video_bios(0x0012, 0);  // mode 12h, VGA graphics
    // Set after the mode call so that the index holds the value that expect_held_and_restored
    // compares with.
    simulated_pc().graphics.index = 0x05;
    simulated_pc().port_accesses.clear();

    EXPECT_EQ(read_vga_scan_lines().source, ReadingSource::none);
    using Read = std::pair<std::uint16_t, std::uint8_t>;
    // The mode check alone ends the reading: no index reaches a CRTC port.
    EXPECT_EQ(registers_read(), (std::vector<Read>{{0x3CE, 0x06}}));
    expect_held_and_restored();
}

}  // namespace
